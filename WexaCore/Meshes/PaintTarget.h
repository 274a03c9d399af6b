#pragma once

#include "WexaCore/Meshes/RGB.h"

#include <variant>
#include <vector>

// What a paint request colours: the listed solids, every triangle showing one colour, all
// triangles, or those without hand paint.
namespace PaintTargets {

struct Solids
{
    std::vector<qint64> indices;
    friend bool operator==(const Solids &, const Solids &) = default;
};
struct Replace
{
    RGB colour;
    friend bool operator==(const Replace &, const Replace &) = default;
};
struct All
{
    friend bool operator==(const All &, const All &) = default;
};
struct Unpainted
{
    friend bool operator==(const Unpainted &, const Unpainted &) = default;
};

} // namespace PaintTargets

using PaintTarget = std::variant<PaintTargets::Solids, PaintTargets::Replace, PaintTargets::All,
    PaintTargets::Unpainted>;
