// The ASCII form of STL: the slow path, met only for files that did not come from a build. It
// works on the UTF-8 bytes directly, so a large file is never copied into UTF-16 text.

#include "WexaCore/Meshes/StlMesh.h"

#include "WexaCore/Meshes/FloatText.h"

#include <QChar>
#include <QString>

#include <cstring>
#include <string_view>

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
