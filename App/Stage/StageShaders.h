#pragma once

#include <QByteArray>

// The GLSL 3.30 core sources of the stage's programs.
namespace StageShaders {

// The part: flat normals lit like the stage's pictures (SceneLighting): a directional and an
// ambient light on a rough dielectric, each face lit from the side the eye sees, in linear light
// written out as sRGB. The lit program takes each corner's face normal from a buffer of its own;
// the moving one, for the frames of a view in motion, takes the face's normal from the
// screen-space derivatives of its position, so corners the faces share are shaded once.
extern const char *const litVertex;
QByteArray litFragment();
extern const char *const movingVertex;
QByteArray movingFragment();
// Lines, gizmo handles and measure marks: one colour, unlit.
extern const char *const constantVertex;
extern const char *const constantFragment;

} // namespace StageShaders
