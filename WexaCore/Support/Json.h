#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

// The two written forms of JSON and a reader that says why it failed. Keys come out sorted.
namespace Json {

// Indented, for files people may read: run index, values and parameter-set files, sessions.
QByteArray pretty(const QJsonObject &object);
QByteArray pretty(const QJsonArray &array);

// One line, for wire bodies, tool results and values kept in the defaults store.
QByteArray compact(const QJsonObject &object);
QByteArray compact(const QJsonArray &array);
QByteArray compact(const QJsonValue &value);

// The object in bytes, or nullopt with `error` set to a sentence fragment when the bytes are
// not JSON or their top level is not an object.
std::optional<QJsonObject> parseObject(const QByteArray &bytes, QString *error = nullptr);

// A number kept in JSON as a finite double: nullopt for anything else.
std::optional<double> finiteNumber(const QJsonValue &value);

// A JSON number that is a whole number a signed 64-bit integer holds; nullopt for a fraction,
// anything out of range or anything that is not a number. Qt keeps integers exactly, so every
// qint64 written reads back unchanged.
std::optional<qint64> integer(const QJsonValue &value);

// A UUID as stored: upper-case hexadecimal in groups of 8-4-4-4-12, without braces.
QString uuidText(const QUuid &id);
// The 8-4-4-4-12 text form only, in either case; nullopt for anything else.
std::optional<QUuid> uuid(const QJsonValue &value);

} // namespace Json
