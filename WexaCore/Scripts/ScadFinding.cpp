#include "WexaCore/Scripts/ScadFinding.h"

QDebug operator<<(QDebug debug, const ScadFinding &finding)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << (finding.severity == ScadFinding::Severity::error ? "error" : "warning");
    if (finding.line)
        debug << " on line " << *finding.line;
    debug << ": " << finding.message;
    return debug;
}
