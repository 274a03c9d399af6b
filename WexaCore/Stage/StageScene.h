#pragma once

#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Stage/Box.h"
#include "WexaCore/Stage/Camera.h"
#include "WexaCore/Stage/ColourGroup.h"
#include "WexaCore/Stage/Mat4.h"
#include "WexaCore/Stage/SceneLines.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// What the stage shows of one build, without a window: the part as an unindexed triangle soup
// with flat normals and its colour elements, the bed's plate with its grids, the footprint
// outline of a part over the bed, the camera and the lights. The GL stage view draws it, the
// picture rasterizer draws it off the main thread, and picking reads its transforms. A plain
// value: a const scene may be read from any thread.
//
// Frames. The model is Z-up as OpenSCAD builds it; the scene is Y-up. "world" turns model into
// scene coordinates (a turn of −π/2 about X: model Z is scene Y, model Y is scene −Z). Inside
// "world" the part, the plate and the outline are in model coordinates with the bed at z = 0;
// the camera, the lights and measuring marks are in scene coordinates.
struct StageScene
{
    // One hidden grid of the plate; the stage view shows the one that suits the zoom.
    struct Grid
    {
        double spacing = 0;
        SceneLines lines;
        // "grid-" and the spacing in millimetres as a decimal number ("grid-10", "grid-0.25"),
        // which reads back as the exact spacing.
        QString name() const;
        friend bool operator==(const Grid &, const Grid &) = default;
    };

    // The bed: its grids, finest first, and its border, in the plane z = 0 of the plate, which
    // stands plateDrop below the bed so it never fights the part's bottom faces for depth.
    struct Plate
    {
        std::vector<Grid> grids;
        SceneLines border;
        friend bool operator==(const Plate &, const Plate &) = default;
    };

    static constexpr double plateDrop = 0.05;
    // The footprint outline stands this far above the bed.
    static constexpr double outlineLift = 0.05;
    static constexpr double directionalIntensity = 900;
    static constexpr double ambientIntensity = 450;

    std::shared_ptr<const StlMesh> mesh;
    // Nine floats a triangle: its unit normal once per corner (the zero vector for a triangle
    // of no area), in the mesh's own frame.
    std::vector<float> normals;
    // The drawn elements in order; empty means one element of every triangle in partColour.
    std::vector<MeshScene::ColourGroup> groups;
    // The colour of an element without its own.
    RGB partColour;
    // Where "mesh" stands in "part": its bounding box centred over the origin in x and y, its
    // lowest point on z = 0.
    Vec3 meshOffset;
    // The transform of "part" in "world": the placement.
    Mat4 part;
    std::optional<Plate> plate;
    std::optional<SceneLines> outline;
    Camera camera;

    // Model (inside "world") to scene coordinates.
    static Mat4 world();
    // The mesh's own coordinates to scene coordinates, through "mesh", "part" and "world".
    Mat4 meshToScene() const { return world() * part * Mat4::translation(meshOffset); }
    // The direction the directional light shines along, in scene coordinates: its node's −Z
    // turned by the Euler angles (−0.9, 0.6, 0).
    static Vec3 lightDirection();
    // Everything drawn (part, plate, outline), in scene coordinates; for the clipping planes.
    Box bounds() const;
};
