#include "WexaCore/Stage/SceneLighting.h"

#include "WexaCore/Stage/StageScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Intensities are in the lights' own unit, where 1000 gives a surface its full colour.
constexpr double directional = StageScene::directionalIntensity / 1000;
constexpr double ambient = StageScene::ambientIntensity / 1000;
// A dielectric's reflectance at normal incidence, and the Blinn-Phong exponent and its
// normalisation that match roughness 0.55 (alpha = roughness², exponent = 2 / alpha² − 2 ≈ 20).
constexpr double reflectance = 0.04;
constexpr double shininess = 20;
constexpr double normalisation = (shininess + 8) / (8 * M_PI);

constexpr int encodeSteps = 4096;

double toLinear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Linear light to 8-bit sRGB, looked up: the curve's powers would cost more than the rest of
// the lighting of a triangle.
const std::vector<quint8> &encodeTable()
{
    static const std::vector<quint8> table = [] {
        std::vector<quint8> out(encodeSteps + 1);
        for (int i = 0; i <= encodeSteps; ++i) {
            const double v = double(i) / encodeSteps;
            const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            out[size_t(i)] = quint8(std::lround(std::clamp(s, 0.0, 1.0) * 255));
        }
        return out;
    }();
    return table;
}

quint32 encode(double r, double g, double b)
{
    const std::vector<quint8> &table = encodeTable();
    const auto channel = [&](double v) {
        return quint32(table[size_t(std::lround(std::clamp(v, 0.0, 1.0) * encodeSteps))]);
    };
    return 0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

} // namespace

SceneLighting::SceneLighting(Vec3 eye)
    : m_eye(eye)
    , m_toLight(-StageScene::lightDirection().normalized())
{
    encodeTable();
}

SceneLighting::Linear SceneLighting::linear(RGB colour)
{
    return {float(toLinear(colour.r / 255.0)), float(toLinear(colour.g / 255.0)),
        float(toLinear(colour.b / 255.0))};
}

quint32 SceneLighting::shade(const Linear &base, Vec3 normal, Vec3 at) const
{
    const Vec3 toEye = (m_eye - at).normalized();
    if (normal.dot(toEye) < 0)
        normal = -normal;
    const double diffuse = std::max(0.0, normal.dot(m_toLight));
    double specular = 0;
    if (diffuse > 0) {
        const double facing = std::max(0.0, normal.dot((m_toLight + toEye).normalized()));
        const double f2 = facing * facing;
        const double f4 = f2 * f2;
        const double f16 = f4 * f4 * f4 * f4;
        specular = reflectance * normalisation * f16 * f4 * diffuse * directional;
    }
    const double light = ambient + directional * diffuse;
    return encode(
        base[0] * light + specular, base[1] * light + specular, base[2] * light + specular);
}

quint32 SceneLighting::constant(RGB colour)
{
    return 0xFF000000u | (quint32(colour.r) << 16) | (quint32(colour.g) << 8) | colour.b;
}
