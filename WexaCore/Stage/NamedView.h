#pragma once

#include "WexaCore/Stage/Vec3.h"

#include <QString>

// The seven named views of the stage, by exact, case-sensitive name: "top", "bottom", "front",
// "back", "side" (or "right"), "left", and the iso view for any other name, "iso" among them.
struct NamedView
{
    // The unit vector from the target to the camera, in scene coordinates.
    Vec3 direction;
    // The picture's up direction handed to the look-at.
    Vec3 up;

    static NamedView of(const QString &name);

    friend bool operator==(NamedView, NamedView) = default;
};
