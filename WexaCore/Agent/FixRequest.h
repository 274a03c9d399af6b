#pragma once

#include "WexaCore/Scripts/ScadFinding.h"

#include <QList>
#include <QString>

#include <optional>

// The chat message that hands a failed build to the agent, as if the user had typed it: which
// script to fix, the errors the checks found, the end of the build log and what to do. Pure.
namespace FixRequest {

// How many of the log's last lines the window sends.
inline constexpr int tailLines = 40;

// The message for the script's file name (none when no script is open), the findings of its
// checks (warnings are left out), the build log and how many of its last lines to include.
QString message(const std::optional<QString> &script, const QList<ScadFinding> &findings,
    const QString &log, int tailLines);

} // namespace FixRequest
