#include "App/Stage/StageShaders.h"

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

const char *const StageShaders::litFragment = R"(#version 330 core
in vec3 scenePosition;
in vec3 sceneNormal;
uniform vec3 baseColour;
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
void main()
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
    fragColour = vec4(encode(baseColour * light + vec3(specular)), 1.0);
}
)";

const char *const StageShaders::constantVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 modelViewProjection;
void main()
{
    gl_Position = modelViewProjection * vec4(position, 1.0);
}
)";

const char *const StageShaders::constantFragment = R"(#version 330 core
uniform vec3 colour;
out vec4 fragColour;
void main()
{
    fragColour = vec4(colour, 1.0);
}
)";
