#pragma once

// The GLSL 3.30 core sources of the stage's two programs.
namespace StageShaders {

// The part: flat normals lit like the stage's pictures (SceneLighting): a directional and an
// ambient light on a rough dielectric, each face lit from the side the eye sees, in linear light
// written out as sRGB.
extern const char *const litVertex;
extern const char *const litFragment;
// Lines, gizmo handles and measure marks: one colour, unlit.
extern const char *const constantVertex;
extern const char *const constantFragment;

} // namespace StageShaders
