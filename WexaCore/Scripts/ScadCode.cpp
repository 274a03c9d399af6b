#include "ScadCode.h"

#include "WexaCore/Scripts/ScadSyntax.h"
#include "WexaCore/Scripts/SourceText.h"

char16_t ScadCode::closing(char16_t opening)
{
    switch (opening) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    default:
        return 0;
    }
}

char16_t ScadCode::opening(char16_t closing)
{
    switch (closing) {
    case u')':
        return u'(';
    case u']':
        return u'[';
    case u'}':
        return u'{';
    default:
        return 0;
    }
}

qsizetype ScadCode::blockCommentEnd(const char16_t *text, qsizetype count, qsizetype at)
{
    for (at += 2; at + 1 < count; ++at) {
        if (text[at] == u'*' && text[at + 1] == u'/')
            return at + 2;
    }
    return count;
}

bool ScadCode::isBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r';
}

bool ScadCode::isNameStart(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || unit == u'_'
        || unit == u'$';
}

bool ScadCode::isNameUnit(char16_t unit)
{
    return isNameStart(unit) || (unit >= u'0' && unit <= u'9');
}

ScadCode::ScadCode(const QString &text)
    : m_source(text)
    , m_masked(text)
{
    const qsizetype count = text.size();
    std::vector<bool> inside(size_t(count), false);
    char16_t *masked = reinterpret_cast<char16_t *>(m_masked.data());
    for (const ScadSyntax::Span &span : ScadSyntax::spans(text)) {
        if (span.kind == ScadSyntax::Kind::keyword || span.kind == ScadSyntax::Kind::number)
            continue;
        const qsizetype start = qBound(qsizetype(0), span.range.location, count);
        const qsizetype end = qBound(start, span.range.end(), count);
        const bool keepQuotes = span.kind == ScadSyntax::Kind::string;
        for (qsizetype at = start; at < end; ++at) {
            if (at > start)
                inside[size_t(at)] = true;
            if (masked[at] == u'\n' || masked[at] == u'\r')
                continue;
            if (keepQuotes && (at == start || at == end - 1))
                continue;
            masked[at] = u' ';
        }
    }

    const QList<qsizetype> starts = SourceText::lineStarts(text);
    m_lines.reserve(starts.size());
    int depth = 0;
    for (qsizetype index = 0; index < starts.size(); ++index) {
        const qsizetype start = starts[index];
        const qsizetype end = index + 1 < starts.size() ? starts[index + 1] : count;
        qsizetype textEnd = end;
        while (textEnd > start && (masked[textEnd - 1] == u'\n' || masked[textEnd - 1] == u'\r'))
            --textEnd;
        m_lines.append(Line {TextRange {start, end - start}, TextRange {start, textEnd - start},
            depth, start < count && inside[size_t(start)]});
        for (qsizetype at = start; at < end; ++at) {
            if (closing(masked[at]))
                ++depth;
            else if (opening(masked[at]) && depth > 0)
                --depth;
        }
    }
}

std::optional<qsizetype> ScadCode::firstCode(qsizetype line) const
{
    const TextRange range = m_lines[line].text;
    for (qsizetype at = range.location; at < range.end(); ++at) {
        if (!isBlank(m_masked[at].unicode()))
            return at;
    }
    return std::nullopt;
}

std::optional<qsizetype> ScadCode::lastCode(qsizetype line) const
{
    const TextRange range = m_lines[line].text;
    for (qsizetype at = range.end() - 1; at >= range.location; --at) {
        if (!isBlank(m_masked[at].unicode()))
            return at;
    }
    return std::nullopt;
}

std::optional<qsizetype> ScadCode::nextCode(qsizetype afterLine) const
{
    for (qsizetype line = afterLine + 1; line < m_lines.size(); ++line) {
        if (const auto found = firstCode(line))
            return found;
    }
    return std::nullopt;
}

bool ScadCode::isAssignment(qsizetype from, qsizetype line) const
{
    const qsizetype end = m_lines[line].text.end();
    const auto unit = [this](qsizetype at) { return m_masked[at].unicode(); };
    if (from >= end || !isNameStart(unit(from)))
        return false;
    qsizetype at = from + 1;
    while (at < end && isNameUnit(unit(at)))
        ++at;
    if (at >= end)
        return false;
    while (at < end && (unit(at) == u' ' || unit(at) == u'\t'))
        ++at;
    if (at >= end || unit(at) != u'=')
        return false;
    return at + 1 >= end || unit(at + 1) != u'=';
}
