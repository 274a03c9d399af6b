#include "ThreeMFParts.h"

#include "WexaCore/Support/PerceivedText.h"

#include <QUuid>

#include <charconv>

namespace ThreeMF {

namespace {

void appendFixed(QByteArray &out, float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, double(value),
                                      std::chars_format::fixed, 6);
    out.append(buffer, result.ptr - buffer);
}

// Shortest round-trip text, always with a point or an exponent so it reads as a decimal number.
void appendShortest(QByteArray &out, float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
    if (std::find_if(buffer, result.ptr, [](char c) { return c == '.' || c == 'e'; }) == result.ptr)
        out.append(".0", 2);
}

void appendInteger(QByteArray &out, qint64 value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

using NumberWriter = void (*)(QByteArray &, float);

void appendVertices(QByteArray &out, const std::vector<Point> &verts, QByteArrayView indent,
                    NumberWriter number)
{
    for (const Point &v : verts) {
        out.append(indent);
        out.append("<vertex x=\"", 11);
        number(out, v[0]);
        out.append("\" y=\"", 5);
        number(out, v[1]);
        out.append("\" z=\"", 5);
        number(out, v[2]);
        out.append("\"/>\n", 4);
    }
}

void appendTriangles(QByteArray &out, const std::vector<qint32> &tris,
                     const std::vector<qint32> *slots, QByteArrayView indent)
{
    const bool coloured = slots && !slots->empty();
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        out.append(indent);
        out.append("<triangle v1=\"", 14);
        appendInteger(out, tris[t]);
        out.append("\" v2=\"", 6);
        appendInteger(out, tris[t + 1]);
        out.append("\" v3=\"", 6);
        appendInteger(out, tris[t + 2]);
        const qint32 slot = coloured ? (*slots)[t / 3] : -1;
        if (slot >= 0) {
            out.append("\" pid=\"1\" p1=\"", 14);
            appendInteger(out, slot);
        }
        out.append("\"/>\n", 4);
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
    appendVertices(out, verts, "     ", appendFixed);
    out.append("    </vertices>\n    <triangles>\n");
    appendTriangles(out, tris, slots, "     ");
    out.append("    </triangles>\n   </mesh>");
}

void appendPlainMesh(QByteArray &out, const Indexed &mesh, const std::vector<qint32> *slots)
{
    out.reserve(out.size() + qsizetype(mesh.verts.size()) * 50
                + qsizetype(mesh.tris.size() / 3) * 56 + 128);
    appendVertices(out, mesh.verts, {}, appendShortest);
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
