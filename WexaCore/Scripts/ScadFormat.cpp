#include "ScadFormat.h"

#include "WexaCore/Scripts/ScadCode.h"

#include <cstdint>
#include <vector>

namespace ScadFormat {

namespace {

// How a unit stands to the strings and comments that OpenSCAD itself reads.
enum Cover : std::uint8_t { outside, opensRegion, insideRegion };

bool isNameUnit(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z')
        || (unit >= u'0' && unit <= u'9') || unit == u'_' || unit == u'$';
}

qsizetype stringEnd(const char16_t *text, qsizetype count, qsizetype at)
{
    for (++at; at < count; ++at) {
        if (text[at] == u'\\')
            ++at;
        else if (text[at] == u'"')
            return at + 1;
    }
    return count;
}

qsizetype lineCommentEnd(const char16_t *text, qsizetype count, qsizetype at)
{
    for (at += 2; at < count; ++at) {
        if (text[at] == u'\n')
            return at;
    }
    return count;
}

qsizetype blockCommentEnd(const char16_t *text, qsizetype count, qsizetype at)
{
    for (at += 2; at + 1 < count; ++at) {
        if (text[at] == u'*' && text[at + 1] == u'/')
            return at + 2;
    }
    return count;
}

// After the word include or use, OpenSCAD reads "<path>" as a file name, in which quotes and
// slashes mean nothing; the name ends at ">" or at a tab or line break.
qsizetype afterIncludePath(const char16_t *text, qsizetype count, qsizetype at)
{
    while (at < count && (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\r'
                          || text[at] == u'\n' || text[at] == u'>'))
        ++at;
    if (at >= count || text[at] != u'<')
        return at;
    for (++at; at < count; ++at) {
        if (text[at] == u'>')
            return at + 1;
        if (text[at] == u'\t' || text[at] == u'\r' || text[at] == u'\n')
            return at;
    }
    return count;
}

// The strings and comments of the text as OpenSCAD reads them. Unlike the colouring scanner's,
// a string here runs over line breaks to its closing quote, as OpenSCAD's strings do, and a line
// comment runs past a lone CR to the next LF.
std::vector<Cover> regions(const QString &source)
{
    const auto *text = reinterpret_cast<const char16_t *>(source.utf16());
    const qsizetype count = source.size();
    std::vector<Cover> cover(size_t(count), outside);
    const auto mark = [&cover](qsizetype start, qsizetype end) {
        cover[size_t(start)] = opensRegion;
        for (qsizetype at = start + 1; at < end; ++at)
            cover[size_t(at)] = insideRegion;
    };
    qsizetype at = 0;
    while (at < count) {
        const char16_t unit = text[at];
        qsizetype end = at + 1;
        if (unit == u'"') {
            end = stringEnd(text, count, at);
            mark(at, end);
        } else if (unit == u'/' && at + 1 < count && text[at + 1] == u'/') {
            end = lineCommentEnd(text, count, at);
            mark(at, end);
        } else if (unit == u'/' && at + 1 < count && text[at + 1] == u'*') {
            end = blockCommentEnd(text, count, at);
            mark(at, end);
        } else if (isNameUnit(unit)) {
            while (end < count && isNameUnit(text[end]))
                ++end;
            const QStringView word(text + at, end - at);
            if (word == u"include" || word == u"use")
                end = afterIncludePath(text, count, end);
        }
        at = end;
    }
    return cover;
}

bool isHorizontalBlank(QChar unit)
{
    return unit == u' ' || unit == u'\t';
}

} // namespace

QString format(const QString &text)
{
    const ScadCode code(text);
    const std::vector<Cover> cover = regions(text);
    const auto inside = [&cover](qsizetype at) {
        return at < qsizetype(cover.size()) && cover[size_t(at)] == insideRegion;
    };

    QString formatted;
    formatted.reserve(text.size() + text.size() / 8);
    const QList<ScadCode::Line> &lines = code.lines();
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const ScadCode::Line &line = lines[index];
        const qsizetype start = line.text.location;
        const qsizetype end = line.text.end();
        const bool breakInside = inside(end);

        if (line.insideSpan || inside(start)) {
            formatted.append(QStringView(text).sliced(start, end - start));
        } else {
            qsizetype first = start;
            while (first < end && isHorizontalBlank(text[first]))
                ++first;
            qsizetype last = end;
            if (!breakInside) {
                while (last > first && isHorizontalBlank(text[last - 1])
                       && cover[size_t(last - 1)] == outside)
                    --last;
            }
            if (last > first) {
                int level = line.depth;
                const auto leading = code.firstCode(index);
                if (leading && ScadCode::opening(code.masked()[*leading].unicode()))
                    --level;
                formatted.append(QString(4 * qMax(level, 0), QLatin1Char(' ')));
                formatted.append(QStringView(text).sliced(first, last - first));
            }
        }

        if (index + 1 < lines.size()) {
            if (breakInside || lines[index + 1].insideSpan)
                formatted.append(QStringView(text).sliced(end, line.range.end() - end));
            else
                formatted.append(QLatin1Char('\n'));
        }
    }
    return formatted;
}

} // namespace ScadFormat
