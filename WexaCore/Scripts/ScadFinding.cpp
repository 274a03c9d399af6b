#include "WexaCore/Scripts/ScadFinding.h"

#include <algorithm>

QDebug operator<<(QDebug debug, const ScadFinding &finding)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << (finding.severity == ScadFinding::Severity::error ? "error" : "warning");
    if (finding.line)
        debug << " on line " << *finding.line;
    debug << ": " << finding.message;
    return debug;
}

bool anyError(const QList<ScadFinding> &findings)
{
    return std::any_of(findings.cbegin(), findings.cend(),
        [](const ScadFinding &f) { return f.severity == ScadFinding::Severity::error; });
}
