/*
 * Keeps the view as a target, two angles in degrees and a distance, and derives the camera from
 * them on request. Pointer drags and the inertia timer both turn it through orbit(), so they share
 * its limits and its signal. A drag needs press() first, which clears the speed that drag() then
 * measures and release() hands to the timer.
 */
#include "App/Stage/TurntableCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double degree = std::numbers::pi / 180;

} // namespace

TurntableCamera::TurntableCamera(QObject *parent)
    : QObject(parent)
{
    m_inertia.setInterval(16);
    connect(&m_inertia, &QTimer::timeout, this, &TurntableCamera::coast);
}

Camera TurntableCamera::camera() const
{
    const double a = m_azimuth * degree;
    const double e = m_elevation * degree;
    // The direction to the eye and the picture's up, the derivative of that direction by the
    // elevation: well defined straight above and below the target too.
    const Vec3 toEye {std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)};
    Camera camera;
    camera.target = m_target;
    camera.position = m_target + toEye * m_distance;
    camera.up = {-std::sin(e) * std::sin(a), std::cos(e), -std::sin(e) * std::cos(a)};
    return camera;
}

void TurntableCamera::setCamera(const Camera &camera)
{
    stop();
    m_target = camera.target;
    m_distance = std::clamp(camera.distance(), minimumDistance, maximumDistance);
    const Vec3 toEye = (camera.position - camera.target).normalized();
    m_elevation = std::asin(std::clamp(toEye.y, -1.0, 1.0)) / degree;
    const double horizontal = std::hypot(toEye.x, toEye.z);
    // Straight above or below, the eye's direction has no heading, so it is read back from the up
    // vector: camera() gives up as (-sin a, 0, -cos a) from above and the opposite from below.
    if (horizontal > 1e-9)
        m_azimuth = std::atan2(toEye.x, toEye.z) / degree;
    else if (toEye.y > 0)
        m_azimuth = std::atan2(-camera.up.x, -camera.up.z) / degree;
    else
        m_azimuth = std::atan2(camera.up.x, camera.up.z) / degree;
    Q_EMIT changed();
}

void TurntableCamera::orbit(double x, double y)
{
    if (x == 0 && y == 0)
        return;
    // The remainder keeps the azimuth within -180 to 180: from 170, a travel of -40 points gives
    // 190, stored as -170.
    m_azimuth = std::remainder(m_azimuth - x * degreesPerPoint, 360.0);
    m_elevation = std::clamp(m_elevation + y * degreesPerPoint, -90.0, 90.0);
    Q_EMIT changed();
}

void TurntableCamera::pan(QPointF travel, double viewHeight)
{
    if (viewHeight <= 0 || travel.isNull())
        return;
    const Camera now = camera();
    const Vec3 back = (now.position - now.target).normalized();
    const Vec3 right = now.up.cross(back).normalized();
    const Vec3 up = back.cross(right);
    // The height seen at the target's distance, divided by the view's points, so the scene follows
    // the pointer exactly only at that depth.
    const double unitsPerPoint
        = std::tan(Camera::fieldOfView * degree / 2) * 2 * m_distance / viewHeight;
    m_target += (right * -travel.x() + up * travel.y()) * unitsPerPoint;
    Q_EMIT changed();
}

void TurntableCamera::dolly(double notches)
{
    if (notches == 0)
        return;
    // Notches multiply, so two of them leave 0.85 * 0.85 = 0.7225 of the distance and two back
    // restore it, unless a limit cut in.
    m_distance = std::clamp(
        m_distance * std::pow(dollyPerNotch, notches), minimumDistance, maximumDistance);
    Q_EMIT changed();
}

void TurntableCamera::press()
{
    stop();
    m_velocity = {};
    m_lastMove.invalidate();
}

void TurntableCamera::drag(QPointF travel)
{
    orbit(travel.x(), travel.y());
    if (m_lastMove.isValid()) {
        const double seconds = std::max(double(m_lastMove.nsecsElapsed()) / 1e9, 0.001);
        // A little smoothing, so one quick last step does not decide the throw alone.
        m_velocity = m_velocity * 0.5 + (travel / seconds) * 0.5;
    } else {
        // The first move after a press has no earlier one to time against, so a drag of a single
        // move throws nothing.
        m_velocity = {};
    }
    m_lastMove.start();
}

void TurntableCamera::release()
{
    const bool moving = m_lastMove.isValid() && m_lastMove.elapsed() <= throwWindowMs;
    if (!moving || std::hypot(m_velocity.x(), m_velocity.y()) < inertiaStopSpeed)
        return;
    m_lastTick.start();
    m_inertia.start();
}

void TurntableCamera::stop()
{
    m_inertia.stop();
    m_velocity = {};
}

void TurntableCamera::coast()
{
    // Uses the time really passed, not the timer's interval, so late ticks do not slow the turn. A
    // throw of 400 points a second ends after about 0.25 * ln(400 / 4) = 1.15 s.
    const double seconds = std::max(double(m_lastTick.nsecsElapsed()) / 1e9, 0.001);
    m_lastTick.start();
    orbit(m_velocity.x() * seconds, m_velocity.y() * seconds);
    m_velocity *= std::exp(-seconds / inertiaTimeConstant);
    if (std::hypot(m_velocity.x(), m_velocity.y()) < inertiaStopSpeed)
        stop();
}
