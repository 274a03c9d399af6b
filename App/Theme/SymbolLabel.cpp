#include "App/Theme/SymbolLabel.h"

#include "App/Theme/SymbolPixmap.h"

#include <QFontMetrics>
#include <QPainter>

SymbolLabel::SymbolLabel(
    const QString &symbol, const Theme::Colour &colour, const QFont &font, QWidget *parent)
    : SymbolLabel(
        symbol, [&colour] { return colour.resolved(); }, font, parent)
{ }

SymbolLabel::SymbolLabel(
    const QString &symbol, std::function<QColor()> colour, const QFont &font, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_colour(std::move(colour))
    , m_side(QFontMetrics(font).height())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolLabel::setRotation(qreal degrees)
{
    if (m_rotation == degrees)
        return;
    m_rotation = degrees;
    update();
}

QSize SymbolLabel::sizeHint() const
{
    return {m_side, m_side};
}

void SymbolLabel::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QPixmap tinted = SymbolPixmap::tinted(m_symbol, m_side, m_colour(), ratio);
    if (tinted.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.rotate(m_rotation);
    const QSizeF size = QSizeF(tinted.size()) / tinted.devicePixelRatio();
    painter.drawPixmap(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), tinted,
        QRectF(tinted.rect()));
}
