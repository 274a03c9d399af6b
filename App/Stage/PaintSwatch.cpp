/*
 * Draws one colour as a rounded square button. Colour and current state are set at construction
 * and have no setters, so changing either takes a new swatch.
 */
#include "App/Stage/PaintSwatch.h"

#include "App/Theme/Theme.h"

#include <QPainter>

PaintSwatch::PaintSwatch(RGB colour, bool current, QWidget *parent)
    : QAbstractButton(parent)
    , m_colour(colour)
    , m_current(current)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setToolTip(colour.hex());
    setAccessibleName(colour.hex());
}

void PaintSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = m_current ? 2 : 1;
    const QColor outline = m_current ? Theme::accent() : QColor(Theme::Colors::borderSubtle);
    // A pen straddles its path, so the rectangle shrinks by half the width, 1 point when current,
    // to keep the outline unclipped.
    const qreal half = width / 2;
    painter.setPen(QPen(outline, width));
    painter.setBrush(QColor(m_colour.r, m_colour.g, m_colour.b));
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 4, 4);
}
