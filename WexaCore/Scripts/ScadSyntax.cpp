#include "WexaCore/Scripts/ScadSyntax.h"

#include "WexaCore/Scripts/ScadCode.h"

#include <QDebug>

#include <array>
#include <string_view>

namespace ScadSyntax {

namespace {

bool isLetter(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

bool isDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

bool isBlankOrBreak(char16_t unit)
{
    return QChar::isSpace(unit);
}

qsizetype stringEnd(const char16_t *text, qsizetype count, qsizetype at)
{
    for (++at; at < count; ++at) {
        const char16_t unit = text[at];
        if (unit == u'\\') {
            if (at + 1 < count)
                ++at;
        } else if (unit == u'\n' || unit == u'\r') {
            return at;
        } else if (unit == u'"') {
            return at + 1;
        }
    }
    return count;
}

qsizetype lineCommentEnd(const char16_t *text, qsizetype count, qsizetype at)
{
    for (at += 2; at < count; ++at) {
        if (text[at] == u'\n' || text[at] == u'\r')
            return at;
    }
    return count;
}

Kind commentKind(const char16_t *text, qsizetype start, qsizetype end)
{
    for (qsizetype at = start + 2; at < end; ++at) {
        if (!isBlankOrBreak(text[at]))
            return text[at] == u'[' ? Kind::annotation : Kind::comment;
    }
    return Kind::comment;
}

qsizetype digitsEnd(const char16_t *text, qsizetype count, qsizetype at)
{
    while (at < count && isDigit(text[at]))
        ++at;
    return at;
}

qsizetype numberEnd(const char16_t *text, qsizetype count, qsizetype at)
{
    at = digitsEnd(text, count, at);
    if (at < count && text[at] == u'.')
        at = digitsEnd(text, count, at + 1);
    if (at < count && (text[at] == u'e' || text[at] == u'E')) {
        qsizetype exponent = at + 1;
        if (exponent < count && (text[exponent] == u'+' || text[exponent] == u'-'))
            ++exponent;
        if (exponent < count && isDigit(text[exponent]))
            at = digitsEnd(text, count, exponent);
    }
    return at;
}

} // namespace

bool isKeyword(QStringView word)
{
    static constexpr std::array<std::u16string_view, 15> keywords {u"module", u"function", u"if",
        u"else", u"for", u"let", u"each", u"include", u"use", u"return", u"assert", u"echo",
        u"true", u"false", u"undef"};
    const std::u16string_view view(word.utf16(), size_t(word.size()));
    for (const auto keyword : keywords) {
        if (keyword == view)
            return true;
    }
    return false;
}

std::optional<Span> nextSpan(QStringView view, qsizetype &at)
{
    const auto *text = reinterpret_cast<const char16_t *>(view.utf16());
    const qsizetype count = view.size();
    const auto span = [&at](qsizetype start, qsizetype end, Kind kind) {
        at = end;
        return Span {TextRange {start, end - start}, kind};
    };
    while (at < count) {
        const char16_t unit = text[at];
        if (unit == u'"')
            return span(at, stringEnd(text, count, at), Kind::string);
        if (unit == u'/' && at + 1 < count && (text[at + 1] == u'/' || text[at + 1] == u'*')) {
            const qsizetype end = text[at + 1] == u'/' ? lineCommentEnd(text, count, at)
                                                       : ScadCode::blockCommentEnd(text, count, at);
            return span(at, end, commentKind(text, at, end));
        }
        if (isLetter(unit) || unit == u'_' || unit == u'$') {
            qsizetype end = at + 1;
            while (end < count && (isLetter(text[end]) || isDigit(text[end]) || text[end] == u'_'))
                ++end;
            if (unit == u'$' || isKeyword(view.sliced(at, end - at)))
                return span(at, end, Kind::keyword);
            at = end;
        } else if (isDigit(unit) || (unit == u'.' && at + 1 < count && isDigit(text[at + 1]))) {
            return span(at, numberEnd(text, count, at), Kind::number);
        } else {
            ++at;
        }
    }
    return std::nullopt;
}

QList<Span> spans(QStringView view)
{
    QList<Span> found;
    qsizetype at = 0;
    while (const std::optional<Span> span = nextSpan(view, at))
        found.append(*span);
    return found;
}

} // namespace ScadSyntax

QDebug operator<<(QDebug debug, ScadSyntax::Kind kind)
{
    static const char *const names[] = {"keyword", "string", "number", "comment", "annotation"};
    return debug << names[int(kind)];
}

QDebug operator<<(QDebug debug, const ScadSyntax::Span &span)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << span.kind << span.range;
    return debug;
}
