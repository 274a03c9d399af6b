#include "WexaCore/Agent/FixRequest.h"

#include <QRegularExpression>
#include <QStringList>

namespace FixRequest {

namespace {

// The last `count` lines, empty ones included, so a log that ends with a line break ends with
// an empty line that the trim then takes away.
QString tail(const QString &log, int count)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = log.split(lineBreak);
    return lines.mid(qMax<qsizetype>(0, lines.size() - qMax(0, count)))
        .join(QLatin1Char('\n'))
        .trimmed();
}

// Three backticks, or one more than the longest run of them in the text, so no line of the log
// can close the fence early.
QString fence(const QString &text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c == u'`' ? run + 1 : 0;
        longest = qMax(longest, run);
    }
    return QString(qMax<qsizetype>(3, longest + 1), u'`');
}

} // namespace

QString message(const std::optional<QString> &script, const QList<ScadFinding> &findings,
    const QString &log, int tailLines)
{
    QStringList blocks;
    blocks += script
        ? QStringLiteral("Fix the OpenSCAD script `") + *script + QStringLiteral("` so it builds.")
        : QStringLiteral("Fix the OpenSCAD script so it builds.");
    QStringList errors;
    for (const ScadFinding &finding : findings) {
        if (finding.severity != ScadFinding::Severity::error)
            continue;
        errors += finding.line ? QStringLiteral("- line ") + QString::number(*finding.line)
                + QStringLiteral(": ") + finding.message
                               : QStringLiteral("- ") + finding.message;
    }
    if (!errors.isEmpty())
        blocks += QStringLiteral("Errors:\n") + errors.join(QLatin1Char('\n'));
    const QString end = tail(log, tailLines);
    if (!end.isEmpty()) {
        const QString marks = fence(end);
        blocks += QStringLiteral("End of the build log:\n") + marks + QLatin1Char('\n') + end
            + QLatin1Char('\n') + marks;
    }
    blocks += QStringLiteral("Make the smallest change that fixes it, then Build and say whether "
                             "it passes.");
    return blocks.join(QStringLiteral("\n\n"));
}

} // namespace FixRequest
