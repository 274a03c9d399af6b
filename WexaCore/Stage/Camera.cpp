#include "WexaCore/Stage/Camera.h"

#include <algorithm>
#include <cmath>

Camera::DepthRange Camera::depthRange(const Box &bounds) const
{
    const Vec3 look = forward();
    double nearest = 0;
    double farthest = 0;
    if (bounds.isEmpty()) {
        nearest = 0;
        farthest = 2 * distance();
    } else {
        nearest = farthest = (bounds.min - position).dot(look);
        for (const Vec3 &corner : bounds.corners()) {
            const double depth = (corner - position).dot(look);
            nearest = std::min(nearest, depth);
            farthest = std::max(farthest, depth);
        }
    }
    // A scene wholly behind the eye still gets a valid, if empty, range.
    const double spare = std::max((farthest - nearest) * 0.01, 1e-3);
    const double far = std::max(farthest + spare, 1e-2);
    const double near = std::max(nearest - spare, far / 10000);
    return {near, far};
}
