/*
 * Paints a square icon button whose size follows the extra small theme font. Its setters store the
 * symbol, colour and inset and ask for a repaint or a new layout; sizeHint() and paintEvent() then
 * read them.
 */
#include "App/Chat/BubbleAction.h"

#include "App/Theme/PlainText.h"
#include "App/Theme/SymbolPixmap.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

int glyphSide()
{
    return QFontMetrics(Theme::Fonts::xs()).height();
}

} // namespace

BubbleAction::BubbleAction(const QString &icon, const QString &help, QWidget *parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFace(icon, help);
}

void BubbleAction::setFace(const QString &icon, const QString &help)
{
    m_symbol = icon;
    setToolTip(PlainText::toolTip(help));
    setAccessibleName(help);
    update();
}

void BubbleAction::setInk(const Theme::Colour &ink)
{
    // Only the address is kept, so the colour must outlive the button; it is resolved anew at each
    // paint.
    m_ink = &ink;
    update();
}

void BubbleAction::setInset(int inset)
{
    m_inset = inset;
    updateGeometry();
}

QSize BubbleAction::sizeHint() const
{
    // A font height of 14 with the inset of 4 gives 14 + 2 * 4 = 22 for each side.
    const int side = glyphSide() + 2 * m_inset;
    return {side, side};
}

void BubbleAction::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A refused action stays in place but reads as unavailable, as the other buttons do.
    if (!isEnabled())
        painter.setOpacity(0.4);
    const QPixmap symbol
        = SymbolPixmap::tinted(m_symbol, glyphSide(), m_ink->resolved(), devicePixelRatioF());
    // The pixmap's size is in device pixels and the target's in logical ones: 28 pixels at a ratio
    // of 2 are drawn 14 wide.
    QRectF target(QPointF(), QSizeF(symbol.size()) / symbol.devicePixelRatio());
    target.moveCenter(QRectF(rect()).center());
    painter.drawPixmap(target, symbol, QRectF(symbol.rect()));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
