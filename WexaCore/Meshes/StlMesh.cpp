#include "WexaCore/Meshes/StlMesh.h"

#include "WexaCore/Meshes/LargeBuffer.h"

#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Binary STL is little-endian; the coordinates are copied straight between the file's bytes and
// the float list, which needs a little-endian host.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "STL floats are copied as little-endian bytes");

namespace {

constexpr qint64 binaryHeaderSize = 84;
constexpr qint64 recordSize = 50;

MeshError noTriangles()
{
    return MeshError(QStringLiteral("The STL has no triangles."));
}

// The bounds of the corners folded in so far. Each fold is one branch-free pass over blocks of
// eight corners: lane j of a block always holds axis j % 3, so the lanes vectorise and fold into
// the three axes at the end.
struct Bounds
{
    static constexpr size_t lanes = 24;
    float low[lanes];
    float high[lanes];
    unsigned bad = 0;

    Bounds()
    {
        std::fill_n(low, lanes, std::numeric_limits<float>::infinity());
        std::fill_n(high, lanes, -std::numeric_limits<float>::infinity());
    }

    // `count` values from the start of a corner.
    void fold(const float *p, size_t count)
    {
        // Lanes of its own, which the compiler knows `p` cannot alias, keep the loop vectorised.
        float lows[lanes];
        float highs[lanes];
        std::copy_n(low, lanes, lows);
        std::copy_n(high, lanes, highs);
        constexpr float largest = std::numeric_limits<float>::max();
        const size_t blocked = count - count % lanes;
        unsigned notFinite = 0;
        for (size_t i = 0; i < blocked; i += lanes) {
            for (size_t j = 0; j < lanes; ++j) {
                const float c = p[i + j];
                notFinite |= !(std::fabs(c) <= largest); // true for NaN too
                lows[j] = c < lows[j] ? c : lows[j];
                highs[j] = highs[j] < c ? c : highs[j];
            }
        }
        for (size_t i = blocked; i < count; ++i) {
            const float c = p[i];
            const size_t j = i % 3;
            notFinite |= !(std::fabs(c) <= largest);
            lows[j] = c < lows[j] ? c : lows[j];
            highs[j] = highs[j] < c ? c : highs[j];
        }
        std::copy_n(lows, lanes, low);
        std::copy_n(highs, lanes, high);
        bad |= notFinite;
    }

    // The bounds of the three axes of all the corners folded in, which are `positions`.
    void settle(const std::vector<float> &positions, StlMesh::Point &min, StlMesh::Point &max)
    {
        // NaN and infinity would poison the bounds and everything measured from them.
        if (bad != 0) {
            const auto first = std::find_if(
                positions.begin(), positions.end(), [](float c) { return !std::isfinite(c); });
            throw MeshError(QStringLiteral("Broken STL: triangle %1 has a coordinate that is "
                                           "not a finite number.")
                                .arg((first - positions.begin()) / 9 + 1));
        }
        for (size_t j = 3; j < lanes; ++j) {
            low[j % 3] = low[j] < low[j % 3] ? low[j] : low[j % 3];
            high[j % 3] = high[j % 3] < high[j] ? high[j] : high[j % 3];
        }
        min = {low[0], low[1], low[2]};
        max = {high[0], high[1], high[2]};
    }
};

} // namespace

StlMesh::StlMesh(std::vector<float> positions)
    : m_positions(std::move(positions))
{
    if (m_positions.empty())
        throw noTriangles();
    if (m_positions.size() % 9 != 0)
        throw MeshError(QStringLiteral("Broken STL: vertex count is not a multiple of 3."));
    Bounds bounds;
    bounds.fold(m_positions.data(), m_positions.size());
    bounds.settle(m_positions, m_min, m_max);
}

StlMesh::StlMesh(std::vector<float> positions, const Point &min, const Point &max)
    : m_positions(std::move(positions))
    , m_min(min)
    , m_max(max)
{ }

StlMesh StlMesh::fromData(QByteArrayView data)
{
    if (data.size() >= binaryHeaderSize) {
        const quint32 count = qFromLittleEndian<quint32>(data.data() + 80);
        if (data.size() == binaryHeaderSize + recordSize * qint64(count))
            return binary(data, count);
    }
    return StlMesh(ascii(data));
}

StlMesh StlMesh::binary(QByteArrayView data, quint32 count)
{
    if (count == 0)
        throw noTriangles();
    std::vector<float> positions = LargeBuffer::floats(size_t(count) * 9);
    // The corners are gathered a block at a time into a buffer that stays in the cache, bounded
    // there and appended from there, so the list is written once and never read back: a resize
    // would first fill it with zeros, and bounding the whole list would read it all again.
    constexpr quint32 block = 512;
    float gathered[block * 9];
    Bounds bounds;
    const char *record = data.data() + binaryHeaderSize + 12;
    for (quint32 done = 0; done < count;) {
        const quint32 n = std::min(block, count - done);
        for (quint32 i = 0; i < n; ++i, record += recordSize)
            std::memcpy(gathered + 9 * i, record, 36);
        bounds.fold(gathered, size_t(n) * 9);
        positions.insert(positions.end(), gathered, gathered + size_t(n) * 9);
        done += n;
    }
    Point min;
    Point max;
    bounds.settle(positions, min, max);
    return StlMesh(std::move(positions), min, max);
}

QByteArray StlMesh::binarySTL() const
{
    const qint64 count = triangleCount();
    if (count > qint64(std::numeric_limits<quint32>::max())) {
        throw MeshError(QStringLiteral("Cannot write this mesh as STL. It has %1 triangles and an "
                                       "STL file holds at most %2.")
                            .arg(QLocale().toString(count),
                                QLocale().toString(qint64(std::numeric_limits<quint32>::max()))));
    }
    // Like the reader's list, the file is new memory written once from start to end.
    QByteArray out = LargeBuffer::bytes(binaryHeaderSize + recordSize * count);
    char *o = out.data();
    std::memset(o, 0, 80);
    qToLittleEndian<quint32>(quint32(count), o + 80);
    o += binaryHeaderSize;
    const float *p = m_positions.data();
    for (qint64 i = 0; i < count; ++i, p += 9) {
        const float ax = p[3] - p[0], ay = p[4] - p[1], az = p[5] - p[2];
        const float bx = p[6] - p[0], by = p[7] - p[1], bz = p[8] - p[2];
        float normal[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
        const float s = (normal[0] * normal[0] + normal[1] * normal[1]) + normal[2] * normal[2];
        if (s > 0) {
            const float length = std::sqrt(s);
            normal[0] /= length;
            normal[1] /= length;
            normal[2] /= length;
        }
        std::memcpy(o, normal, 12);
        std::memcpy(o + 12, p, 36);
        o[48] = 0;
        o[49] = 0;
        o += recordSize;
    }
    return out;
}
