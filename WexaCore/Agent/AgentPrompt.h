#pragma once

#include <QString>

#include <optional>

// The system prompt of the agent: a fixed text on how to work this window, then a line on the
// script open in it and the project brief. The chat puts it into the system turn of every
// round, and the context gauge measures the same text. Pure.
namespace AgentPrompt {

// The fixed part, the same for every turn: plain ASCII lines, no line feed at its end.
const QString &base();

// The prompt for the path of the script open in the window (none, or empty, when nothing is
// open) and the project brief (empty when there is none).
QString system(const std::optional<QString> &openPath, const QString &brief);

} // namespace AgentPrompt
