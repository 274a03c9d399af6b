/*
 * Turns mouse and wheel events into camera motion, drags of the stage's gizmo, and measure or
 * paint picks. A press chooses one gesture, the moves feed it and the release ends it, with the
 * gesture, the last point and the press point held in members in between. A left release near its
 * press becomes a click, which picks at once or waits in m_pendingClick while there is no tree.
 */
#include "App/Stage/PreviewView.h"

#include "WexaCore/Stage/StagePick.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

void PreviewView::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    m_lastPoint = point;
    if (event->button() == Qt::LeftButton) {
        // The gizmo gets the first chance at a left press. Only when it declines is m_down set, so
        // a gizmo drag can never end as a click.
        if (m_stage.scene() && m_stage.beginDrag(point, viewProjection())) {
            m_camera.stop();
            m_gesture = Gesture::gizmo;
        } else {
            m_down = point;
            m_camera.press();
            m_gesture = Gesture::orbit;
        }
    } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        m_camera.stop();
        m_gesture = Gesture::pan;
    }
    event->accept();
}

void PreviewView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    const QPointF travel = point - m_lastPoint;
    m_lastPoint = point;
    switch (m_gesture) {
    case Gesture::gizmo:
        if (const std::optional<Placement> moved = m_stage.moveDrag(point, viewProjection())) {
            refresh();
            Q_EMIT placementMoved(*moved);
        }
        break;
    case Gesture::orbit:
        m_camera.drag(travel);
        break;
    case Gesture::pan:
        m_camera.pan(travel, height());
        break;
    case Gesture::none:
        break;
    }
    event->accept();
}

void PreviewView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    // The gesture state is taken and reset before any signal goes out, so a slot that runs from
    // here finds no gesture in progress.
    const Gesture gesture = std::exchange(m_gesture, Gesture::none);
    const std::optional<QPointF> down = std::exchange(m_down, std::nullopt);
    const bool doubleClick = std::exchange(m_doubleClick, false);
    if (gesture == Gesture::gizmo) {
        if (const std::optional<Placement> start = m_stage.endDrag())
            Q_EMIT placementEnded(*start);
    } else if (gesture == Gesture::orbit) {
        m_camera.release();
        // Straight distance from press to release, not the path travelled: an offset of (3, 4)
        // counts as 5, and a drag that returns to its start is still a click.
        if (down && std::hypot(point.x() - down->x(), point.y() - down->y()) <= clickDistance
            && !doubleClick)
            click(point);
    }
    event->accept();
}

void PreviewView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends this in place of the second press; its release must not pick.
    mousePressEvent(event);
    m_doubleClick = true;
}

void PreviewView::wheelEvent(QWheelEvent *event)
{
    // A common wheel notch reports 120, so it moves one step; a finer delta of 30 moves a quarter
    // step.
    m_camera.dolly(event->angleDelta().y() / 120.0);
    event->accept();
}

void PreviewView::click(QPointF point)
{
    const std::optional<StageScene> &scene = m_stage.scene();
    if (!scene || !scene->mesh)
        return;
    const std::optional<StageTool> tool = m_state.tool;
    if (tool != StageTool::measure && tool != StageTool::paint)
        return;
    if (!m_tree) {
        // Only the newest click waits; an earlier one is overwritten.
        m_pendingClick = point;
        return;
    }
    const ViewProjection view = viewProjection();
    if (tool == StageTool::measure) {
        if (const std::optional<MeasurePoint> pick
            = StagePick::measure(*scene, *m_tree, view, point))
            Q_EMIT picked(*pick);
    } else if (const std::optional<qint64> triangle
        = StagePick::paint(*scene, *m_tree, view, point)) {
        Q_EMIT painted(*triangle);
    }
}
