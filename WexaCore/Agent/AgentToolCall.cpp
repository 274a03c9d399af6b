#include "WexaCore/Agent/AgentToolCall.h"

#include "WexaCore/Support/Json.h"

QJsonObject AgentToolCall::parsed() const
{
    // The same reading as the tools give their arguments: anything but an object is empty.
    return Json::parseObject(arguments.toUtf8()).value_or(QJsonObject {});
}

QJsonObject AgentToolCall::toJson() const
{
    QJsonObject object {{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
        {QStringLiteral("arguments"), arguments}, {QStringLiteral("failed"), failed}};
    if (signature)
        object.insert(QStringLiteral("signature"), *signature);
    if (result)
        object.insert(QStringLiteral("result"), *result);
    return object;
}

namespace {

// A member that may be absent but, when present, must be text.
bool optionalText(const QJsonObject &object, const QString &key, std::optional<QString> &into)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return false;
    into = value.toString();
    return true;
}

} // namespace

std::optional<AgentToolCall> AgentToolCall::fromJson(const QJsonObject &object, QString *error)
{
    const auto fail = [error](const QString &what) {
        if (error)
            *error = what;
        return std::nullopt;
    };
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!id.isString() || !name.isString())
        return fail(QStringLiteral("a tool call lacks an \"id\" or \"name\" text"));
    AgentToolCall call {id.toString(), name.toString(), QStringLiteral("{}"), {}, {}, false};
    std::optional<QString> arguments;
    if (!optionalText(object, QStringLiteral("arguments"), arguments)
        || !optionalText(object, QStringLiteral("signature"), call.signature)
        || !optionalText(object, QStringLiteral("result"), call.result))
        return fail(
            QStringLiteral("the tool call \"%1\" holds a value of the wrong type").arg(call.id));
    if (arguments)
        call.arguments = *arguments;
    const QJsonValue failed = object.value(QStringLiteral("failed"));
    if (!failed.isUndefined() && !failed.isBool())
        return fail(
            QStringLiteral("the tool call \"%1\" has a \"failed\" that is not true or false")
                .arg(call.id));
    call.failed = failed.toBool(false);
    return call;
}

QDebug operator<<(QDebug debug, const AgentToolCall &call)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "AgentToolCall(" << call.id << ", " << call.name << ", " << call.arguments;
    if (call.signature)
        debug << ", signed " << *call.signature;
    if (call.result)
        debug << ", result " << *call.result;
    if (call.failed)
        debug << ", failed";
    return debug << ')';
}
