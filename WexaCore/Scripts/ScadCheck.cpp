#include "ScadCheck.h"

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

void checkBrackets(const ScadCode &code, QList<ScadFinding> &findings)
{
    std::vector<Open> stack;
    const QString &masked = code.masked();
    for (qsizetype index = 0; index < code.lines().size(); ++index) {
        const TextRange range = code.lines()[index].range;
        const int line = int(index + 1);
        for (qsizetype at = range.location; at < range.end(); ++at) {
            const char16_t unit = masked[at].unicode();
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
    for (const Open &open : stack) {
        findings.append({open.line, ScadFinding::Severity::error,
            QStringLiteral("Unclosed '") + QChar(open.bracket) + QStringLiteral("' (expects '")
                + QChar(ScadCode::closing(open.bracket)) + QStringLiteral("')")});
    }
}

bool endsLikeAValue(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z')
        || (unit >= u'0' && unit <= u'9') || unit == u'_' || unit == u'$' || unit == u'"'
        || unit == u')' || unit == u']';
}

void checkSemicolons(const ScadCode &code, QList<ScadFinding> &findings)
{
    const QString &masked = code.masked();
    for (qsizetype index = 0; index < code.lines().size(); ++index) {
        const auto first = code.firstCode(index);
        if (!first || !code.isAssignment(*first, index))
            continue;
        const auto last = code.lastCode(index);
        if (!last || !endsLikeAValue(masked[*last].unicode()))
            continue;
        const auto next = code.nextCode(index);
        if (next
            && ScadCode::continuation.find(masked[*next].unicode()) != std::u16string_view::npos)
            continue;
        findings.append({int(index + 1), ScadFinding::Severity::error,
            QStringLiteral("Missing ';' at the end of the line")});
    }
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
    const ScadCode code(text);
    QList<ScadFinding> findings;
    checkBrackets(code, findings);
    checkSemicolons(code, findings);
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
