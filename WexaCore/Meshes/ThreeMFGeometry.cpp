#include "WexaCore/Meshes/ThreeMFGeometry.h"

#include "WexaCore/Meshes/LargeBuffer.h"
#include "WexaCore/Meshes/StlMesh.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace ThreeMFGeometry {

namespace {

// A point's bits with −0 taken as 0, so numerically equal points hash alike.
quint64 hashOf(const ThreeMF::Point &point)
{
    quint32 bits[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float value = point[size_t(axis)] + 0.0f;
        std::memcpy(&bits[axis], &value, sizeof value);
    }
    quint64 h = quint64(bits[0]) * 0x9E3779B97F4A7C15ull;
    h ^= quint64(bits[1]) * 0xC2B2AE3D27D4EB4Full;
    h ^= quint64(bits[2]) * 0x165667B19E3779F9ull;
    return h ^ (h >> 31);
}

// How many corners ahead the table slot is fetched: enough for the fetches to arrive in time,
// few enough that they are not pushed out again before use.
constexpr size_t prefetchAhead = 24;
// How many corners ahead the point in a slot is fetched: late enough for the slot to be there.
constexpr size_t pointAhead = 8;
constexpr size_t hashesAhead = 32; // a power of two above prefetchAhead

} // namespace

ThreeMF::Point centring(const StlMesh &mesh, float x, float y)
{
    constexpr float largest = std::numeric_limits<float>::max();
    float low[3] = {largest, largest, largest};
    float high[2] = {-largest, -largest};
    const std::vector<float> &p = mesh.positions();
    for (size_t i = 0; i + 2 < p.size(); i += 3) {
        for (int axis = 0; axis < 3; ++axis) {
            if (p[i + size_t(axis)] < low[axis])
                low[axis] = p[i + size_t(axis)];
        }
        for (int axis = 0; axis < 2; ++axis) {
            if (p[i + size_t(axis)] >= high[axis])
                high[axis] = p[i + size_t(axis)];
        }
    }
    return {x + (high[0] + low[0]) * -0.5f, y + (high[1] + low[1]) * -0.5f, -low[2]};
}

ThreeMF::Indexed indexed(const StlMesh &mesh, const ThreeMF::Point &offset)
{
    const std::vector<float> &p = mesh.positions();
    const size_t corners = p.size() / 3;
    ThreeMF::Indexed result;
    result.tris.reserve(corners);
    // The distinct corners as the mesh has them; moved by the offset once all are known.
    std::vector<ThreeMF::Point> unique;
    unique.reserve(corners / 5);
    // Open addressing, never more than three quarters full; one pass over the corners.
    const size_t capacity = std::bit_ceil(corners * 4 / 3 + 1);
    const size_t mask = capacity - 1;
    std::vector<qint32> table;
    table.reserve(capacity);
    // Huge pages are asked for before the lists are first written, which is when pages are mapped.
    LargeBuffer::adviseHugePages(table.data(), capacity * sizeof(qint32));
    LargeBuffer::adviseHugePages(result.tris.data(), corners * sizeof(qint32));
    LargeBuffer::adviseHugePages(unique.data(), unique.capacity() * sizeof(ThreeMF::Point));
    table.assign(capacity, -1);
    const auto cornerAt = [&p](size_t c) {
        return ThreeMF::Point {p[3 * c], p[3 * c + 1], p[3 * c + 2]};
    };
    // The slots of the corners ahead, each hashed once.
    std::array<size_t, hashesAhead> ahead {};
    for (size_t c = 0; c < std::min(corners, prefetchAhead); ++c)
        ahead[c % hashesAhead] = hashOf(cornerAt(c)) & mask;
    for (size_t c = 0; c < corners; ++c) {
        // A corner's first probe misses the caches: the table is far larger than they are and
        // hashing scatters neighbours, and so does the point its slot names. Asking for the slot
        // of a corner further on, and for the point in the slot of a nearer one once that slot
        // has arrived, lets those misses overlap instead of waiting for each in turn.
        if (c + prefetchAhead < corners) {
            const size_t far = hashOf(cornerAt(c + prefetchAhead)) & mask;
            ahead[(c + prefetchAhead) % hashesAhead] = far;
            __builtin_prefetch(&table[far]);
        }
        if (c + pointAhead < corners) {
            const qint32 named = table[ahead[(c + pointAhead) % hashesAhead]];
            if (named >= 0)
                __builtin_prefetch(&unique[size_t(named)]);
        }
        const ThreeMF::Point point = cornerAt(c);
        size_t slot = ahead[c % hashesAhead];
        while (table[slot] >= 0 && unique[size_t(table[slot])] != point)
            slot = (slot + 1) & mask;
        if (table[slot] < 0) {
            table[slot] = qint32(unique.size());
            unique.push_back(point);
        }
        result.tris.push_back(table[slot]);
    }
    table = {};
    result.verts.reserve(unique.size());
    LargeBuffer::adviseHugePages(result.verts.data(), unique.size() * sizeof(ThreeMF::Vertex));
    for (const ThreeMF::Point &point : unique) {
        result.verts.push_back({double(point[0]) + double(offset[0]),
            double(point[1]) + double(offset[1]), double(point[2]) + double(offset[2])});
    }
    return result;
}

std::optional<ThreeMF::Groups> groups(
    const StlMesh &mesh, const std::optional<MeshColours> &colours)
{
    if (!colours || colours->triangleCount() != mesh.triangleCount())
        return std::nullopt;
    const qint64 count = mesh.triangleCount();
    const auto paletteSize = qint64(colours->palette().size());
    ThreeMF::Groups result;
    result.slots.assign(size_t(count), -1);
    // Position of each palette slot in the group, −1 until a triangle shows it.
    qint32 positionOf[MeshColours::maxColours];
    std::fill(std::begin(positionOf), std::end(positionOf), -1);
    const std::vector<quint16> &script = colours->script();
    const std::vector<quint16> &paint = colours->paint();
    for (qint64 i = 0; i < count; ++i) {
        quint16 slot = paint[size_t(i)];
        if (slot == MeshColours::none)
            slot = script[size_t(i)];
        if (slot == MeshColours::none || slot >= paletteSize)
            continue;
        if (positionOf[slot] < 0) {
            positionOf[slot] = qint32(result.palette.size());
            result.palette.append(colours->palette()[slot]);
        }
        result.slots[size_t(i)] = positionOf[slot];
    }
    if (result.palette.isEmpty())
        return std::nullopt;
    return result;
}

qint64 plateColumns(qint64 plates)
{
    if (plates < 1)
        return 1;
    const double root = std::sqrt(double(plates));
    const double rounded = std::round(root);
    return std::max<qint64>(1, rounded < root ? qint64(rounded) + 1 : qint64(rounded));
}

ThreeMF::Packing onePlate(const QList<ThreeMFPlate> &plates, float bedX, float bedY)
{
    constexpr float margin = 6;
    constexpr float gap = 4;
    struct Extent
    {
        float right = margin;
        float top = margin;
    };
    std::vector<Extent> extents(1);
    float cursor = margin;
    float rowY = margin;
    float rowDepth = 0;
    qint64 onPlate = 0;
    ThreeMF::Packing packing;
    packing.spots.reserve(size_t(plates.size()));
    for (const ThreeMFPlate &part : plates) {
        const StlMesh::Point size = part.mesh.size();
        const float w = float(size[0]);
        const float d = float(size[1]);
        if (cursor > margin && bedX - margin < cursor + w) {
            rowY += rowDepth + gap;
            cursor = margin;
            rowDepth = 0;
        }
        if (onPlate > 0 && (bedX - margin < cursor + w || bedY - margin < rowY + d)) {
            extents.push_back({});
            cursor = margin;
            rowY = margin;
            rowDepth = 0;
            onPlate = 0;
        }
        Extent &extent = extents.back();
        packing.spots.push_back({qint64(extents.size()) - 1, w * 0.5f + cursor, d * 0.5f + rowY});
        extent.right = std::max(extent.right, cursor + w);
        extent.top = std::max(extent.top, rowY + d);
        ++onPlate;
        rowDepth = std::max(rowDepth, d);
        cursor = cursor + w + gap;
    }
    for (const Extent &extent : extents) {
        if (extent.right > bedX - margin || extent.top > bedY - margin)
            packing.fits = false;
    }
    for (ThreeMF::Spot &spot : packing.spots) {
        const Extent &extent = extents[size_t(spot.plate)];
        spot.x = spot.x + (bedX * 0.5f + (extent.right + margin) * -0.5f);
        spot.y = spot.y + (bedY * 0.5f + (extent.top + margin) * -0.5f);
    }
    return packing;
}

} // namespace ThreeMFGeometry
