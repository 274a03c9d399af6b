#pragma once

#include "WexaCore/Meshes/RGB.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The one streaming pass over a 3MF model part behind ThreeMFRead. It scans the XML itself,
// because a general parser that builds UTF-16 text for every attribute is several times slower
// than inflating the part, and builds meshes of millions of triangles are the common case. It
// checks that the document is well formed (tags nested and closed, attributes quoted), refuses a
// document type declaration, and ignores namespaces: "m:colorgroup" and "colorgroup" are the
// same element. A fresh reader is made for every model; it keeps no shared state.
class ModelReader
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
        // v1, v2, v3 of every triangle in document order. An index that does not fit 32 bits
        // (so cannot be a vertex of a part the ZIP limits allow) is `wideIndex` here and its
        // value is kept in `wideIndices` with its position in this list, to be named when refused.
        std::vector<quint32> corners;
        std::vector<std::pair<qint64, qint64>> wideIndices;
        // Where each mesh element starts, in document order, after one at 0 for anything before
        // the first mesh. A triangle's indices count within its own mesh.
        std::vector<MeshStart> meshStarts;
        // One per triangle up to the last one read, or empty when no triangle has a colour.
        std::vector<quint16> triangleSlots;
        QList<RGB> palette; // every colour of every group in document order
        qint64 triangleCount = 0;
    };

    static constexpr quint32 wideIndex = 0xFFFFFFFF;

    // Throws ThreeMFError (brokenModel) with the first problem found.
    static Parsed parse(QByteArrayView xml);

private:
    explicit ModelReader(QByteArrayView xml);

    struct Attribute
    {
        std::string_view name;
        std::string_view value;
    };

    void run();
    void startElement(std::string_view name);
    void endElement(std::string_view name);
    void vertex();
    void triangle();
    void addTriangle(const qint64 (&indices)[3], quint16 colourSlot);
    bool readPlainVertex();
    bool readPlainTriangle();
    quint16 slot(std::optional<std::string_view> p1, std::optional<std::string_view> pid);
    void colour();

    // The scanner's steps; each returns false after recording a failure.
    bool skipPast(std::string_view terminator, const char *what);
    bool readStartTag();
    bool readEndTag();
    bool readMarkup();

    std::optional<std::string_view> attribute(std::string_view name);
    // The value with its entity references replaced (in `scratch` when there are any); nothing
    // after recording a failure for an unknown reference.
    std::optional<std::string_view> decoded(std::string_view value, std::string &scratch);
    std::optional<float> floatValue(std::optional<std::string_view> value);
    std::optional<qint64> intValue(std::optional<std::string_view> value);
    void fail(const QString &reason);
    void failXml(const QString &what);

    const char *m_begin;
    const char *m_end;
    const char *m_p;
    Parsed m_parsed;
    std::vector<std::pair<std::string, qint64>> m_groups; // id, palette index of its first colour
    std::optional<std::string> m_openGroup;
    std::vector<std::string_view> m_open; // names of the elements not yet closed
    std::vector<Attribute> m_attributes; // of the start tag being handled
    std::string m_scratch; // attribute values with their entity references replaced
    std::string m_idScratch;
    std::optional<QString> m_failure;
    bool m_sawModel = false;
    bool m_coloured = false;
};
