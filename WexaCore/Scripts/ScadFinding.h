#pragma once

#include <QDebug>
#include <QList>
#include <QString>

#include <optional>

// One problem found in a script, by the local checks or in OpenSCAD's log.
struct ScadFinding
{
    enum class Severity { error, warning };

    // 1-based line of the script; none when not known.
    std::optional<int> line;
    Severity severity = Severity::error;
    QString message;

    bool operator==(const ScadFinding &) const = default;
};

QDebug operator<<(QDebug debug, const ScadFinding &finding);

// Whether any of the findings is an error.
bool anyError(const QList<ScadFinding> &findings);
