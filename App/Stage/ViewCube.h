#pragma once

#include "App/Stage/ViewControl.h"

#include <QAbstractButton>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <array>
#include <optional>

// The small cube in a corner of the stage: the top, front and right faces of a cube seen from
// the iso direction, 56 × 56 points. Pointing at a face highlights it; a click on a face (a
// press and release under 4 points apart) shows that named view; a drag orbits the camera by the
// pointer's travel, step by step. It reaches the stage view only through its ViewControl; without
// one, or before a stage view fills it in, it highlights and does nothing else. A button to
// assistive technology, named "View cube". Main thread only.
class ViewCube : public QAbstractButton
{
    Q_OBJECT

public:
    struct Face
    {
        QString view;
        // Relative to the cube's centre, y growing downwards.
        std::array<QPointF, 4> corners;
    };

    static constexpr int side = 56;
    // A press and release closer than this is a click.
    static constexpr double clickTravel = 4;

    // In drawing and hit-testing order.
    static const std::array<Face, 3> &faces();
    // The first face whose outline holds the point of the cube's own coordinates (origin at the
    // top-left corner of the 56 × 56 frame); none between or outside the faces.
    static std::optional<Face> face(QPointF at);

    explicit ViewCube(ViewControl *control, QWidget *parent = nullptr);

    // The view name of the highlighted face.
    const std::optional<QString> &hovered() const { return m_hovered; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void hover(QPointF at);
    // Sends the travel since the last step as an orbit.
    void follow(QPointF at);
    QPointF origin() const;

    QPointer<ViewControl> m_control;
    std::optional<QPointF> m_start;
    QPointF m_lastDrag;
    std::optional<QString> m_hovered;
};
