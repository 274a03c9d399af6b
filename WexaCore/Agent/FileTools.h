#pragma once

#include "WexaCore/Agent/Tool.h"

#include <QJsonArray>

#include <optional>

// The tools on the ordinary files of a project folder: list, read, and rewrite with a dry run
// first and a copy of the old text in the project's undo folder.
namespace AgentTools {

// The files below the root in plain path order, leaving out hidden items and build machinery
// and files over 5,000,000 bytes; at most `limit`. Each entry holds "path" (relative, "/"
// between components) and "bytes". Never throws.
QJsonArray listFiles(const QString &root, qsizetype limit);

// Keeps the old text in ".tolvan/undo" under the root, named by the time and the file's name;
// answers the copy's path, or nothing for an empty old text. Throws when it cannot be written.
std::optional<QString> backupFile(const QString &file, const QString &root, const QString &old);

QCoro::Task<QString> listFilesTool(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> readFile(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> writeFile(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);

} // namespace AgentTools
