/*
 * Holds the GLSL text of the stage's programs. The lit and moving fragment shaders are put
 * together at run time around one shared block, so both shade a point by the same formula and
 * differ only in where the face normal comes from. That block declares the light uniforms and the
 * output, and works in scene coordinates, so both vertex shaders hand on the position after the
 * model matrix.
 */
#include "App/Stage/StageShaders.h"

namespace {

// The lighting both part programs share, after their own inputs: the colour of a point of the
// part with that face normal, both in scene coordinates.
const char *const shading = R"(uniform vec3 baseColour;
uniform vec3 eye;
uniform vec3 toLight;
uniform float directional;
uniform float ambient;
out vec4 fragColour;
const float reflectance = 0.04;
const float shininess = 20.0;
const float normalisation = (shininess + 8.0) / (8.0 * 3.14159265358979);
vec3 encode(vec3 v)
{
    v = clamp(v, 0.0, 1.0);
    return mix(v * 12.92, 1.055 * pow(v, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, v));
}
vec4 shade(vec3 sceneNormal, vec3 scenePosition)
{
    float size = length(sceneNormal);
    vec3 n = size > 0.0 ? sceneNormal / size : vec3(0.0);
    vec3 toEye = normalize(eye - scenePosition);
    if (dot(n, toEye) < 0.0)
        n = -n;
    float diffuse = max(0.0, dot(n, toLight));
    float specular = 0.0;
    if (diffuse > 0.0) {
        float facing = max(0.0, dot(n, normalize(toLight + toEye)));
        specular = reflectance * normalisation * pow(facing, shininess) * diffuse * directional;
    }
    float light = ambient + directional * diffuse;
    return vec4(encode(baseColour * light + vec3(specular)), 1.0);
}
)";

} // namespace

// The normal goes through the model's upper 3x3 alone, which keeps it square to the face under
// rotation and uniform scaling; its length is free, since shade() normalises it.
const char *const StageShaders::litVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 modelViewProjection;
uniform mat4 model;
out vec3 scenePosition;
out vec3 sceneNormal;
void main()
{
    scenePosition = (model * vec4(position, 1.0)).xyz;
    sceneNormal = mat3(model) * normal;
    gl_Position = modelViewProjection * vec4(position, 1.0);
}
)";

QByteArray StageShaders::litFragment()
{
    // The version directive has to come first, and shade() has to be declared before main() calls
    // it, which fixes the order of the pieces.
    return QByteArray("#version 330 core\nin vec3 scenePosition;\nin vec3 sceneNormal;\n") + shading
        + "void main()\n{\n    fragColour = shade(sceneNormal, scenePosition);\n}\n";
}

const char *const StageShaders::movingVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 modelViewProjection;
uniform mat4 model;
out vec3 scenePosition;
void main()
{
    scenePosition = (model * vec4(position, 1.0)).xyz;
    gl_Position = modelViewProjection * vec4(position, 1.0);
}
)";

// The cross product may point to either side of the face, which does no harm because shade() turns
// the normal towards the eye. A zero product leaves only the ambient light.
QByteArray StageShaders::movingFragment()
{
    // Within one face the position changes along the face's plane from pixel to pixel, so the
    // cross product of its two derivatives is square to the face.
    return QByteArray("#version 330 core\nin vec3 scenePosition;\n") + shading
        + "void main()\n{\n    fragColour = shade(cross(dFdx(scenePosition), "
          "dFdy(scenePosition)), scenePosition);\n}\n";
}

const char *const StageShaders::constantVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 modelViewProjection;
void main()
{
    gl_Position = modelViewProjection * vec4(position, 1.0);
}
)";

// The colour is written as given, without the encode() step of the part's shaders, so it has to
// arrive already in display values, while baseColour is linear.
const char *const StageShaders::constantFragment = R"(#version 330 core
uniform vec3 colour;
out vec4 fragColour;
void main()
{
    fragColour = vec4(colour, 1.0);
}
)";
