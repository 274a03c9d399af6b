#include "WexaCore/Meshes/MeshColours.h"

#include "WexaCore/Meshes/StlMesh.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr char magic[4] = {'W', 'X', 'C', '1'};
constexpr qint64 colourHeaderSize = 10;

QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace

MeshColours::MeshColours(qint64 triangleCount, QList<RGB> palette, std::vector<quint16> script)
    : m_triangleCount(triangleCount)
    , m_palette(std::move(palette))
    , m_script(std::move(script))
{
    if (triangleCount < 1 || triangleCount > maxTriangles)
        throw ColourError::tooManyTriangles(std::max<qint64>(triangleCount, 1));
    if (m_palette.size() > maxColours)
        throw ColourError::tooManyColours(m_palette.size());
    if (qint64(m_script.size()) != triangleCount) {
        throw ColourError::brokenFile(number(qint64(m_script.size()))
            + QStringLiteral(" colour slots for ") + number(triangleCount)
            + QStringLiteral(" triangles."));
    }
    const auto paletteSize = quint16(m_palette.size());
    for (const quint16 slot : m_script) {
        if (slot != none && slot >= paletteSize)
            throw ColourError::slotPastPalette(slot);
    }
    m_paint.assign(size_t(triangleCount), none);
}

quint16 MeshColours::shown(qint64 triangle) const
{
    if (triangle < 0 || triangle >= m_triangleCount)
        return none;
    const quint16 painted = m_paint[size_t(triangle)];
    return painted != none ? painted : m_script[size_t(triangle)];
}

std::optional<RGB> MeshColours::colourAt(qint64 triangle) const
{
    return colourOfSlot(shown(triangle));
}

std::optional<RGB> MeshColours::colourOfSlot(quint16 slot) const
{
    if (slot == none || slot >= m_palette.size())
        return std::nullopt;
    return m_palette[slot];
}

bool MeshColours::hasPaint() const
{
    return std::any_of(m_paint.begin(), m_paint.end(), [](quint16 slot) { return slot != none; });
}

quint16 MeshColours::add(RGB colour)
{
    const qsizetype found = m_palette.indexOf(colour);
    if (found >= 0)
        return quint16(found);
    if (m_palette.size() >= maxColours)
        throw ColourError::tooManyColours(m_palette.size() + 1);
    m_palette.append(colour);
    return quint16(m_palette.size() - 1);
}

qint64 MeshColours::paint(const std::vector<qint64> &triangles, quint16 slot)
{
    if (slot == none || slot >= m_palette.size())
        return 0;
    qint64 changed = 0;
    for (const qint64 triangle : triangles) {
        if (triangle < 0 || triangle >= m_triangleCount)
            continue;
        quint16 &painted = m_paint[size_t(triangle)];
        if (painted != slot) {
            painted = slot;
            ++changed;
        }
    }
    return changed;
}

qint64 MeshColours::fillAll(quint16 slot)
{
    if (slot == none || slot >= m_palette.size())
        return 0;
    qint64 changed = 0;
    for (quint16 &painted : m_paint) {
        changed += painted != slot;
        painted = slot;
    }
    return changed;
}

void MeshColours::erase()
{
    std::fill(m_paint.begin(), m_paint.end(), none);
}

qint64 MeshColours::takePaint(const MeshColours &other)
{
    if (other.m_triangleCount != m_triangleCount) {
        throw ColourError::brokenFile(QStringLiteral("the paint has ")
            + number(other.m_triangleCount) + QStringLiteral(" triangles and this mesh has ")
            + number(m_triangleCount) + QStringLiteral("."));
    }
    // Worked on a copy so that a full palette half-way leaves this paint as it was.
    MeshColours result = *this;
    qint64 total = 0;
    for (qint64 i = 0; i < m_triangleCount; ++i) {
        const quint16 theirs = other.m_paint[size_t(i)];
        if (theirs == none || theirs >= other.m_palette.size())
            continue;
        const quint16 slot = result.add(other.m_palette[theirs]);
        quint16 &painted = result.m_paint[size_t(i)];
        if (painted != slot) {
            painted = slot;
            ++total;
        }
    }
    *this = std::move(result);
    return total;
}

QList<RGB> MeshColours::used() const
{
    // A palette holds at most 64 colours, so a flag per possible slot is the set.
    bool seen[maxColours] = {};
    const auto paletteSize = quint16(m_palette.size());
    for (qint64 i = 0; i < m_triangleCount; ++i) {
        const quint16 slot = shown(i);
        if (slot < paletteSize)
            seen[slot] = true;
    }
    QList<RGB> colours;
    for (quint16 slot = 0; slot < paletteSize; ++slot) {
        if (seen[slot])
            colours.append(m_palette[slot]);
    }
    return colours;
}

QByteArray MeshColours::encoded() const
{
    const qint64 size = colourHeaderSize + 3 * m_palette.size() + 4 * m_triangleCount;
    QByteArray bytes(size, Qt::Uninitialized);
    char *out = bytes.data();
    std::memcpy(out, magic, 4);
    qToLittleEndian<quint32>(quint32(m_triangleCount), out + 4);
    qToLittleEndian<quint16>(quint16(m_palette.size()), out + 8);
    out += colourHeaderSize;
    for (const RGB colour : m_palette) {
        *out++ = char(colour.r);
        *out++ = char(colour.g);
        *out++ = char(colour.b);
    }
    qToLittleEndian<quint16>(m_script.data(), qsizetype(m_script.size()), out);
    out += 2 * m_script.size();
    qToLittleEndian<quint16>(m_paint.data(), qsizetype(m_paint.size()), out);
    return bytes;
}

MeshColours MeshColours::decode(QByteArrayView bytes, qint64 expecting)
{
    if (bytes.size() < colourHeaderSize)
        throw ColourError::brokenFile(QStringLiteral("it is shorter than its header."));
    if (std::memcmp(bytes.data(), magic, 4) != 0)
        throw ColourError::brokenFile(QStringLiteral("it is not a Tolvan colour file."));
    const qint64 count = qFromLittleEndian<quint32>(bytes.data() + 4);
    if (count != expecting) {
        throw ColourError::brokenFile(QStringLiteral("it holds ") + number(count)
            + QStringLiteral(" triangles and the mesh has ") + number(expecting)
            + QStringLiteral("."));
    }
    const qint64 paletteSize = qFromLittleEndian<quint16>(bytes.data() + 8);
    if (paletteSize > maxColours)
        throw ColourError::tooManyColours(paletteSize);
    const qint64 expectedSize = colourHeaderSize + 3 * paletteSize + 4 * count;
    if (bytes.size() != expectedSize) {
        throw ColourError::brokenFile(QStringLiteral("it is ") + number(bytes.size())
            + QStringLiteral(" bytes and ") + number(expectedSize)
            + QStringLiteral(" were expected."));
    }
    const char *in = bytes.data() + colourHeaderSize;
    QList<RGB> palette;
    palette.reserve(paletteSize);
    for (qint64 i = 0; i < paletteSize; ++i, in += 3)
        palette.append(RGB(quint8(in[0]), quint8(in[1]), quint8(in[2])));
    if (count == 0) // nothing to read; the count is refused as construction would refuse it
        throw ColourError::tooManyTriangles(1);
    std::vector<quint16> script(static_cast<size_t>(count));
    qFromLittleEndian<quint16>(in, qsizetype(count), script.data());
    std::vector<quint16> paintSlots(static_cast<size_t>(count));
    qFromLittleEndian<quint16>(in + 2 * count, qsizetype(count), paintSlots.data());
    for (const auto *slots : {&script, &paintSlots}) {
        for (const quint16 slot : *slots) {
            if (slot != none && slot >= paletteSize)
                throw ColourError::slotPastPalette(slot);
        }
    }
    MeshColours colours(expecting, std::move(palette), std::move(script));
    colours.m_paint = std::move(paintSlots);
    return colours;
}

bool MeshColours::sameGeometry(const StlMesh &a, const StlMesh &b, float tolerance)
{
    const std::vector<float> &p = a.positions();
    const std::vector<float> &q = b.positions();
    if (p.size() != q.size())
        return false;
    for (size_t i = 0; i < p.size(); ++i) {
        // A difference that is not a number does not count as differing.
        if (std::fabs(p[i] - q[i]) > tolerance)
            return false;
    }
    return true;
}
