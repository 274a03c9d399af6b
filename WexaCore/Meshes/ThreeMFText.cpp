#include "ThreeMFParts.h"

#include "WexaCore/Support/PerceivedText.h"

#include <QUuid>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace ThreeMF {

namespace {

// Writes straight into the text's bytes, growing them a line at a time, because the mesh text
// of a large build is tens of millions of small pieces.
class Cursor
{
public:
    explicit Cursor(QByteArray &out)
        : m_out(out)
        , m_used(out.size())
    { }
    ~Cursor() { m_out.resize(m_used); }

    // Room for one line of at most `bytes`.
    char *line(qsizetype bytes)
    {
        if (m_used + bytes > m_out.size())
            m_out.resize(std::max(m_used + bytes, m_out.size() + m_out.size() / 2));
        return m_out.data() + m_used;
    }
    void done(char *end) { m_used = end - m_out.data(); }

private:
    QByteArray &m_out;
    qsizetype m_used;
};

// Room for a line: its fixed text, three numbers of at most 64 characters and the indent.
constexpr qsizetype lineRoom = 64 * 3 + 96;

template <size_t N> char *put(char *p, const char (&text)[N])
{
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

char *put(char *p, QByteArrayView text)
{
    std::memcpy(p, text.data(), size_t(text.size()));
    return p + text.size();
}

char *putFixed(char *p, float value)
{
    return std::to_chars(p, p + 64, double(value), std::chars_format::fixed, 6).ptr;
}

// Shortest round-trip text, always with a point or an exponent so it reads as a decimal number.
char *putShortest(char *p, float value)
{
    char *end = std::to_chars(p, p + 64, value).ptr;
    if (std::find_if(p, end, [](char c) { return c == '.' || c == 'e'; }) == end)
        end = put(end, ".0");
    return end;
}

char *putInteger(char *p, qint64 value)
{
    return std::to_chars(p, p + 24, value).ptr;
}

using NumberWriter = char *(*)(char *, float);

void appendVertices(
    QByteArray &out, const std::vector<Point> &verts, QByteArrayView indent, NumberWriter number)
{
    Cursor cursor(out);
    for (const Point &v : verts) {
        char *p = put(cursor.line(lineRoom), indent);
        p = number(put(p, "<vertex x=\""), v[0]);
        p = number(put(p, "\" y=\""), v[1]);
        p = number(put(p, "\" z=\""), v[2]);
        cursor.done(put(p, "\"/>\n"));
    }
}

void appendTriangles(QByteArray &out, const std::vector<qint32> &tris,
    const std::vector<qint32> *slots, QByteArrayView indent)
{
    const bool coloured = slots && !slots->empty();
    Cursor cursor(out);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        char *p = put(cursor.line(lineRoom), indent);
        p = putInteger(put(p, "<triangle v1=\""), tris[t]);
        p = putInteger(put(p, "\" v2=\""), tris[t + 1]);
        p = putInteger(put(p, "\" v3=\""), tris[t + 2]);
        const qint32 slot = coloured ? (*slots)[t / 3] : -1;
        if (slot >= 0)
            p = putInteger(put(p, "\" pid=\"1\" p1=\""), slot);
        cursor.done(put(p, "\"/>\n"));
    }
}

} // namespace

QString escaped(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    result.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    result.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    result.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return result;
}

QString plateName(const QString &name)
{
    QString result = name;
    for (QChar c : QStringView(u"<>:/\\|?*\""))
        result.replace(c, QLatin1Char('-'));
    result = result.trimmed();
    if (result.isEmpty())
        return QStringLiteral("Part");
    return PerceivedText::left(result, 60);
}

QByteArray colourGroupXML(const QList<RGB> &palette)
{
    QByteArray out("  <m:colorgroup id=\"1\">\n");
    for (const RGB &colour : palette)
        out += "   <m:color color=\"" + colour.hex().toLatin1() + "\"/>\n";
    out += "  </m:colorgroup>\n";
    return out;
}

QByteArray meshXML(const std::vector<Point> &verts, const std::vector<qint32> &tris,
    const std::vector<qint32> *slots)
{
    QByteArray out;
    Parts::appendMesh(out, verts, tris, slots);
    return out;
}

namespace Parts {

void appendMesh(QByteArray &out, const std::vector<Point> &verts, const std::vector<qint32> &tris,
    const std::vector<qint32> *slots)
{
    // About 60 characters a vertex and 40 a triangle, reserved so the text grows in one piece.
    out.reserve(out.size() + qsizetype(verts.size()) * 62 + qsizetype(tris.size() / 3) * 64 + 128);
    out.append("   <mesh>\n    <vertices>\n");
    appendVertices(out, verts, "     ", putFixed);
    out.append("    </vertices>\n    <triangles>\n");
    appendTriangles(out, tris, slots, "     ");
    out.append("    </triangles>\n   </mesh>");
}

void appendPlainMesh(QByteArray &out, const Indexed &mesh, const std::vector<qint32> *slots)
{
    out.reserve(out.size() + qsizetype(mesh.verts.size()) * 50
        + qsizetype(mesh.tris.size() / 3) * 56 + 128);
    appendVertices(out, mesh.verts, {}, putShortest);
    out.append("</vertices><triangles>\n");
    appendTriangles(out, mesh.tris, slots, {});
}

QByteArray contentTypes()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"model\" "
        "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/></Types>");
}

QByteArray relationships()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
        "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>"
        "</Relationships>");
}

QByteArray sliceInfo(const QString &version)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n  <header>\n"
           "    <header_item key=\"X-BBL-Client-Type\" value=\"slicer\"/>\n"
           "    <header_item key=\"X-BBL-Client-Version\" value=\""
        + escaped(version).toUtf8() + "\"/>\n  </header>\n</config>\n";
}

QByteArray uuid()
{
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toLower();
}

} // namespace Parts

} // namespace ThreeMF
