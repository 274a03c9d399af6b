#pragma once

#include "WexaCore/Stage/Box.h"
#include "WexaCore/Stage/Mat4.h"
#include "WexaCore/Stage/Vec3.h"

// The eye of the stage and of every picture, in scene coordinates (Y up, millimetres): where it
// stands, what it looks at, which way is up in the picture. A 30-degree lens spanning the
// view's height. How a view of some size maps the scene through it is ViewProjection's job.
struct Camera
{
    static constexpr double fieldOfView = 30;
    // sin(fieldOfView / 2): a sphere of radius r just fills the view at r / sin15.
    static constexpr double sin15 = 0.25881904510252074;

    Vec3 position {0, 0, 1};
    Vec3 target;
    Vec3 up {0, 1, 0};

    // The eye's frame: scene to eye coordinates, the eye looking along its −Z.
    Mat4 view() const { return Mat4::lookAt(position, target, up); }
    // The unit vector from the eye to the target.
    Vec3 forward() const { return (target - position).normalized(); }
    double distance() const { return (target - position).length(); }

    // The clipping planes for a scene within `bounds`: the nearest and farthest depth of the
    // box's corners along the line of sight, with a little to spare, so nothing in the scene is
    // cut however far the camera zooms out or how large a bed stands around a small part. The
    // near plane never comes closer than far / 10,000, which keeps the depth buffer's precision;
    // an empty box is taken as a sphere of the camera's distance around the target.
    struct DepthRange
    {
        double near = 0;
        double far = 0;
        friend bool operator==(DepthRange, DepthRange) = default;
    };
    DepthRange depthRange(const Box &bounds) const;

    friend bool operator==(const Camera &, const Camera &) = default;
};
