#include "StlMesh.h"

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

} // namespace

StlMesh::StlMesh(std::vector<float> positions)
    : m_positions(std::move(positions))
{
    if (m_positions.empty())
        throw MeshError(QStringLiteral("The STL has no triangles."));
    if (m_positions.size() % 9 != 0)
        throw MeshError(QStringLiteral("Broken STL: vertex count is not a multiple of 3."));
    // One branch-free pass over blocks of eight corners: lane j of a block always holds axis
    // j % 3, so the lanes vectorise and fold into the three axes at the end.
    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr size_t lanes = 24;
    float low[lanes];
    float high[lanes];
    std::fill_n(low, lanes, infinity);
    std::fill_n(high, lanes, -infinity);
    bool finite = true;
    const float *p = m_positions.data();
    const size_t count = m_positions.size();
    const size_t blocked = count - count % lanes;
    unsigned bad = 0;
    for (size_t i = 0; i < blocked; i += lanes) {
        for (size_t j = 0; j < lanes; ++j) {
            const float c = p[i + j];
            bad |= !(std::fabs(c) <= largest); // true for NaN too
            low[j] = c < low[j] ? c : low[j];
            high[j] = high[j] < c ? c : high[j];
        }
    }
    finite = bad == 0;
    for (size_t i = blocked; i < count; ++i) {
        const float c = p[i];
        const size_t j = i % 3;
        finite &= std::fabs(c) <= largest;
        low[j] = c < low[j] ? c : low[j];
        high[j] = high[j] < c ? c : high[j];
    }
    for (size_t j = 3; j < lanes; ++j) {
        low[j % 3] = low[j] < low[j % 3] ? low[j] : low[j % 3];
        high[j % 3] = high[j % 3] < high[j] ? high[j] : high[j % 3];
    }
    // NaN and infinity would poison the bounds and everything measured from them.
    if (!finite) {
        const size_t bad
            = size_t(std::find_if(p, p + count, [](float c) { return !std::isfinite(c); }) - p);
        throw MeshError(QStringLiteral("Broken STL: triangle %1 has a coordinate that is not a "
                                       "finite number.")
                            .arg(bad / 9 + 1));
    }
    m_min = {low[0], low[1], low[2]};
    m_max = {high[0], high[1], high[2]};
}

StlMesh StlMesh::fromData(QByteArrayView data)
{
    if (data.size() >= binaryHeaderSize) {
        const quint32 count = qFromLittleEndian<quint32>(data.data() + 80);
        if (data.size() == binaryHeaderSize + recordSize * qint64(count))
            return StlMesh(binary(data, count));
    }
    return StlMesh(ascii(data));
}

std::vector<float> StlMesh::binary(QByteArrayView data, quint32 count)
{
    // Huge pages are asked for before the list is first written, which is when pages are mapped.
    std::vector<float> positions;
    positions.reserve(size_t(count) * 9);
    LargeBuffer::adviseHugePages(positions.data(), positions.capacity() * sizeof(float));
    positions.resize(size_t(count) * 9);
    const char *record = data.data() + binaryHeaderSize + 12;
    float *out = positions.data();
    for (quint32 i = 0; i < count; ++i) {
        std::memcpy(out, record, 36);
        out += 9;
        record += recordSize;
    }
    return positions;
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
    QByteArray out(binaryHeaderSize + recordSize * count, Qt::Uninitialized);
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
