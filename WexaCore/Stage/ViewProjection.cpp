/*
 * The constructor combines view and perspective into one matrix, then derives the forward mapping
 * to view points and the inverse from it. project() uses the former, unproject() the latter, and
 * ray() joins two unprojected points.
 */
#include "WexaCore/Stage/ViewProjection.h"

#include <algorithm>
#include <cmath>

ViewProjection::ViewProjection(const Camera &camera, QSizeF size, const Box &sceneBounds)
    : m_camera(camera)
    , m_size(size)
    , m_depth(camera.depthRange(sceneBounds))
    , m_view(camera.view())
{
    const double aspect = size.height() > 0 ? size.width() / size.height() : 1;
    m_projection = Mat4::perspective(
        Camera::fieldOfView, aspect > 0 ? aspect : 1, m_depth.near, m_depth.far);
    m_viewProjection = m_projection * m_view;
    // Clip space (−1 to 1, y up) to the view's points from the top left and depth from 0 to 1.
    const double w = size.width();
    const double h = size.height();
    Mat4 viewport;
    viewport.at(0, 0) = w / 2;
    viewport.at(0, 3) = w / 2;
    // Clip y of 1 lands at -h/2 + h/2 = 0, the top edge, and -1 lands at h.
    viewport.at(1, 1) = -h / 2;
    viewport.at(1, 3) = h / 2;
    viewport.at(2, 2) = 0.5;
    viewport.at(2, 3) = 0.5;
    m_toView = viewport * m_viewProjection;
    // A look-at view and a perspective with near < far are always invertible.
    m_inverse = m_viewProjection.inverted().value_or(Mat4 {});
}

std::optional<Vec3> ViewProjection::project(Vec3 scene) const
{
    // Behind the eye w changes sign, and dividing by it would mirror the point into the picture.
    if ((scene - m_camera.position).dot(m_camera.forward()) <= 0)
        return std::nullopt;
    return m_toView.mapProjective(scene);
}

Vec3 ViewProjection::unproject(QPointF point, double depth) const
{
    const double w = m_size.width() > 0 ? m_size.width() : 1;
    const double h = m_size.height() > 0 ? m_size.height() : 1;
    // Undoes the viewport step by hand, because m_inverse starts from clip space.
    const Vec3 ndc {point.x() / w * 2 - 1, 1 - point.y() / h * 2, depth * 2 - 1};
    return m_inverse.mapProjective(ndc).value_or(m_camera.position);
}

Ray ViewProjection::ray(QPointF point) const
{
    const Vec3 near = unproject(point, 0);
    const Vec3 far = unproject(point, 1);
    return {near, (far - near).normalized()};
}

double ViewProjection::unitsPerPoint() const
{
    // Dividing by 360 halves the angle while turning degrees into radians; twice its tangent times
    // the distance is the visible height.
    double units = std::tan(Camera::fieldOfView * M_PI / 360) * 2 * m_camera.position.length();
    if (m_size.height() > 1)
        units /= m_size.height();
    return std::max(units, 0.000001);
}
