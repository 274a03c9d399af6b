#pragma once

#include "App/Theme/Theme.h"

#include <QMargins>
#include <QWidget>

class QPainter;

// The ground of the stage's small views: a rounded rectangle of radius 8 filled with one theme
// colour and outlined in another at 1 point, read each time it paints. The owner lays the content
// out in a layout set on this widget; its margins are the outer space plus the padding.
class StagePanel : public QWidget
{
    Q_OBJECT

public:
    // The tokens are kept by reference, so they must be Theme::Colors.
    StagePanel(const Theme::Colour &fill, const Theme::Colour &outline, QMargins padding,
        int outer = 0, QWidget *parent = nullptr);

    // The padding plus the space kept outside the shape, for the layout set on the panel.
    QMargins contentMargins() const
    {
        return m_padding + QMargins(m_outer, m_outer, m_outer, m_outer);
    }
    // The corner radius, 8 unless set.
    void setRadius(qreal radius);

    // The rounded shape with its 1-point outline inside `rect`.
    static void paintShape(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill,
        const QColor &outline);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const Theme::Colour &m_fill;
    const Theme::Colour &m_outline;
    QMargins m_padding;
    int m_outer;
    qreal m_radius = 8;
};
