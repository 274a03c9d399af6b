// JSON schemas reduced to what Gemini's function declarations accept: its own Schema type,
// an OpenAPI subset that refuses unknown keys, non-object property schemas, type lists, enums
// of anything but text and required names without a property.

#include "WexaCore/Providers/WireGeminiSchema.h"

#include <QJsonArray>

namespace WireGeminiSchema {

namespace {

bool allText(const QJsonArray &values)
{
    for (const QJsonValue &value : values) {
        if (!value.isString())
            return false;
    }
    return true;
}

} // namespace

const QSet<QString> &keys()
{
    static const QSet<QString> keys {QStringLiteral("type"), QStringLiteral("format"),
        QStringLiteral("title"), QStringLiteral("description"), QStringLiteral("nullable"),
        QStringLiteral("enum"), QStringLiteral("items"), QStringLiteral("properties"),
        QStringLiteral("required"), QStringLiteral("minItems"), QStringLiteral("maxItems"),
        QStringLiteral("minProperties"), QStringLiteral("maxProperties"),
        QStringLiteral("minLength"), QStringLiteral("maxLength"), QStringLiteral("pattern"),
        QStringLiteral("minimum"), QStringLiteral("maximum"), QStringLiteral("anyOf"),
        QStringLiteral("propertyOrdering"), QStringLiteral("default"), QStringLiteral("example")};
    return keys;
}

QJsonObject reduced(const QJsonObject &schema)
{
    QJsonObject result;
    for (auto it = schema.begin(); it != schema.end(); ++it) {
        const QString &key = it.key();
        if (!keys().contains(key))
            continue;
        const QJsonValue value = it.value();
        if (key == QLatin1String("properties")) {
            QJsonObject properties;
            const QJsonObject given = value.toObject();
            for (auto property = given.begin(); property != given.end(); ++property) {
                if (property.value().isObject())
                    properties.insert(property.key(), reduced(property.value().toObject()));
            }
            result.insert(key, properties);
        } else if (key == QLatin1String("items")) {
            result.insert(key, value.isObject() ? QJsonValue(reduced(value.toObject())) : value);
        } else if (key == QLatin1String("anyOf")) {
            QJsonArray options;
            for (const QJsonValue &option : value.toArray())
                options.append(reduced(option.toObject()));
            result.insert(key, options);
        } else if (key == QLatin1String("type") && value.isArray()) {
            // A JSON-schema type list ("string" or null) is one type that may be null here.
            QJsonValue single(QJsonValue::Undefined);
            for (const QJsonValue &type : value.toArray()) {
                if (type.toString() == QLatin1String("null"))
                    result.insert(QStringLiteral("nullable"), true);
                else if (single.isUndefined())
                    single = type;
            }
            if (!single.isUndefined())
                result.insert(key, single);
        } else {
            result.insert(key, value);
        }
    }
    const QJsonValue type = result.value(QStringLiteral("type"));
    const bool textType = type.isUndefined()
        || type.toString().compare(QLatin1String("string"), Qt::CaseInsensitive) == 0;
    const QJsonValue values = result.value(QStringLiteral("enum"));
    if (!values.isUndefined() && (!textType || !values.isArray() || !allText(values.toArray())))
        result.remove(QStringLiteral("enum"));
    if (result.contains(QStringLiteral("required"))
        && result.contains(QStringLiteral("properties"))) {
        const QJsonObject properties = result.value(QStringLiteral("properties")).toObject();
        QJsonArray required;
        for (const QJsonValue &name : result.value(QStringLiteral("required")).toArray()) {
            if (properties.contains(name.toString()))
                required.append(name);
        }
        result.insert(QStringLiteral("required"), required);
    }
    return result;
}

} // namespace WireGeminiSchema
