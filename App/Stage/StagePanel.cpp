/*
 * Paints a rounded, outlined ground behind whatever layout the owner sets; setRadius() schedules a
 * repaint, and paintShape() lends the same look to other painters, whose state it restores.
 */
#include "App/Stage/StagePanel.h"

#include <QPainter>
#include <QPainterPath>

StagePanel::StagePanel(const Theme::Colour &fill, const Theme::Colour &outline, QMargins padding,
    int outer, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_outline(outline)
    , m_padding(padding)
    , m_outer(outer)
{ }

void StagePanel::paintShape(
    QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &outline)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the path, so half a point inside keeps it whole.
    const QRectF shape = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // A fully transparent outline gets no pen at all.
    painter.setPen(outline.alpha() == 0 ? QPen(Qt::NoPen) : QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radius, radius);
    painter.restore();
}

void StagePanel::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void StagePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // With an outer space of 4, a 100 by 40 widget gets a 92 by 32 shape.
    paintShape(painter, QRectF(rect()).adjusted(m_outer, m_outer, -m_outer, -m_outer), m_radius,
        m_fill, m_outline);
}
