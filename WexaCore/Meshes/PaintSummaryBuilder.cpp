#include "WexaCore/Meshes/PaintSummaryBuilder.h"

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/StlMesh.h"

#include <algorithm>
#include <limits>

namespace PaintSummaryBuilder {

namespace {

PaintSolid describe(qint64 index, const std::vector<qint64> &triangles, const StlMesh &mesh,
    const std::optional<MeshColours> &colours)
{
    constexpr float largest = std::numeric_limits<float>::max();
    float low[3] = {largest, largest, largest};
    float high[3] = {-largest, -largest, -largest};
    // A palette holds at most 64 colours, so one counter per slot is the tally.
    qint64 counts[MeshColours::maxColours] = {};
    const std::vector<float> &p = mesh.positions();
    const qint64 floats = qint64(p.size());
    for (qint64 t : triangles) {
        for (qint64 k = 0; k < 3; ++k) {
            const qint64 at = 9 * t + 3 * k;
            if (t < 0 || at + 2 >= floats)
                continue;
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], p[size_t(at + axis)]);
                high[axis] = std::max(high[axis], p[size_t(at + axis)]);
            }
        }
        if (colours && t >= 0 && t < colours->triangleCount()) {
            const quint16 slot = colours->shown(t);
            if (slot < colours->palette().size())
                ++counts[slot];
        }
    }
    PaintSolid solid;
    solid.index = index;
    solid.triangles = qint64(triangles.size());
    for (int axis = 0; axis < 3; ++axis) {
        solid.size[size_t(axis)] = double(std::max(high[axis] - low[axis], 0.0f));
        solid.centre[size_t(axis)] = double((high[axis] + low[axis]) * 0.5f);
    }
    const qint64 *most = std::max_element(std::begin(counts), std::end(counts));
    if (*most > 0)
        solid.colour = colours->palette()[most - counts];
    return solid;
}

} // namespace

PaintSummary summary(const StlMesh &mesh, const std::optional<MeshColours> &colours,
    const std::vector<std::vector<qint64>> &solids)
{
    PaintSummary result;
    result.triangleCount = qint64(mesh.positions().size() / 9);
    if (colours) {
        result.palette = colours->palette();
        result.hasPaint = colours->hasPaint();
    }
    result.solids.reserve(solids.size());
    for (size_t i = 0; i < solids.size(); ++i)
        result.solids.push_back(describe(qint64(i), solids[i], mesh, colours));
    return result;
}

} // namespace PaintSummaryBuilder
