#pragma once

#include "WexaCore/Meshes/ColourError.h"
#include "WexaCore/Meshes/RGB.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>
#include <vector>

class StlMesh;

// The colours of a build's triangles: per triangle a script slot (the colour the script gave it)
// and a paint slot (hand paint on top), both indices into one small palette. A plain value: every
// operation works on its own copy, so copies may be used on any thread.
class MeshColours
{
public:
    static constexpr quint16 none = 0xFFFF;
    static constexpr qint64 maxTriangles = 4'000'000;
    static constexpr qsizetype maxColours = 64;

    // Throws ColourError for a count outside 1 to maxTriangles, a palette over maxColours, a
    // script list of another length or a script slot past the palette. Paint starts empty.
    MeshColours(qint64 triangleCount, QList<RGB> palette, std::vector<quint16> script);

    qint64 triangleCount() const { return m_triangleCount; }
    const QList<RGB> &palette() const { return m_palette; }
    const std::vector<quint16> &script() const { return m_script; }
    const std::vector<quint16> &paint() const { return m_paint; }

    // The paint slot of a triangle, else its script slot; `none` for an index out of range.
    quint16 shown(qint64 triangle) const;
    std::optional<RGB> colourAt(qint64 triangle) const;
    std::optional<RGB> colourOfSlot(quint16 slot) const;
    bool hasPaint() const;

    // The slot of the colour, appended when new; throws ColourError when the palette is full.
    quint16 add(RGB colour);
    // Paint the triangles (indices out of range skipped) with a slot; returns how many changed.
    // A slot that is `none` or past the palette changes nothing and returns 0.
    qint64 paint(const std::vector<qint64> &triangles, quint16 slot);
    qint64 fillAll(quint16 slot);
    void erase();
    // Copies the hand paint of a build of the same shape, adding its colours to this palette.
    // Throws ColourError for another triangle count or a full palette; then nothing changes.
    qint64 takePaint(const MeshColours &other);
    // The colours shown on some triangle, in slot order.
    QList<RGB> used() const;

    // The colour file: "WXC1", count, palette size, palette, script slots, paint slots.
    QByteArray encoded() const;
    // Throws ColourError when the bytes are not a colour file for `expecting` triangles.
    static MeshColours decode(QByteArrayView bytes, qint64 expecting);

    // Whether two meshes have the same corners within the tolerance, index by index.
    static bool sameGeometry(const StlMesh &a, const StlMesh &b, float tolerance);

    friend bool operator==(const MeshColours &a, const MeshColours &b)
    {
        return a.m_triangleCount == b.m_triangleCount && a.m_palette == b.m_palette
            && a.m_script == b.m_script && a.m_paint == b.m_paint;
    }

private:
    qint64 m_triangleCount = 0;
    QList<RGB> m_palette;
    std::vector<quint16> m_script;
    std::vector<quint16> m_paint;
};
