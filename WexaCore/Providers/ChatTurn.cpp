#include "WexaCore/Providers/ChatTurn.h"

#include <QJsonArray>

QString ChatTurn::roleName(Role role)
{
    switch (role) {
    case Role::system:
        return QStringLiteral("system");
    case Role::user:
        return QStringLiteral("user");
    case Role::assistant:
        return QStringLiteral("assistant");
    case Role::tool:
        return QStringLiteral("tool");
    }
    Q_UNREACHABLE();
}

std::optional<ChatTurn::Role> ChatTurn::roleFromName(QStringView name)
{
    for (const Role role : {Role::system, Role::user, Role::assistant, Role::tool}) {
        if (roleName(role) == name)
            return role;
    }
    return std::nullopt;
}

QJsonObject ChatTurn::toJson() const
{
    QJsonArray callArray;
    for (const ToolCall &call : calls)
        callArray.append(call.toJson());
    QJsonObject object {{QStringLiteral("role"), roleName(role)}, {QStringLiteral("text"), text},
        {QStringLiteral("calls"), callArray}};
    if (callID)
        object.insert(QStringLiteral("callID"), *callID);
    if (name)
        object.insert(QStringLiteral("name"), *name);
    if (image)
        object.insert(QStringLiteral("image"), image->toJson());
    if (failed)
        object.insert(QStringLiteral("failed"), true);
    return object;
}

std::optional<ChatTurn> ChatTurn::fromJson(const QJsonObject &object)
{
    const std::optional<Role> role = roleFromName(object.value(QStringLiteral("role")).toString());
    const QJsonValue text = object.value(QStringLiteral("text"));
    const QJsonValue callArray = object.value(QStringLiteral("calls"));
    if (!role || !text.isString() || !callArray.isArray())
        return std::nullopt;
    ChatTurn turn {*role, text.toString(), {}, {}, {}, {}};
    for (const QJsonValue &entry : callArray.toArray()) {
        std::optional<ToolCall> call = ToolCall::fromJson(entry.toObject());
        if (!entry.isObject() || !call)
            return std::nullopt;
        turn.calls.append(std::move(*call));
    }
    const QJsonValue callID = object.value(QStringLiteral("callID"));
    if (callID.isString())
        turn.callID = callID.toString();
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (name.isString())
        turn.name = name.toString();
    const QJsonValue image = object.value(QStringLiteral("image"));
    if (image.isObject()) {
        turn.image = ToolImage::fromJson(image.toObject());
        if (!turn.image)
            return std::nullopt;
    }
    turn.failed = object.value(QStringLiteral("failed")).toBool(false);
    return turn;
}
