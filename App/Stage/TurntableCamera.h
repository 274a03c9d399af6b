#pragma once

#include "WexaCore/Stage/Camera.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QTimer>

// The stage's camera control: a turntable around the camera's target. Horizontal pointer travel
// turns the camera about the scene's up axis (Y), vertical travel raises or lowers it, never
// past straight above or below the target; the wheel dollies towards the target and a drag with
// the right or middle button pans. A turning drag released while moving goes on turning and
// slows down (inertia), driven by a timer of its own; a new press or a new camera stops it.
// Main thread only.
class TurntableCamera : public QObject
{
    Q_OBJECT

public:
    // Degrees the camera turns per point of pointer travel.
    static constexpr double degreesPerPoint = 0.5;
    // The distance is kept between these, in millimetres.
    static constexpr double minimumDistance = 0.05;
    static constexpr double maximumDistance = 1e6;
    // One wheel notch (120 eighths of a degree) brings the camera this much closer.
    static constexpr double dollyPerNotch = 0.85;
    // Inertia: the turn's speed halves about every 0.17 s and stops below this many points a
    // second; a release this long after the last move throws nothing.
    static constexpr double inertiaTimeConstant = 0.25;
    static constexpr double inertiaStopSpeed = 4;
    static constexpr qint64 throwWindowMs = 80;

    explicit TurntableCamera(QObject *parent = nullptr);

    Camera camera() const;
    // Takes over the camera's position and target; the up direction only decides the heading
    // of a camera straight above or below the target. Stops any inertia.
    void setCamera(const Camera &camera);

    double distance() const { return m_distance; }

    // Turns by pointer travel in points: x about the up axis, y up and down.
    void orbit(double x, double y);
    // Slides the target and the camera in the picture's plane by pointer travel in points, for a
    // view `viewHeight` points high, so the scene under the pointer follows it.
    void pan(QPointF travel, double viewHeight);
    // Wheel notches: positive moves closer.
    void dolly(double notches);

    // A turning drag: a press, its moves (each orbits at once) and the release, which starts the
    // inertia when the pointer was still moving.
    void press();
    void drag(QPointF travel);
    void release();
    // Ends the inertia at once.
    void stop();
    // The inertia turns the camera.
    bool coasting() const { return m_inertia.isActive(); }

Q_SIGNALS:
    // The camera moved.
    void changed();

private:
    void coast();

    Vec3 m_target;
    double m_azimuth = 0;
    double m_elevation = 0;
    double m_distance = 1;

    // Pointer speed of the latest drag in points a second, and when it was measured.
    QPointF m_velocity;
    QElapsedTimer m_lastMove;
    QElapsedTimer m_lastTick;
    QTimer m_inertia;
};
