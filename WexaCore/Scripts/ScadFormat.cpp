#include "WexaCore/Scripts/ScadFormat.h"

#include "WexaCore/Scripts/ScadCode.h"
#include "WexaCore/Scripts/SourceFile.h"
#include "WexaCore/Scripts/SourceText.h"

#include <cstdint>
#include <vector>

namespace ScadFormat {

namespace {

// How a unit stands to the strings and comments that OpenSCAD itself reads.
enum Cover : std::uint8_t { outside, opensRegion, insideRegion };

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

// After the word include or use, OpenSCAD reads "<path>" as a file name, in which quotes and
// slashes mean nothing; the name ends at ">" or at a tab or line break.
qsizetype afterIncludePath(const char16_t *text, qsizetype count, qsizetype at)
{
    while (at < count
        && (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\r' || text[at] == u'\n'
            || text[at] == u'>'))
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
            end = ScadCode::blockCommentEnd(text, count, at);
            mark(at, end);
        } else if (ScadCode::isNameUnit(unit)) {
            while (end < count && ScadCode::isNameUnit(text[end]))
                ++end;
            const QStringView word(text + at, end - at);
            if (word == u"include" || word == u"use")
                end = afterIncludePath(text, count, end);
        }
        at = end;
    }
    return cover;
}

bool isHorizontalBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t';
}

// Whether the line's first code, past blanks and comments, is a closing bracket.
bool startsWithClosing(
    const char16_t *text, const std::vector<Cover> &cover, qsizetype start, qsizetype end)
{
    for (qsizetype at = start; at < end; ++at) {
        if (isHorizontalBlank(text[at]))
            continue;
        if (cover[size_t(at)] == outside)
            return ScadCode::opening(text[at]) != 0;
        if (cover[size_t(at)] == opensRegion && text[at] == u'"')
            return false;
    }
    return false;
}

} // namespace

QString format(const QString &source)
{
    const auto *text = reinterpret_cast<const char16_t *>(source.utf16());
    const qsizetype count = source.size();
    const std::vector<Cover> cover = regions(source);
    const auto inside
        = [&cover, count](qsizetype at) { return at < count && cover[size_t(at)] == insideRegion; };
    const QList<qsizetype> starts = SourceText::lineStarts(source);

    QString formatted;
    formatted.reserve(count + count / 8);
    int depth = 0;
    for (qsizetype index = 0; index < starts.size(); ++index) {
        const qsizetype start = starts[index];
        const qsizetype next = index + 1 < starts.size() ? starts[index + 1] : count;
        qsizetype end = next;
        while (end > start && (text[end - 1] == u'\n' || text[end - 1] == u'\r'))
            --end;
        // A break inside a string or comment belongs to it and is kept as it is.
        const bool breakInside = inside(end);

        if (inside(start)) {
            formatted.append(QStringView(text + start, end - start));
        } else {
            qsizetype first = start;
            while (first < end && isHorizontalBlank(text[first]))
                ++first;
            qsizetype last = end;
            while (last > first && isHorizontalBlank(text[last - 1])
                && cover[size_t(last - 1)] == outside)
                --last;
            if (last > first) {
                const int level = depth - (startsWithClosing(text, cover, first, last) ? 1 : 0);
                formatted.append(QString(4 * qMax(level, 0), QLatin1Char(' ')));
                formatted.append(QStringView(text + first, last - first));
            }
            // Indentation grows with depth times lines; deep nesting could ask for more memory
            // than there is. Past what could ever be saved, the script is left as it is.
            if (formatted.size() > count && formatted.size() > SourceFile::limit)
                return source;
        }
        if (index + 1 < starts.size()) {
            if (breakInside)
                formatted.append(QStringView(text + end, next - end));
            else
                formatted.append(QLatin1Char('\n'));
        }

        for (qsizetype at = start; at < next; ++at) {
            if (cover[size_t(at)] != outside)
                continue;
            if (ScadCode::closing(text[at]))
                ++depth;
            else if (ScadCode::opening(text[at]) && depth > 0)
                --depth;
        }
    }
    return formatted;
}

} // namespace ScadFormat
