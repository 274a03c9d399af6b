/*
 * Turns the JSON arguments of a tool call into checked C++ values. Text that does not parse
 * becomes an empty object, so the failure shows up later, when a required key is read. The readers
 * of optional values fall back quietly, while string() and paramValue() refuse by throwing.
 */
#include "WexaCore/Agent/ToolArguments.h"

#include "WexaCore/Support/Json.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/NumberText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace AgentTools {

QJsonObject arguments(const QString &text)
{
    return Json::parseObject(text.toUtf8()).value_or(QJsonObject {});
}

QString string(const QJsonObject &arguments, const QString &key)
{
    const QJsonValue value = arguments.value(key);
    if (!value.isString() || value.toString().isEmpty())
        throw ModelError::refused(key + QStringLiteral(" is required."));
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject &arguments, const QString &key)
{
    const QJsonValue value = arguments.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

qint64 count(
    const QJsonObject &arguments, const QString &key, qint64 fallback, qint64 least, qint64 most)
{
    const QJsonValue value = arguments.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return fallback;
    // The limits are compared as doubles before the cast, because casting a double outside the
    // range of qint64 is undefined. With limits 1 and 100, 2.9 gives 2, 0.5 gives 1 and 250 gives
    // 100.
    const double whole = std::trunc(value.toDouble());
    if (whole <= double(least))
        return least;
    if (whole >= double(most))
        return most;
    return qint64(whole);
}

bool flag(const QJsonObject &arguments, const QString &key)
{
    return arguments.value(key).toBool(false);
}

ParamValue paramValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return ParamValue::number(value.toDouble());
    case QJsonValue::Bool:
        return ParamValue::boolean(value.toBool());
    case QJsonValue::String: {
        const QString text = value.toString();
        // Numbers are tried first, then the two exact lower-case words; "True" stays a string.
        if (const std::optional<double> number = NumberText::parse(text))
            return ParamValue::number(*number);
        if (text == QLatin1String("true") || text == QLatin1String("false"))
            return ParamValue::boolean(text == QLatin1String("true"));
        return ParamValue::string(text);
    }
    case QJsonValue::Array: {
        // [1, true, 2.5] becomes 1, 1, 2.5, and an empty array an empty vector; one text element
        // refuses the whole value.
        QList<double> numbers;
        for (const QJsonValue &element : value.toArray()) {
            if (element.isDouble())
                numbers.append(element.toDouble());
            else if (element.isBool())
                numbers.append(element.toBool() ? 1 : 0);
            else
                throw ModelError::refused(QStringLiteral("A vector needs numbers only."));
        }
        return ParamValue::vector(numbers);
    }
    // Null, objects and the undefined value of an absent key end here.
    default:
        throw ModelError::refused(
            QStringLiteral("That value is not a number, boolean, string or array of numbers."));
    }
}

} // namespace AgentTools
