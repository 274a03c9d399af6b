#pragma once

#include "WexaCore/Meshes/RGB.h"
#include "WexaCore/Meshes/XmlScanner.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The one streaming pass over a 3MF model part behind ThreeMFRead. It scans the XML itself
// (XmlScanner), because a general parser that builds UTF-16 text for every attribute is several
// times slower than inflating the part, and builds meshes of millions of triangles are the common
// case. It ignores namespaces: "m:colorgroup" and "colorgroup" are the same element. The part
// comes in pieces, so its text is never held whole. A fresh reader is made for every model; it
// keeps no shared state.
class ModelReader : private XmlScanner<ModelReader>
{
public:
    // Where a mesh's vertices start (counted in vertices) and where its triangles' corners do.
    struct MeshStart
    {
        size_t vertex = 0;
        size_t corner = 0;
    };

    struct Parsed
    {
        std::vector<float> vertices; // x, y, z of every vertex element in document order
        // x, y, z of every corner of every triangle in document order, as StlMesh holds them.
        // A corner is filled as its triangle is read when its vertex is already there, which is
        // the order writers use; the others wait until the whole part is read, since an index
        // counts over every vertex of the triangle's mesh, also those that come later.
        std::vector<float> positions;
        // Where each mesh element starts, in document order, after one at 0 for anything before
        // the first mesh. A triangle's indices count within its own mesh.
        std::vector<MeshStart> meshStarts;
        // One per triangle up to the last one read, or empty when no triangle has a colour.
        std::vector<quint16> triangleSlots;
        QList<RGB> palette; // every colour of every group in document order
        qint64 triangleCount = 0;
    };

    // Writes the part's next bytes into `out`, at most `capacity` (never 0) of them, and gives
    // their count; 0 only at the part's end. What it throws passes through parse().
    using Source = std::function<qsizetype(char *out, qsizetype capacity)>;

    // `size` is the length the part claims, to reserve room by; the source may end sooner or
    // later. Throws ThreeMFError (brokenModel) with the first problem found, but only after
    // reading the source to its end, so a source that tests its bytes (a ZIP entry's checksum)
    // names the damage rather than what the damage did to the XML. A triangle's index that names
    // no vertex of its mesh is found last, once the XML has been read whole.
    static Parsed parse(qint64 size, const Source &source);

private:
    friend class XmlScanner<ModelReader>;

    explicit ModelReader(qint64 size);

    // What the scanner calls; see XmlScanner.
    bool readPlain();
    void startElement(std::string_view name);
    void endElement(std::string_view name);

    void vertex();
    void triangle();
    void addTriangle(const qint64 (&indices)[3], quint16 colourSlot);
    void fillLater();
    bool readPlainVertex();
    bool readPlainTriangle();
    quint16 slot(std::optional<std::string_view> p1, std::optional<std::string_view> pid);
    void colour();

    std::optional<float> floatValue(std::optional<std::string_view> value);
    std::optional<qint64> intValue(std::optional<std::string_view> value);

    Parsed m_parsed;
    // The corners left for later: the corner's number and its index as written.
    std::vector<std::pair<qint64, qint64>> m_later;
    std::vector<std::pair<std::string, qint64>> m_groups; // id, palette index of its first colour
    std::optional<std::string> m_openGroup;
    std::string m_idScratch;
    bool m_sawModel = false;
    bool m_coloured = false;
};
