#pragma once

#include "WexaCore/Agent/Tool.h"

#include <QDateTime>
#include <QJsonArray>

#include <optional>

// The tools on the ordinary files of a project folder: list, read, and rewrite with a dry run
// first and a copy of the old text in the project's undo folder.
namespace AgentTools {

// The files below the root in plain path order, leaving out hidden items and build machinery,
// anything that is no regular file (folders, FIFOs, sockets, devices, links that lead nowhere
// or round in a loop) and files over 5,000,000 bytes; at most `limit`. Each entry holds "path"
// (relative, "/" between components) and "bytes". Never throws.
QJsonArray listFiles(const QString &root, qsizetype limit);

// The most copies a project's undo folder keeps; the oldest go first.
inline constexpr qsizetype keptBackups = 20;

// Keeps the old text in the undo folder under the root, named by the time and the file's name
// (copies made in the same second get a name each, never one over another), then tidies that
// folder; answers the copy's path, or nothing for an empty old text. Throws when
// it cannot be written.
std::optional<QString> backupFile(const QString &file, const QString &root, const QString &old);

// Removes from the undo folder under the root what killed copies left there, once past the
// grace period, and all but the newest keptBackups copies; nothing when that folder leads out of
// the root through a link. Reads the folder: call off the main thread at start. Never throws.
void tidyUndo(const QString &root, const QDateTime &now);

QCoro::Task<QString> listFilesTool(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> readFile(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> writeFile(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);

} // namespace AgentTools
