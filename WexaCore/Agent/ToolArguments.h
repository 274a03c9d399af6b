#pragma once

#include "WexaCore/Scripts/ParamValue.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// How the tools read the arguments of a call. A key that is absent and a value of the wrong
// kind are alike wherever an argument is optional.
namespace AgentTools {

// The arguments of a call from their JSON text; an empty object when the text is no JSON
// object. Never fails.
QJsonObject arguments(const QString &text);

// A required text: the value when it is text of at least one character (blanks pass, nothing
// is trimmed); otherwise refuses with the key and " is required.".
QString string(const QJsonObject &arguments, const QString &key);

// An optional text: the value when it is text, else nothing.
std::optional<QString> optionalText(const QJsonObject &arguments, const QString &key);

// A count: the whole part of a JSON number (the fraction dropped toward zero) clamped to
// [least, most]; anything else gives `fallback`.
qint64 count(
    const QJsonObject &arguments, const QString &key, qint64 fallback, qint64 least, qint64 most);

// A flag: true only for JSON true.
bool flag(const QJsonObject &arguments, const QString &key);

// A parameter value from one JSON value: numbers, booleans, texts that read as a number or as
// true/false, other texts, and arrays of numbers (booleans in them count as 1 and 0). Refuses
// an array holding anything else, and objects and null.
ParamValue paramValue(const QJsonValue &value);

} // namespace AgentTools
