#include "WexaCore/Meshes/ThreeMFText.h"

#include "WexaCore/Support/PerceivedText.h"

#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <exception>
#include <semaphore>

namespace ThreeMFText {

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
    // An empty view may hold no pointer, which memcpy must not be given even for no bytes.
    if (!text.isEmpty())
        std::memcpy(p, text.data(), size_t(text.size()));
    return p + text.size();
}

char *putFixed(char *p, double value)
{
    return std::to_chars(p, p + 64, value, std::chars_format::fixed, 6).ptr;
}

// Shortest text that reads back as the same float, always with a point or an exponent so it reads
// as a decimal number. The plain form's vertices are the mesh's own floats, so none is rounded.
char *putShortest(char *p, double value)
{
    char *end = std::to_chars(p, p + 64, float(value)).ptr;
    if (std::find_if(p, end, [](char c) { return c == '.' || c == 'e'; }) == end)
        end = put(end, ".0");
    return end;
}

// A vertex index or colour slot: never negative, and below 2^31. The triangle lines hold four a
// line and a large mesh millions of lines, so the digits are written two at a time from a table,
// right to left, once their count is known.
char *putIndex(char *p, qint32 value)
{
    static constexpr auto pairs = [] {
        std::array<char, 200> table {};
        for (int i = 0; i < 100; ++i) {
            table[size_t(2 * i)] = char('0' + i / 10);
            table[size_t(2 * i + 1)] = char('0' + i % 10);
        }
        return table;
    }();
    auto v = quint32(value);
    int digits = 1;
    for (quint32 bound = 10; digits < 10 && v >= bound; bound *= 10)
        ++digits;
    char *end = p + digits;
    char *q = end;
    while (v >= 100) {
        q -= 2;
        std::memcpy(q, &pairs[2 * (v % 100)], 2);
        v /= 100;
    }
    if (v >= 10) {
        q -= 2;
        std::memcpy(q, &pairs[2 * v], 2);
    } else {
        *--q = char('0' + v);
    }
    return end;
}

using NumberWriter = char *(*)(char *, double);

// The texts of the last few values of one axis. Neighbouring vertices often share a coordinate
// (a layer's height, a column of a grid), and copying its text costs far less than formatting
// it again; the same value always has the same text.
class RecentNumbers
{
public:
    char *put(char *p, double value, NumberWriter number)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (const Recent &recent : m_recent) {
            if (recent.length > 0 && recent.bits == bits) {
                std::memcpy(p, recent.text, sizeof recent.text);
                return p + recent.length;
            }
        }
        char *end = number(p, value);
        const auto length = quint8(end - p);
        if (length <= sizeof(Recent::text)) {
            Recent &replaced = m_recent[m_next];
            m_next = (m_next + 1) % m_recent.size();
            replaced.bits = bits;
            replaced.length = length;
            std::memcpy(replaced.text, p, length);
        }
        return end;
    }

private:
    struct Recent
    {
        quint64 bits = 0;
        quint8 length = 0; // 0 for none yet
        char text[24];
    };
    std::array<Recent, 4> m_recent {};
    size_t m_next = 0;
};

void appendVertices(QByteArray &out, const std::vector<ThreeMF::Vertex> &verts, size_t first,
    size_t last, QByteArrayView indent, NumberWriter number)
{
    Cursor cursor(out);
    RecentNumbers recent[3];
    for (size_t i = first; i < last; ++i) {
        const ThreeMF::Vertex &v = verts[i];
        char *p = put(cursor.line(lineRoom), indent);
        p = recent[0].put(put(p, "<vertex x=\""), v[0], number);
        p = recent[1].put(put(p, "\" y=\""), v[1], number);
        p = recent[2].put(put(p, "\" z=\""), v[2], number);
        cursor.done(put(p, "\"/>\n"));
    }
}

void appendTriangles(QByteArray &out, const std::vector<qint32> &tris,
    const std::vector<qint32> *slots, size_t first, size_t last, QByteArrayView indent)
{
    const bool coloured = slots && !slots->empty();
    Cursor cursor(out);
    for (size_t t = first; t < last; ++t) {
        const qint32 a = tris[3 * t];
        const qint32 b = tris[3 * t + 1];
        const qint32 c = tris[3 * t + 2];
        if (a == b || b == c || c == a)
            continue;
        char *p = put(cursor.line(lineRoom), indent);
        p = putIndex(put(p, "<triangle v1=\""), a);
        p = putIndex(put(p, "\" v2=\""), b);
        p = putIndex(put(p, "\" v3=\""), c);
        const qint32 slot = coloured ? (*slots)[t] : -1;
        if (slot >= 0)
            p = putIndex(put(p, "\" pid=\"1\" p1=\""), slot);
        cursor.done(put(p, "\"/>\n"));
    }
}

// The pool the pieces of the text are formatted on. It is not the application's: the writer that
// waits for the pieces runs on that pool, and a pool task that waits for tasks of its own pool
// could wait for ever once every thread of it waits. The tasks here wait for nothing.
QThreadPool &formatPool()
{
    static QThreadPool pool;
    return pool;
}

// Hands `sink` the text of `count` lines that `format(text, first, last)` writes, in pieces of
// `linesPerPiece` lines formatted on the format pool. A few pieces a thread are formatted ahead of
// the one being written, each into a buffer that a later piece reuses once this one is out, so
// the text of a large mesh stays in a few buffers that are warm in the caches and never touches
// fresh memory. The bytes are the same for any piece size. The caller waits: writers run off the
// main thread.
template <typename Format>
void writeLines(const Sink &sink, size_t count, qsizetype linesPerPiece, const Format &format)
{
    const size_t perPiece = size_t(std::max<qsizetype>(linesPerPiece, 1));
    const size_t pieces = (count + perPiece - 1) / perPiece;
    if (pieces == 0)
        return;
    const auto formatPiece = [&](QByteArray &text, size_t piece) {
        const size_t first = piece * perPiece;
        const size_t last = std::min(first + perPiece, count);
        text.resize(0);
        // About 60 characters a line, reserved so a piece grows in one block.
        text.reserve(qsizetype(last - first) * 64);
        format(text, first, last);
    };
    if (pieces == 1) {
        QByteArray text;
        formatPiece(text, 0);
        sink(text);
        return;
    }
    const size_t ahead = std::min(pieces, size_t(std::max(formatPool().maxThreadCount(), 1)) * 2);
    // A buffer and the formatting of its piece: pending while a task of the format pool writes
    // it, `done` released once it has.
    struct Slot
    {
        QByteArray text;
        std::binary_semaphore done {0};
        std::exception_ptr failure;
        bool pending = false;
    };
    // Waits for the pieces still being formatted when the sink throws, as they use the buffers.
    struct Slots
    {
        std::vector<Slot> all;
        ~Slots()
        {
            for (Slot &slot : all) {
                if (slot.pending)
                    slot.done.acquire();
            }
        }
    } buffers {std::vector<Slot>(ahead)};
    const auto start = [&](size_t piece) {
        Slot &slot = buffers.all[piece % ahead];
        slot.pending = true;
        formatPool().start([&formatPiece, &slot, piece] {
            try {
                formatPiece(slot.text, piece);
            } catch (...) {
                slot.failure = std::current_exception();
            }
            slot.done.release();
        });
    };
    for (size_t piece = 0; piece < ahead; ++piece)
        start(piece);
    for (size_t piece = 0; piece < pieces; ++piece) {
        Slot &slot = buffers.all[piece % ahead];
        slot.done.acquire();
        slot.pending = false;
        if (slot.failure)
            std::rethrow_exception(slot.failure);
        sink(slot.text);
        if (piece + ahead < pieces)
            start(piece + ahead);
    }
}

void writeVertexLines(const Sink &sink, const std::vector<ThreeMF::Vertex> &verts,
    QByteArrayView indent, NumberWriter number, qsizetype linesPerPiece)
{
    writeLines(sink, verts.size(), linesPerPiece, [&](QByteArray &text, size_t first, size_t last) {
        appendVertices(text, verts, first, last, indent, number);
    });
}

void writeTriangleLines(const Sink &sink, const std::vector<qint32> &tris,
    const std::vector<qint32> *slots, QByteArrayView indent, qsizetype linesPerPiece)
{
    writeLines(
        sink, tris.size() / 3, linesPerPiece, [&](QByteArray &text, size_t first, size_t last) {
            appendTriangles(text, tris, slots, first, last, indent);
        });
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

QByteArray meshXML(const std::vector<ThreeMF::Vertex> &verts, const std::vector<qint32> &tris,
    const std::vector<qint32> *slots)
{
    QByteArray text;
    writeMesh([&text](QByteArrayView piece) { text += piece; }, verts, tris, slots);
    return text;
}

bool showsNoColour(const std::vector<qint32> &slots)
{
    return std::find(slots.begin(), slots.end(), -1) != slots.end();
}

QByteArray defaultProperty(const std::vector<qint32> &slots, const QByteArray &partMaterial)
{
    if (slots.empty())
        return {};
    if (showsNoColour(slots))
        return " pid=\"" + partMaterial + "\" pindex=\"0\"";
    return " pid=\"1\" pindex=\"" + QByteArray::number(slots.front()) + '"';
}

QByteArray partMaterialXML(const QByteArray &id)
{
    return "  <basematerials id=\"" + id
        + "\">\n   <base name=\"Part\" displaycolor=\"#8E8E93\"/>\n  </basematerials>\n";
}

void writeMesh(const Sink &sink, const std::vector<ThreeMF::Vertex> &verts,
    const std::vector<qint32> &tris, const std::vector<qint32> *slots, qsizetype linesPerPiece)
{
    sink("   <mesh>\n    <vertices>\n");
    writeVertexLines(sink, verts, "     ", putFixed, linesPerPiece);
    sink("    </vertices>\n    <triangles>\n");
    writeTriangleLines(sink, tris, slots, "     ", linesPerPiece);
    sink("    </triangles>\n   </mesh>");
}

void writePlainMesh(const Sink &sink, const ThreeMF::Indexed &mesh,
    const std::vector<qint32> *slots, qsizetype linesPerPiece)
{
    writeVertexLines(sink, mesh.verts, {}, putShortest, linesPerPiece);
    sink("</vertices><triangles>\n");
    writeTriangleLines(sink, mesh.tris, slots, {}, linesPerPiece);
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

} // namespace ThreeMFText
