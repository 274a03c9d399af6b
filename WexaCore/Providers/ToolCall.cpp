#include "WexaCore/Providers/ToolCall.h"

QJsonObject ToolCall::toJson() const
{
    QJsonObject object {{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
        {QStringLiteral("arguments"), arguments}};
    if (signature)
        object.insert(QStringLiteral("signature"), *signature);
    return object;
}

std::optional<ToolCall> ToolCall::fromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue arguments = object.value(QStringLiteral("arguments"));
    if (!id.isString() || !name.isString() || !arguments.isString())
        return std::nullopt;
    ToolCall call {id.toString(), name.toString(), arguments.toString(), std::nullopt};
    const QJsonValue signature = object.value(QStringLiteral("signature"));
    if (signature.isString())
        call.signature = signature.toString();
    return call;
}

QDebug operator<<(QDebug debug, const ToolCall &call)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ToolCall(" << call.id << ", " << call.name << ", " << call.arguments;
    if (call.signature)
        debug << ", signed " << *call.signature;
    return debug << ')';
}
