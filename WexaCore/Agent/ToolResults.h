#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// How the tools write their answers: compact JSON with keys sorted at every depth and "/" left
// unescaped, dates in ISO 8601 UTC, and logs cut to their tail.
namespace AgentTools {

QString json(const QJsonObject &object);
QString json(const QJsonArray &array);

// "2026-03-05T14:07:09Z".
QString iso(const QDateTime &date);

// The same with every ":" as "-", for the names of kept copies: "2026-03-05T14-07-09Z".
QString fileStamp(const QDateTime &date);

// The last 40 lines of a log (a final line feed leaves an empty last line, which counts).
QString logTail(const QString &log);

// An optional text as JSON: null when absent.
QJsonValue orNull(const std::optional<QString> &text);

} // namespace AgentTools
