/*
 * Paints a filled circle with a tinted symbol centred on it, calling the stored colour functions
 * at each paint; setFace swaps symbol and colours together and asks for a repaint.
 */
#include "App/Chat/CircleButton.h"

#include "App/Theme/SymbolPixmap.h"
#include "App/Theme/Theme.h"

#include <QPainter>

// The default colour functions keep fill(), ink() and painting valid before the first setFace,
// since calling an empty std::function throws.
CircleButton::CircleButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_fill([] { return QColor(Theme::Colors::surfaceActive); })
    , m_ink([] { return QColor(Theme::Colors::textMuted); })
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void CircleButton::setFace(const QString &symbol, Colour fill, Colour ink)
{
    m_symbol = symbol;
    m_fill = std::move(fill);
    m_ink = std::move(ink);
    update();
}

void CircleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill());
    painter.drawEllipse(QRectF(rect()));
    if (hasFocus()) {
        painter.setPen(QPen(QColor(Theme::Colors::focus), 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by one, the 2-pixel pen covers the outermost two pixels and is not cut off at the
        // widget's edge.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    QFont face = Theme::Fonts::base();
    face.setWeight(QFont::DemiBold);
    const int glyph = QFontMetrics(face).ascent();
    const QPixmap symbol = SymbolPixmap::tinted(m_symbol, glyph, m_ink(), devicePixelRatioF());
    // The pixmap's size is in device pixels: at a ratio of 2, one 32 pixels wide is drawn 16 wide.
    QRectF target(QPointF(), QSizeF(symbol.size()) / symbol.devicePixelRatio());
    target.moveCenter(QRectF(rect()).center());
    painter.drawPixmap(target, symbol, QRectF(symbol.rect()));
}
