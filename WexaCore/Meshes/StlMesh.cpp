#include "WexaCore/Meshes/StlMesh.h"

#include "WexaCore/Meshes/FloatText.h"
#include "WexaCore/Meshes/LargeBuffer.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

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

// The ASCII form of STL: the slow path, met only for files that did not come from a build. It
// works on the UTF-8 bytes directly, so a large file is never copied into UTF-16 text.

namespace {

const MeshError notAnStl()
{
    return MeshError(QStringLiteral("Not an STL file."));
}

// Decodes one UTF-8 sequence at `p` (strictly: no overlong forms, surrogates or values past
// U+10FFFF). Returns its length, or 0 when the bytes are not valid UTF-8.
int decodeUtf8(const unsigned char *p, const unsigned char *end, char32_t *codePoint)
{
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    int length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

bool isValidUtf8(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        // Eight ASCII bytes at a time: the common case of an STL.
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        char32_t codePoint;
        const int length = decodeUtf8(p, end, &codePoint);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

// Whether the text, with white space and line breaks trimmed from its start, begins with "solid".
bool startsWithSolid(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        char32_t codePoint;
        const int length = decodeUtf8(p, end, &codePoint);
        if (!QChar::isSpace(codePoint))
            break;
        p += length;
    }
    return end - p >= 5 && std::memcmp(p, "solid", 5) == 0;
}

// The length of the line break at `p`, or 0: LF, VT, FF, CR, CR LF, NEL, LS and PS.
int lineBreakAt(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = *p;
    if (c == '\r' && end - p >= 2 && p[1] == '\n')
        return 2;
    if (c == '\n' || c == '\v' || c == '\f' || c == '\r')
        return 1;
    if (c == 0xC2 && end - p >= 2 && p[1] == 0x85)
        return 2;
    if (c == 0xE2 && end - p >= 3 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9))
        return 3;
    return 0;
}

// The line's first word, after the spaces that indent it.
std::string_view firstWord(const char *begin, const char *end)
{
    while (begin < end && *begin == ' ')
        ++begin;
    const char *wordEnd = begin;
    while (wordEnd < end && *wordEnd != ' ')
        ++wordEnd;
    return {begin, size_t(wordEnd - begin)};
}

MeshError facetNotClosed(qint64 line)
{
    return MeshError(
        QStringLiteral("Broken STL: the facet that starts on line %1 has no endfacet.").arg(line));
}

// Reads one line; returns false when it is a vertex line with a word that is not a coordinate.
bool readLine(const char *begin, const char *end, std::vector<float> &positions)
{
    const char *words[4][2];
    int count = 0;
    const char *p = begin;
    while (p < end) {
        while (p < end && *p == ' ')
            ++p;
        if (p == end)
            break;
        const char *wordStart = p;
        while (p < end && *p != ' ')
            ++p;
        if (count == 0 && (p - wordStart != 6 || std::memcmp(wordStart, "vertex", 6) != 0))
            return true;
        if (count == 4)
            return true; // more than four words: not a vertex line
        words[count][0] = wordStart;
        words[count][1] = p;
        ++count;
    }
    if (count != 4)
        return true;
    float xyz[3];
    for (int i = 0; i < 3; ++i) {
        if (!FloatText::readFloat(words[i + 1][0], words[i + 1][1], &xyz[i], true))
            return false;
    }
    positions.insert(positions.end(), xyz, xyz + 3);
    return true;
}

} // namespace

std::vector<float> StlMesh::ascii(QByteArrayView data)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(data.data());
    const auto *end = begin + data.size();
    if (!isValidUtf8(begin, end) || !startsWithSolid(begin, end))
        throw notAnStl();

    std::vector<float> positions;
    positions.reserve(size_t(data.size() / 20));
    const unsigned char *line = begin;
    const unsigned char *p = begin;
    qint64 lineNumber = 1;
    // The line of the facet being read, 0 between facets. A file cut off inside a facet would
    // otherwise read as whole when its last vertices are there.
    qint64 openFacet = 0;
    while (true) {
        const int breakLength = p < end ? lineBreakAt(p, end) : 1;
        if (breakLength == 0) {
            ++p;
            continue;
        }
        const auto *lineBegin = reinterpret_cast<const char *>(line);
        const auto *lineEnd = reinterpret_cast<const char *>(p);
        const std::string_view word = firstWord(lineBegin, lineEnd);
        if (word == "facet" || word == "endsolid") {
            if (openFacet != 0)
                throw facetNotClosed(openFacet);
            if (word == "facet")
                openFacet = lineNumber;
        } else if (word == "endfacet") {
            openFacet = 0;
        } else if (!readLine(lineBegin, lineEnd, positions)) {
            throw MeshError(QStringLiteral("Bad vertex: %1.")
                                .arg(QString::fromUtf8(lineBegin, lineEnd - lineBegin)));
        }
        if (p >= end)
            break;
        p += breakLength;
        line = p;
        ++lineNumber;
    }
    if (openFacet != 0)
        throw facetNotClosed(openFacet);
    if (positions.size() % 9 != 0)
        throw MeshError(QStringLiteral("Broken STL: vertex count is not a multiple of 3."));
    return positions;
}
