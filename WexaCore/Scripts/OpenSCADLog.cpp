#include "WexaCore/Scripts/OpenSCADLog.h"

#include <limits>

namespace OpenSCADLog {

namespace {

bool isWordUnit(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z')
        || (unit >= u'0' && unit <= u'9') || unit == u'_';
}

char16_t lower(char16_t unit)
{
    return (unit >= u'A' && unit <= u'Z') ? char16_t(unit + (u'a' - u'A')) : unit;
}

bool isLineWord(QStringView text, qsizetype at)
{
    static constexpr char16_t word[] = u"line";
    for (qsizetype k = 0; k < 4; ++k) {
        if (lower(text[at + k].unicode()) != word[k])
            return false;
    }
    if (at > 0 && isWordUnit(text[at - 1].unicode()))
        return false;
    return at + 4 >= text.size() || !isWordUnit(text[at + 4].unicode());
}

qsizetype skipBlanks(QStringView text, qsizetype at)
{
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    return at;
}

// The positive number at `at`, or none (no digit, zero, or too many digits for a line).
std::optional<int> numberAt(QStringView text, qsizetype at)
{
    qint64 value = 0;
    bool anyDigit = false;
    bool tooLarge = false;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        anyDigit = true;
        if (!tooLarge) {
            value = value * 10 + (text[at].unicode() - u'0');
            tooLarge = value > std::numeric_limits<int>::max();
        }
    }
    if (!anyDigit || tooLarge || value == 0)
        return std::nullopt;
    return int(value);
}

} // namespace

std::optional<int> lineNumber(QStringView logLine)
{
    for (qsizetype at = 0; at + 4 <= logLine.size(); ++at) {
        if (!isLineWord(logLine, at))
            continue;
        qsizetype next = skipBlanks(logLine, at + 4);
        if (next < logLine.size() && logLine[next] == u':')
            next = skipBlanks(logLine, next + 1);
        if (const auto number = numberAt(logLine, next))
            return number;
        at += 3;
    }
    return std::nullopt;
}

} // namespace OpenSCADLog
