/*
 * Draws the button in one of two ways: left to the style while plain, or, while prominent, a
 * filled shape with the style's label on top.
 */
#include "App/Inspector/BuildButton.h"

#include "App/Theme/Accent.h"
#include "App/Theme/Theme.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

BuildButton::BuildButton(QWidget *parent)
    : QPushButton(parent)
{
    setMinimumHeight(largeHeight);
    setFont(Theme::Fonts::base());
}

void BuildButton::setProminent(bool prominent)
{
    // An unchanged value returns early, which spares a repaint.
    if (m_prominent == prominent)
        return;
    m_prominent = prominent;
    update();
}

void BuildButton::paintEvent(QPaintEvent *event)
{
    if (!m_prominent) {
        QPushButton::paintEvent(event);
        return;
    }
    // Disabled is tested first, then pressed, then hovered, so a pressed button under the pointer
    // darkens instead of lightening.
    QColor fill = Theme::accent();
    if (!isEnabled())
        fill.setAlphaF(0.45);
    else if (isDown())
        fill = fill.darker(115);
    else if (underMouse())
        fill = fill.lighter(110);
    {
        // The inner scope ends this painter before the next begins, as a widget takes only one
        // active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    // The title and icon as the style lays them out, in the colour readable on the accent.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QColor ink = Accent::fg(Theme::accent());
    option.palette.setColor(QPalette::ButtonText, ink);
    option.palette.setColor(QPalette::Disabled, QPalette::ButtonText, ink);
    // Only the label is drawn; the full control would paint the style's own background over the
    // fill.
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}
