#include "WexaCore/Meshes/ModelReader.h"

#include "WexaCore/Meshes/FloatText.h"
#include "WexaCore/Meshes/LargeBuffer.h"
#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/ThreeMFError.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 largestSlot = 65'534;
constexpr RGB white(255, 255, 255);

// The name without its namespace prefix: the last non-empty piece between colons.
std::string_view localName(std::string_view name)
{
    while (!name.empty() && name.back() == ':')
        name.remove_suffix(1);
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The bytes up to the next double quote from `p`, or nothing when there is none before `end`.
const char *quoteAfter(const char *p, const char *end)
{
    while (p < end && *p != '"')
        ++p;
    return p < end ? p : nullptr;
}

// Whether `text` stands at `p` (with `p` before `end`); moves `p` past it when it does.
template <size_t N> bool skipText(const char *&p, const char *end, const char (&text)[N])
{
    if (size_t(end - p) < N - 1 || std::memcmp(p, text, N - 1) != 0)
        return false;
    p += N - 1;
    return true;
}

// Spaces, then the end of an empty element.
bool skipEmptyEnd(const char *&p, const char *end)
{
    while (p < end && XmlScanner<ModelReader>::isSpace(*p))
        ++p;
    return skipText(p, end, "/>");
}

// A short run of decimal digits then a double quote: a vertex index that fits 32 bits.
bool readIndex(const char *&p, const char *end, qint64 &out)
{
    if (const std::optional<FloatText::QuotedIndex> quick = FloatText::readQuotedIndex(p, end)) {
        out = quick->value;
        p = quick->quote + 1;
        return true;
    }
    constexpr int mostDigits = 9;
    qint64 value = 0;
    const char *begin = p;
    // One digit past the most is read, so that a longer run is refused below.
    const char *const limit = end - p > mostDigits ? p + mostDigits + 1 : end;
    for (; p < limit; ++p) {
        const unsigned digit = unsigned(*p) - unsigned('0');
        if (digit > 9)
            break;
        value = value * 10 + digit;
    }
    if (p == begin || p - begin > mostDigits || p == end || *p != '"')
        return false;
    ++p;
    out = value;
    return true;
}

} // namespace

ModelReader::ModelReader(qint64 size)
{
    // Room for as many vertices and triangles as the part could hold at their shortest element
    // forms. Reserving only claims address space: pages are used as the lists fill, so this
    // costs no memory and spares the copies of growing.
    const auto bytes = size_t(std::max<qint64>(size, 0));
    const size_t shortestVertex = 30; // <vertex x="0" y="0" z="0"/>
    const size_t shortestTriangle = 33; // <triangle v1="0" v2="0" v3="0"/>
    m_parsed.vertices.reserve(bytes / shortestVertex * 3);
    m_parsed.positions.reserve(
        std::min(bytes / shortestTriangle, size_t(MeshColours::maxTriangles) + 1) * 9);
    LargeBuffer::adviseHugePages(
        m_parsed.vertices.data(), m_parsed.vertices.capacity() * sizeof(float));
    LargeBuffer::adviseHugePages(
        m_parsed.positions.data(), m_parsed.positions.capacity() * sizeof(float));
    m_parsed.meshStarts.push_back({});
}

ModelReader::Parsed ModelReader::parse(qint64 size, const Source &source)
{
    ModelReader reader(size);
    // A piece small enough to stay in the processor's cache between being written and read, and
    // no larger than the part says it is: a small part's piece is not cleared at 256 KiB. The
    // size only sizes the piece; a part longer than it says is read on in pieces.
    std::vector<char> piece(size_t(std::clamp<qint64>(size + 1, 4096, 256 * 1024)));
    size_t carried = 0; // the start of an element the last piece cut off
    bool ended = false;
    while (!ended && !reader.m_failure) {
        // At least as much is read as is carried, so an element longer than a piece (a long
        // comment) costs reading it a few times over, never once for every piece.
        if (carried > piece.size() / 2)
            piece.resize(piece.size() * 2);
        const qsizetype got = source(piece.data() + carried, qsizetype(piece.size() - carried));
        ended = got == 0;
        reader.scan(piece.data(), piece.data() + carried + size_t(got), ended);
        const auto used = size_t(reader.m_p - reader.m_begin);
        carried = size_t(reader.m_end - reader.m_p);
        std::memmove(piece.data(), reader.m_p, carried);
        reader.m_base += qint64(used);
    }
    while (!ended)
        ended = source(piece.data(), qsizetype(piece.size())) == 0;
    if (reader.m_failure)
        throw ThreeMFError::brokenModel(*reader.m_failure);
    if (!reader.m_sawModel)
        throw ThreeMFError::brokenModel(QStringLiteral("it holds no 3MF model."));
    reader.fillLater();
    return std::move(reader.m_parsed);
}

// Listed in order, so the first index refused is the first in the part that names no vertex:
// every corner filled as it was read has its vertex.
void ModelReader::fillLater()
{
    const std::vector<MeshStart> &starts = m_parsed.meshStarts;
    size_t mesh = 0;
    for (const auto &[corner, index] : m_later) {
        while (mesh + 1 < starts.size() && qint64(starts[mesh + 1].corner) <= corner)
            ++mesh;
        const size_t vertexEnd
            = mesh + 1 == starts.size() ? m_parsed.vertices.size() / 3 : starts[mesh + 1].vertex;
        if (index < 0 || index >= qint64(vertexEnd - starts[mesh].vertex)) {
            throw ThreeMFError::brokenModel(
                QStringLiteral("a triangle uses vertex %1, which is not there.").arg(index));
        }
        const float *vertex = m_parsed.vertices.data() + 3 * (starts[mesh].vertex + size_t(index));
        std::copy(vertex, vertex + 3, m_parsed.positions.begin() + 3 * corner);
    }
}

bool ModelReader::readPlain()
{
    return readPlainVertex() || readPlainTriangle();
}

void ModelReader::startElement(std::string_view name)
{
    using namespace std::string_view_literals;
    const std::string_view local = localName(name);
    if (local == "vertex"sv) {
        vertex();
    } else if (local == "triangle"sv) {
        triangle();
    } else if (local == "mesh"sv) {
        m_parsed.meshStarts.push_back(
            {m_parsed.vertices.size() / 3, m_parsed.positions.size() / 3});
    } else if (local == "model"sv) {
        m_sawModel = true;
    } else if (local == "basematerials"sv || local == "colorgroup"sv) {
        const std::optional<std::string_view> id = attribute("id"sv);
        const std::string groupId = id ? std::string(*id) : std::string("1");
        m_groups.emplace_back(groupId, m_parsed.palette.size());
        m_openGroup = groupId;
    } else if ((local == "base"sv || local == "color"sv) && m_openGroup) {
        colour();
    }
}

void ModelReader::endElement(std::string_view name)
{
    const std::string_view local = localName(name);
    if (local == "basematerials" || local == "colorgroup")
        m_openGroup.reset();
}

void ModelReader::vertex()
{
    // One pass over the attributes; the first of each name counts.
    std::optional<std::string_view> values[3];
    for (const Attribute &attribute : m_attributes) {
        if (attribute.name.size() == 1 && attribute.name[0] >= 'x' && attribute.name[0] <= 'z') {
            std::optional<std::string_view> &value = values[attribute.name[0] - 'x'];
            if (!value)
                value = attribute.value;
        }
    }
    float xyz[3];
    for (int i = 0; i < 3; ++i) {
        const std::optional<float> value = floatValue(values[i]);
        if (!value) {
            fail(QStringLiteral("a vertex has no usable coordinates."));
            return;
        }
        xyz[i] = *value;
    }
    for (const float value : xyz) // room is reserved: a store each, not a copy call
        m_parsed.vertices.push_back(value);
}

// Almost every element of a large model is a vertex or a triangle written the one plain way
// writers use: attributes in order, double quotes, no entities, no prefix. Those are read here
// straight from the text; anything else, or a value these cannot read, goes the general way,
// which then also names any problem.
bool ModelReader::readPlainVertex()
{
    const char *p = m_p;
    if (!skipText(p, m_end, "<vertex x=\""))
        return false;
    float xyz[3];
    for (int i = 0; i < 3; ++i) {
        if (i == 1 && !skipText(p, m_end, " y=\""))
            return false;
        if (i == 2 && !skipText(p, m_end, " z=\""))
            return false;
        const char *close = FloatText::readQuotedDecimal(p, m_end, &xyz[i]);
        if (!close) {
            close = quoteAfter(p, m_end);
            if (!close || !FloatText::readFloat(p, close, &xyz[i], false))
                return false;
        }
        p = close + 1;
    }
    if (!skipEmptyEnd(p, m_end))
        return false;
    m_p = p;
    for (const float value : xyz) // room is reserved: a store each, not a copy call
        m_parsed.vertices.push_back(value);
    return true;
}

bool ModelReader::readPlainTriangle()
{
    const char *p = m_p;
    qint64 indices[3];
    if (!skipText(p, m_end, "<triangle v1=\"") || !readIndex(p, m_end, indices[0])
        || !skipText(p, m_end, " v2=\"") || !readIndex(p, m_end, indices[1])
        || !skipText(p, m_end, " v3=\"") || !readIndex(p, m_end, indices[2])
        || !skipEmptyEnd(p, m_end)) {
        return false;
    }
    m_p = p;
    addTriangle(indices, MeshColours::none);
    return true;
}

void ModelReader::triangle()
{
    std::optional<std::string_view> v[3];
    std::optional<std::string_view> p1;
    std::optional<std::string_view> pid;
    for (const Attribute &attribute : m_attributes) {
        const std::string_view name = attribute.name;
        if (name.size() == 2 && name[0] == 'v' && name[1] >= '1' && name[1] <= '3') {
            if (!v[name[1] - '1'])
                v[name[1] - '1'] = attribute.value;
        } else if (name == std::string_view("p1") && !p1) {
            p1 = attribute.value;
        } else if (name == std::string_view("pid") && !pid) {
            pid = attribute.value;
        }
    }
    qint64 indices[3];
    for (int i = 0; i < 3; ++i) {
        const std::optional<qint64> index = intValue(v[i]);
        if (!index) {
            fail(QStringLiteral("a triangle has no usable vertices."));
            return;
        }
        indices[i] = *index;
    }
    const quint16 colourSlot = slot(p1, pid);
    if (!m_failure)
        addTriangle(indices, colourSlot);
}

void ModelReader::addTriangle(const qint64 (&indices)[3], quint16 colourSlot)
{
    const qint64 triangle = m_parsed.triangleCount++;
    const size_t first = m_parsed.meshStarts.back().vertex;
    const qint64 known = qint64(m_parsed.vertices.size() / 3 - first);
    for (const qint64 index : indices) {
        if (index >= 0 && index < known) {
            // Room is reserved, so three stores rather than a copy call for each corner.
            const float *vertex = m_parsed.vertices.data() + 3 * (first + size_t(index));
            for (const float *p = vertex; p != vertex + 3; ++p)
                m_parsed.positions.push_back(*p);
        } else {
            m_later.emplace_back(qint64(m_parsed.positions.size() / 3), index);
            for (int axis = 0; axis < 3; ++axis)
                m_parsed.positions.push_back(0);
        }
    }
    // Slots are only kept from the first coloured triangle on; most builds have no colours.
    if (colourSlot != MeshColours::none && !m_coloured) {
        m_parsed.triangleSlots.assign(size_t(triangle), MeshColours::none);
        m_coloured = true;
    }
    if (m_coloured)
        m_parsed.triangleSlots.push_back(colourSlot);
    if (m_parsed.triangleCount == MeshColours::maxTriangles + 1) {
        fail(QStringLiteral("it has more than %1 triangles.")
                 .arg(QLocale().toString(MeshColours::maxTriangles)));
    }
}

quint16 ModelReader::slot(std::optional<std::string_view> p1, std::optional<std::string_view> pid)
{
    const std::optional<qint64> index = intValue(p1);
    if (!index)
        return MeshColours::none;
    if (pid)
        pid = decoded(*pid, m_idScratch);
    if (m_failure)
        return MeshColours::none;
    const std::string_view id = pid ? *pid
        : m_groups.empty()          ? std::string_view("1")
                                    : std::string_view(m_groups.front().first);
    // The newest group of an id wins, as a repeated id replaces the older one.
    for (auto group = m_groups.rbegin(); group != m_groups.rend(); ++group) {
        if (group->first != id)
            continue;
        const qint64 start = group->second;
        if (*index < -start || *index > largestSlot - start) {
            fail(QStringLiteral("a triangle's colour index is not a number."));
            return MeshColours::none;
        }
        return quint16(start + *index);
    }
    fail(QStringLiteral("a triangle points at colour group %1, which is not there.")
             .arg(QString::fromUtf8(id.data(), qsizetype(id.size()))));
    return MeshColours::none;
}

void ModelReader::colour()
{
    std::optional<std::string_view> text = attribute("displaycolor");
    if (!text)
        text = attribute("color");
    std::optional<RGB> rgb;
    if (text)
        rgb = RGB::fromHex(QString::fromUtf8(text->data(), qsizetype(text->size())));
    // A colour that cannot be read still takes its place, so the indices after it keep meaning.
    m_parsed.palette.append(rgb.value_or(white));
}

// Numbers are read as they stand first: an entity reference in one is rare enough that looking
// for it in every value costs more than reading a refused value a second time.
std::optional<float> ModelReader::floatValue(std::optional<std::string_view> value)
{
    if (!value)
        return std::nullopt;
    float number = 0;
    if (FloatText::readFloat(value->data(), value->data() + value->size(), &number, false))
        return number;
    const std::optional<std::string_view> text = decoded(*value, m_scratch);
    if (!text || text->data() == value->data()
        || !FloatText::readFloat(text->data(), text->data() + text->size(), &number, false)) {
        return std::nullopt;
    }
    return number;
}

std::optional<qint64> ModelReader::intValue(std::optional<std::string_view> value)
{
    if (!value)
        return std::nullopt;
    long long number = 0;
    if (FloatText::readInteger(value->data(), value->data() + value->size(), &number))
        return qint64(number);
    const std::optional<std::string_view> text = decoded(*value, m_scratch);
    if (!text || text->data() == value->data()
        || !FloatText::readInteger(text->data(), text->data() + text->size(), &number)) {
        return std::nullopt;
    }
    return qint64(number);
}
