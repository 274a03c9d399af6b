#pragma once

#include "WexaCore/Meshes/RGB.h"
#include "WexaCore/Stage/Vec3.h"

#include <QtGlobal>

#include <array>

// The stage's two lights on the part's material for pictures: the directional light (900)
// shining along StageScene::lightDirection() and the ambient light (450), on a physically based
// material of roughness 0.55 and metalness 0, approximated by a Lambert term, the ambient term and
// a soft specular highlight. Faces are lit from whichever side the eye sees, so a back face is lit
// with its normal flipped. Colours are lit in linear light and written as sRGB. Immutable once
// made; any thread may use it.
class SceneLighting
{
public:
    using Linear = std::array<float, 3>;

    // The eye's position in scene coordinates.
    explicit SceneLighting(Vec3 eye);

    static Linear linear(RGB colour);
    // An opaque premultiplied ARGB colour for a face of the given base colour, unit normal (the
    // zero vector gets the ambient light only) and a point on it, in scene coordinates.
    quint32 shade(const Linear &base, Vec3 normal, Vec3 at) const;
    // An opaque premultiplied ARGB of an unlit colour, for lines.
    static quint32 constant(RGB colour);

private:
    Vec3 m_eye;
    Vec3 m_toLight;
};
