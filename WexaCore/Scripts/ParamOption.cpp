#include "WexaCore/Scripts/ParamOption.h"

QJsonObject ParamOption::toJson() const
{
    return {{QStringLiteral("value"), value.toJson()}, {QStringLiteral("label"), label}};
}

std::optional<ParamOption> ParamOption::fromJson(const QJsonValue &json, QString *error)
{
    const QJsonObject object = json.toObject();
    const QJsonValue label = object.value(QStringLiteral("label"));
    if (!json.isObject() || !label.isString()) {
        if (error)
            *error = QStringLiteral("An option has no text under “label”.");
        return std::nullopt;
    }
    std::optional<ParamValue> value
        = ParamValue::fromJson(object.value(QStringLiteral("value")), error);
    if (!value)
        return std::nullopt;
    return ParamOption {*value, label.toString()};
}

size_t qHash(const ParamOption &option, size_t seed) noexcept
{
    return qHashMulti(seed, option.value, option.label);
}

QDebug operator<<(QDebug debug, const ParamOption &option)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ParamOption(" << option.value << ", " << option.label << ')';
    return debug;
}
