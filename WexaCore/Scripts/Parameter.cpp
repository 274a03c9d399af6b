#include "WexaCore/Scripts/Parameter.h"

QString Parameter::label() const
{
    QString text = name;
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (text.isEmpty())
        return text;
    // The first character may be a surrogate pair, and its upper case may be several.
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

bool Parameter::isGlobal() const
{
    return tab.toLower() == QLatin1String("global");
}

QJsonObject Parameter::toJson() const
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("tab"), tab},
        {QStringLiteral("desc"), desc}, {QStringLiteral("kind"), kind.toJson()},
        {QStringLiteral("defaultValue"), defaultValue.toJson()}};
}

std::optional<Parameter> Parameter::fromJson(const QJsonValue &json, QString *error)
{
    const QJsonObject object = json.toObject();
    Parameter parameter;
    const std::pair<QString, QString *> texts[] = {{QStringLiteral("name"), &parameter.name},
        {QStringLiteral("tab"), &parameter.tab}, {QStringLiteral("desc"), &parameter.desc}};
    for (const auto &[key, field] : texts) {
        const QJsonValue value = object.value(key);
        if (!value.isString()) {
            if (error)
                *error = QStringLiteral("A parameter has no text under “%1”.").arg(key);
            return std::nullopt;
        }
        *field = value.toString();
    }
    std::optional<ParamKind> kind
        = ParamKind::fromJson(object.value(QStringLiteral("kind")), error);
    if (!kind)
        return std::nullopt;
    std::optional<ParamValue> value
        = ParamValue::fromJson(object.value(QStringLiteral("defaultValue")), error);
    if (!value)
        return std::nullopt;
    parameter.kind = *kind;
    parameter.defaultValue = *value;
    return parameter;
}

size_t qHash(const Parameter &parameter, size_t seed) noexcept
{
    return qHashMulti(seed, parameter.name, parameter.tab, parameter.desc, parameter.kind,
        parameter.defaultValue);
}

QDebug operator<<(QDebug debug, const Parameter &parameter)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Parameter(" << parameter.name << ", tab " << parameter.tab << ", "
                    << parameter.kind << ", default " << parameter.defaultValue << ", desc "
                    << parameter.desc << ')';
    return debug;
}
