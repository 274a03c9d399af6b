#include "WexaCore/Scripts/ScadCode.h"

#include <algorithm>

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
{
    nextMasking();
}

void ScadCode::nextMasking()
{
    while ((m_span = ScadSyntax::nextSpan(m_source, m_scanned))) {
        if (m_span->kind != ScadSyntax::Kind::keyword && m_span->kind != ScadSyntax::Kind::number
            && m_span->range.length > 0)
            return;
    }
}

bool ScadCode::next()
{
    if (m_done)
        return false;
    const char16_t *text = reinterpret_cast<const char16_t *>(m_source.constData());
    const qsizetype count = m_source.size();
    const qsizetype start = m_next;
    qsizetype end = start;
    while (end < count && text[end] != u'\n' && text[end] != u'\r')
        ++end;
    const qsizetype textEnd = end;
    if (end < count) {
        end += text[end] == u'\r' && end + 1 < count && text[end + 1] == u'\n' ? 2 : 1;
    } else {
        m_done = true;
    }
    m_next = end;
    ++m_index;

    while (m_span && m_span->range.end() <= start)
        nextMasking();
    const bool inside = m_span && m_span->range.location < start;
    m_line = Line {TextRange {start, end - start}, TextRange {start, textEnd - start}, m_depth,
        inside && start < count};

    m_masked.assign(text + start, text + end);
    while (m_span && m_span->range.location < end) {
        const TextRange range = m_span->range;
        const bool keepQuotes = m_span->kind == ScadSyntax::Kind::string;
        for (qsizetype at = std::max(start, range.location); at < std::min(end, range.end());
             ++at) {
            char16_t &unit = m_masked[size_t(at - start)];
            if (unit == u'\n' || unit == u'\r')
                continue;
            if (keepQuotes && (at == range.location || at == range.end() - 1))
                continue;
            unit = u' ';
        }
        if (range.end() > end)
            break; // it goes on over the next line
        nextMasking();
    }
    for (const char16_t unit : m_masked) {
        if (closing(unit))
            ++m_depth;
        else if (opening(unit) && m_depth > 0)
            --m_depth;
    }
    return true;
}

std::optional<qsizetype> ScadCode::firstCode() const
{
    const TextRange range = m_line.text;
    for (qsizetype at = range.location; at < range.end(); ++at) {
        if (!isBlank(unit(at)))
            return at;
    }
    return std::nullopt;
}

std::optional<qsizetype> ScadCode::lastCode() const
{
    const TextRange range = m_line.text;
    for (qsizetype at = range.end() - 1; at >= range.location; --at) {
        if (!isBlank(unit(at)))
            return at;
    }
    return std::nullopt;
}

bool ScadCode::isAssignment(qsizetype from) const
{
    const qsizetype end = m_line.text.end();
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
