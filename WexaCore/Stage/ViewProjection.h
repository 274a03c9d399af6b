#pragma once

#include "WexaCore/Stage/Camera.h"
#include "WexaCore/Stage/Mat4.h"
#include "WexaCore/Stage/Ray.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

// One camera seen through a view of a given size: the single mapping between the scene and the
// view's points that the renderer, the picture rasterizer and picking all use, so they cannot
// disagree. View points run from the top left, x right and y down, in the view's own units
// (points on screen, pixels in a picture); depth runs from 0 at the near plane to 1 at the far.
class ViewProjection
{
public:
    // The clipping planes come from the camera and the scene's bounds (scene coordinates).
    ViewProjection(const Camera &camera, QSizeF size, const Box &sceneBounds);

    const Camera &camera() const { return m_camera; }
    QSizeF size() const { return m_size; }
    Camera::DepthRange depth() const { return m_depth; }
    const Mat4 &view() const { return m_view; }
    // The projection onto OpenGL's clip space.
    const Mat4 &projection() const { return m_projection; }
    const Mat4 &viewProjection() const { return m_viewProjection; }
    // Scene points to view points (x, y) and depth (z) once divided by w: project() is this for
    // a point in front of the eye; the rasterizer maps whole meshes through it.
    const Mat4 &toView() const { return m_toView; }

    // A scene point as a view point (x, y) and its depth (z); nothing for a point on or behind
    // the eye's plane, which no picture can show.
    std::optional<Vec3> project(Vec3 scene) const;
    // The scene point under a view point at a depth between 0 (near) and 1 (far).
    Vec3 unproject(QPointF point, double depth) const;
    // The pick ray under a view point: from the near plane away from the eye.
    Ray ray(QPointF point) const;
    // Millimetres of the scene per view point at the distance of the scene's origin from the
    // eye; at least 0.000001. Snapping tolerances given in points become millimetres with it.
    double unitsPerPoint() const;

private:
    Camera m_camera;
    QSizeF m_size;
    Camera::DepthRange m_depth;
    Mat4 m_view;
    Mat4 m_projection;
    Mat4 m_viewProjection;
    Mat4 m_toView;
    Mat4 m_inverse;
};
