/*
 * Builds chat messages, turns them into the turns a model reads, and converts them to and from
 * JSON. A tool answer stays inside its call, so the presence of a call's result decides whether
 * turns() shows that call to the model, while toJson() stores calls with and without one. The
 * agent loop calls turns() on each history message, in order, and appends what comes back, so an
 * empty list simply adds nothing. Reading is strict about types but lenient about absent members,
 * and it returns either a whole message or none.
 */
#include "WexaCore/Agent/AgentMessage.h"

#include "WexaCore/Support/Json.h"

#include <QJsonArray>

AgentMessage AgentMessage::user(QString text)
{
    // The values follow the field order of the struct: id, role, text, calls, note, isError,
    // attachments. A field added in the middle must be added here, in the other two factories and
    // in fromJson().
    return {QUuid::createUuid(), Role::user, std::move(text), {}, std::nullopt, false, {}};
}

AgentMessage AgentMessage::assistant(QString text)
{
    return {QUuid::createUuid(), Role::assistant, std::move(text), {}, std::nullopt, false, {}};
}

AgentMessage AgentMessage::failure(QString text)
{
    // The role is that of a normal reply, so isError is what sets a failure apart, both in the
    // stored JSON and in turns().
    return {QUuid::createUuid(), Role::assistant, {}, {}, std::move(text), true, {}};
}

QList<ChatTurn> AgentMessage::turns() const
{
    if (role == Role::user) {
        QString all = text;
        // The blank line goes in only when something stands before it: the text "Hi" with two
        // attachments gives "Hi", line one and line two with a blank line between them, while an
        // empty text starts directly with line one.
        for (const AgentAttachment &attachment : attachments) {
            if (!all.isEmpty())
                all += QStringLiteral("\n\n");
            all += attachment.line();
        }
        if (all.isEmpty())
            return {};
        return {ChatTurn::user(all)};
    }
    // Tested before the text and calls, so a message marked as an error yields nothing even if it
    // holds either.
    if (isError)
        return {};
    // The assistant turn must name exactly the calls that are answered after it. With calls A, B
    // and C where B has no result, the turn lists A and C, and the answers to A and C follow in
    // that order: three turns in all.
    QList<ToolCall> answered;
    for (const AgentToolCall &call : calls) {
        if (call.result)
            answered.append(call.call());
    }
    if (text.isEmpty() && answered.isEmpty())
        return {};
    QList<ChatTurn> result {ChatTurn {ChatTurn::Role::assistant, text, answered, {}, {}, {}}};
    for (const AgentToolCall &call : calls) {
        if (call.result)
            result.append(ChatTurn::answer(*call.result, call.call(), call.failed));
    }
    return result;
}

QString AgentMessage::roleName(Role role)
{
    // Any role other than user is written as "assistant", so a new role needs its own case here
    // and a place in the list that roleFromName() walks.
    return role == Role::user ? QStringLiteral("user") : QStringLiteral("assistant");
}

std::optional<AgentMessage::Role> AgentMessage::roleFromName(QStringView name)
{
    // Compares with the names roleName() writes, so both directions share one spelling; the match
    // is case-sensitive.
    for (const Role role : {Role::user, Role::assistant}) {
        if (roleName(role) == name)
            return role;
    }
    return std::nullopt;
}

QJsonObject AgentMessage::toJson() const
{
    QJsonArray callArray;
    for (const AgentToolCall &call : calls)
        callArray.append(call.toJson());
    QJsonArray attachmentArray;
    for (const AgentAttachment &attachment : attachments)
        attachmentArray.append(attachment.toJson());
    QJsonObject object {{QStringLiteral("id"), Json::uuidText(id)},
        {QStringLiteral("role"), roleName(role)}, {QStringLiteral("text"), text},
        {QStringLiteral("calls"), callArray}, {QStringLiteral("isError"), isError},
        {QStringLiteral("attachments"), attachmentArray}};
    // An empty note is still a note: it is written as "" and reads back as present, while no note
    // leaves the key out.
    if (note)
        object.insert(QStringLiteral("note"), *note);
    return object;
}

namespace {

// Reads an optional array of records; false, with `error` set, when the member is there but is
// no array or one of its entries does not read.
template <typename Record>
bool readList(const QJsonObject &object, const QString &key, QList<Record> &into, QString &error)
{
    // Only an absent key counts as undefined. An explicit JSON null is a value that is no array,
    // so it fails below.
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return true;
    if (!value.isArray()) {
        error = QStringLiteral("its \"%1\" is not an array").arg(key);
        return false;
    }
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isObject()) {
            error = QStringLiteral("an entry of its \"%1\" is not an object").arg(key);
            return false;
        }
        // The record writes its own reason into the error. Entries read before the bad one stay in
        // the list, so the caller has to discard the whole message on false.
        std::optional<Record> record = Record::fromJson(entry.toObject(), &error);
        if (!record)
            return false;
        into.append(std::move(*record));
    }
    return true;
}

} // namespace

std::optional<AgentMessage> AgentMessage::fromJson(const QJsonObject &object, QString *error)
{
    QString problem;
    const auto fail = [error](QString what) {
        if (error)
            *error = std::move(what);
        return std::nullopt;
    };
    const QJsonValue roleValue = object.value(QStringLiteral("role"));
    const std::optional<Role> role = roleFromName(roleValue.toString());
    if (!roleValue.isString() || !role)
        return fail(QStringLiteral("a message has no \"role\" of \"user\" or \"assistant\""));
    AgentMessage message {QUuid::createUuid(), *role, {}, {}, std::nullopt, false, {}};
    const QJsonValue id = object.value(QStringLiteral("id"));
    if (!id.isUndefined()) {
        const std::optional<QUuid> uuid = Json::uuid(id);
        if (!uuid)
            return fail(QStringLiteral("a message has an \"id\" that is not a UUID"));
        message.id = *uuid;
    }
    const QJsonValue text = object.value(QStringLiteral("text"));
    const QJsonValue note = object.value(QStringLiteral("note"));
    const QJsonValue isError = object.value(QStringLiteral("isError"));
    // Checked before the conversions below, which would quietly turn a wrong type into a default:
    // an "isError" of "yes" would read as false.
    if ((!text.isUndefined() && !text.isString()) || (!note.isUndefined() && !note.isString())
        || (!isError.isUndefined() && !isError.isBool()))
        return fail(QStringLiteral("a message holds a \"text\", \"note\" or \"isError\" of the "
                                   "wrong type"));
    message.text = text.toString();
    if (note.isString())
        message.note = note.toString();
    message.isError = isError.toBool(false);
    // The second list is not read when the first fails, so the problem reported is that of the
    // first failure.
    if (!readList(object, QStringLiteral("calls"), message.calls, problem)
        || !readList(object, QStringLiteral("attachments"), message.attachments, problem))
        return fail(problem);
    return message;
}

QDebug operator<<(QDebug debug, const AgentMessage &message)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "AgentMessage(" << message.id << ", " << AgentMessage::roleName(message.role)
                    << ", " << message.text;
    if (!message.calls.isEmpty())
        debug << ", calls " << message.calls;
    if (message.note)
        debug << ", note " << *message.note;
    if (message.isError)
        debug << ", error";
    if (!message.attachments.isEmpty())
        debug << ", attachments " << message.attachments;
    return debug << ')';
}
