#include "WexaCore/Scripts/ScadCheck.h"

#include "WexaCore/Scripts/OpenSCADLog.h"
#include "WexaCore/Scripts/ScadCode.h"

#include <algorithm>
#include <vector>

namespace ScadCheck {

namespace {

struct Open
{
    char16_t bracket;
    int line;
};

bool endsLikeAValue(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z')
        || (unit >= u'0' && unit <= u'9') || unit == u'_' || unit == u'$' || unit == u'"'
        || unit == u')' || unit == u']';
}

// Unmatched brackets of the current line, with the brackets still open kept on the stack.
void checkBrackets(const ScadCode &code, std::vector<Open> &stack, QList<ScadFinding> &findings)
{
    const int line = int(code.index() + 1);
    for (const char16_t unit : code.masked()) {
        if (ScadCode::closing(unit)) {
            stack.push_back({unit, line});
        } else if (const char16_t partner = ScadCode::opening(unit)) {
            if (!stack.empty() && stack.back().bracket == partner)
                stack.pop_back();
            else
                findings.append({line, ScadFinding::Severity::error,
                    QStringLiteral("Unmatched '") + QChar(unit) + QLatin1Char('\'')});
        }
    }
}

ScadFinding missingSemicolon(int line)
{
    return {
        line, ScadFinding::Severity::error, QStringLiteral("Missing ';' at the end of the line")};
}

bool isLogBreak(QChar unit)
{
    switch (unit.unicode()) {
    case u'\n':
    case u'\r':
    case 0x0B:
    case 0x0C:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isHorizontalBlank(QChar unit)
{
    return unit == u'\t' || unit.category() == QChar::Separator_Space;
}

QStringView trimmedOfBlanks(QStringView piece)
{
    qsizetype start = 0;
    qsizetype end = piece.size();
    while (start < end && isHorizontalBlank(piece[start]))
        ++start;
    while (end > start && isHorizontalBlank(piece[end - 1]))
        --end;
    return piece.sliced(start, end - start);
}

} // namespace

QList<ScadFinding> local(const QString &text)
{
    ScadCode code(text);
    QList<ScadFinding> findings;
    QList<ScadFinding> semicolons;
    std::vector<Open> stack;
    // An assignment line that ends like a value lacks its ";" unless the next line with code
    // continues its expression, which only that line shows: its number, or 0 for none.
    int unfinished = 0;
    while (code.next()) {
        checkBrackets(code, stack, findings);
        const auto first = code.firstCode();
        if (!first)
            continue;
        if (unfinished
            && ScadCode::continuation.find(code.unit(*first)) == std::u16string_view::npos) {
            semicolons.append(missingSemicolon(unfinished));
        }
        unfinished = 0;
        if (!code.isAssignment(*first))
            continue;
        const auto last = code.lastCode();
        if (last && endsLikeAValue(code.unit(*last)))
            unfinished = int(code.index() + 1);
    }
    if (unfinished)
        semicolons.append(missingSemicolon(unfinished));
    for (const Open &open : stack) {
        findings.append({open.line, ScadFinding::Severity::error,
            QStringLiteral("Unclosed '") + QChar(open.bracket) + QStringLiteral("' (expects '")
                + QChar(ScadCode::closing(open.bracket)) + QStringLiteral("')")});
    }
    findings.append(semicolons);
    std::stable_sort(
        findings.begin(), findings.end(), [](const ScadFinding &a, const ScadFinding &b) {
            return a.line.value_or(0) < b.line.value_or(0);
        });
    return findings;
}

QList<ScadFinding> fromLog(const QString &log)
{
    QList<ScadFinding> findings;
    const QStringView view(log);
    qsizetype start = 0;
    while (start <= view.size()) {
        qsizetype end = start;
        while (end < view.size() && !isLogBreak(view[end]))
            ++end;
        const QStringView piece = trimmedOfBlanks(view.sliced(start, end - start));
        std::optional<ScadFinding::Severity> severity;
        if (piece.contains(u"ERROR:"))
            severity = ScadFinding::Severity::error;
        else if (piece.contains(u"WARNING:"))
            severity = ScadFinding::Severity::warning;
        if (severity)
            findings.append({OpenSCADLog::lineNumber(piece), *severity, piece.toString()});
        start = end + 1;
    }
    return findings;
}

} // namespace ScadCheck
