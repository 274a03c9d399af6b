#include "WexaCore/Providers/StreamAssembler.h"

#include "WexaCore/Providers/ErrorAnswer.h"
#include "WexaCore/Support/Blanks.h"
#include "WexaCore/Support/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <cmath>
#include <limits>

namespace {

// An index that is not a whole number an int holds reads as 0; it is tested before it is
// converted, as converting a number past the int range is undefined.
int indexOf(const QJsonObject &object)
{
    const QJsonValue index = object.value(QStringLiteral("index"));
    const double number = index.toDouble(-1);
    if (!index.isDouble() || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max() || number != std::trunc(number))
        return 0;
    return int(number);
}

// Whether an OpenAI-style fragment starts a call of its own at an index that already feeds
// `call`: it names another id, or it names a function after the call's arguments were whole.
bool startsCall(const StreamAssembler::PendingCall &call, const QString &id, const QString &name)
{
    if (!id.isEmpty())
        return !call.id.isEmpty() && id != call.id;
    return !name.isEmpty() && !call.name.isEmpty() && Json::parseObject(call.args.toUtf8());
}

QJsonArray objectArray(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    for (const QJsonValue &entry : array) {
        if (!entry.isObject())
            return {};
    }
    return array;
}

} // namespace

bool StreamAssembler::isAbnormal(const std::optional<QString> &reason)
{
    // The ends of a whole answer in the three shapes; providers add abnormal reasons often
    // (Gemini's LANGUAGE, IMAGE_SAFETY, TOO_MANY_TOOL_CALLS), so every other one is abnormal.
    static const QStringList normal {QStringLiteral("stop"), QStringLiteral("end_turn"),
        QStringLiteral("tool_use"), QStringLiteral("tool_calls"), QStringLiteral("function_call"),
        QStringLiteral("stop_sequence")};
    return reason && !reason->isEmpty() && !normal.contains(reason->toLower());
}

QList<ChatEvent> StreamAssembler::feed(const QString &rawLine)
{
    const QString line = Blanks::trimmed(rawLine).toString();
    if (line.isEmpty())
        return {};
    if (line.startsWith(QLatin1Char('{'))) {
        // A provider that answers with a plain JSON error instead of events.
        if (const std::optional<QJsonObject> object = Json::parseObject(line.toUtf8()))
            readError(*object);
        return {};
    }
    if (m_provider.shape() == Provider::Shape::onDevice)
        return {};
    if (!line.startsWith(QLatin1String("data:")))
        return {};
    const QString payload = Blanks::trimmed(QStringView(line).mid(5)).toString();
    if (payload == QLatin1String("[DONE]") && m_provider.shape() != Provider::Shape::anthropic) {
        // The last line of an OpenAI-style stream; Gemini documents no such line.
        if (m_provider.shape() == Provider::Shape::openAI)
            m_ended = true;
        return {};
    }
    const std::optional<QJsonObject> object = Json::parseObject(payload.toUtf8());
    if (!object || readError(*object))
        return {};
    switch (m_provider.shape()) {
    case Provider::Shape::anthropic:
        return readAnthropic(*object);
    case Provider::Shape::openAI:
        return readOpenAI(*object);
    case Provider::Shape::gemini:
        return readGemini(*object);
    case Provider::Shape::onDevice:
        return {};
    }
    Q_UNREACHABLE();
}

QList<ChatEvent> StreamAssembler::finish()
{
    QList<ChatEvent> events;
    for (const PendingCall &call : std::as_const(m_calls)) {
        if (call.name.isEmpty())
            continue;
        if (std::optional<ChatEvent> event = complete(call))
            events.append(std::move(*event));
    }
    m_calls.clear();
    m_fed.clear();
    return events;
}

StreamAssembler::PendingCall &StreamAssembler::started(int index)
{
    m_fed.insert(index, m_started);
    return m_calls[m_started++];
}

std::optional<ChatEvent> StreamAssembler::complete(const PendingCall &call)
{
    if (call.args.isEmpty())
        return ChatEvent::call({call.id, call.name, QStringLiteral("{}"), std::nullopt});
    // Arguments cut off by the output limit or an early end are no call to run.
    if (!Json::parseObject(call.args.toUtf8())) {
        m_cutCall = true;
        return std::nullopt;
    }
    return ChatEvent::call({call.id, call.name, call.args, std::nullopt});
}

bool StreamAssembler::readError(const QJsonObject &object)
{
    const QJsonValue error = object.value(QStringLiteral("error"));
    if (error.isString()) {
        m_failure = error.toString();
        return true;
    }
    if (!error.isObject())
        return false;
    const QJsonObject details = error.toObject();
    m_failureStatus = ErrorAnswer::statusOf(details);
    const QJsonValue message = details.value(QStringLiteral("message"));
    const QJsonValue type = details.value(QStringLiteral("type"));
    if (message.isString())
        m_failure = message.toString();
    else if (type.isString())
        m_failure = type.toString();
    else
        m_failure = QStringLiteral("Unknown provider error.");
    return true;
}

QList<ChatEvent> StreamAssembler::readAnthropic(const QJsonObject &object)
{
    const QJsonValue typeValue = object.value(QStringLiteral("type"));
    if (!typeValue.isString())
        return {};
    const QString type = typeValue.toString();
    const int index = indexOf(object);
    if (type == QLatin1String("content_block_start")) {
        const QJsonObject block = object.value(QStringLiteral("content_block")).toObject();
        if (block.value(QStringLiteral("type")).toString() == QLatin1String("tool_use")) {
            started(index) = {block.value(QStringLiteral("id")).toString(),
                block.value(QStringLiteral("name")).toString(), QString()};
        }
        return {};
    }
    if (type == QLatin1String("content_block_delta")) {
        const QJsonObject delta = object.value(QStringLiteral("delta")).toObject();
        const QString kind = delta.value(QStringLiteral("type")).toString();
        if (kind == QLatin1String("text_delta") && delta.value(QStringLiteral("text")).isString())
            return {ChatEvent::text(delta.value(QStringLiteral("text")).toString())};
        const QJsonValue piece = delta.value(QStringLiteral("partial_json"));
        const auto key = m_fed.constFind(index);
        if (kind == QLatin1String("input_json_delta") && piece.isString() && key != m_fed.cend())
            m_calls[*key].args += piece.toString();
        return {};
    }
    if (type == QLatin1String("content_block_stop")) {
        const auto key = m_fed.constFind(index);
        if (key == m_fed.cend() || m_calls.value(*key).name.isEmpty())
            return {};
        const std::optional<ChatEvent> event = complete(m_calls.take(*key));
        m_fed.erase(key);
        if (!event)
            return {};
        return {*event};
    }
    if (type == QLatin1String("message_delta")) {
        const QJsonValue reason
            = object.value(QStringLiteral("delta")).toObject().value(QStringLiteral("stop_reason"));
        if (reason.isString())
            m_stopReason = reason.toString();
    }
    if (type == QLatin1String("message_stop"))
        m_ended = true;
    return {};
}

QList<ChatEvent> StreamAssembler::readOpenAI(const QJsonObject &object)
{
    const QJsonArray choices = objectArray(object.value(QStringLiteral("choices")));
    if (choices.isEmpty())
        return {};
    const QJsonObject choice = choices.first().toObject();
    const QJsonObject delta = choice.value(QStringLiteral("delta")).toObject();
    QList<ChatEvent> events;
    // A refusal is the model's answer in place of content, so it is shown as the reply's text.
    for (const QString &key : {QStringLiteral("content"), QStringLiteral("refusal")}) {
        const QString piece = delta.value(key).toString();
        if (!piece.isEmpty())
            events.append(ChatEvent::text(piece));
    }
    const QJsonValue fragments = delta.value(QStringLiteral("tool_calls"));
    if (fragments.isArray()) {
        for (const QJsonValue &entry : objectArray(fragments)) {
            const QJsonObject fragment = entry.toObject();
            const int index = indexOf(fragment);
            const QString id = fragment.value(QStringLiteral("id")).toString();
            const QJsonObject function = fragment.value(QStringLiteral("function")).toObject();
            const QString name = function.value(QStringLiteral("name")).toString();
            const auto key = m_fed.constFind(index);
            PendingCall &call = key == m_fed.cend() || startsCall(m_calls.value(*key), id, name)
                ? started(index)
                : m_calls[*key];
            if (!id.isEmpty())
                call.id = id;
            if (!name.isEmpty())
                call.name = name;
            const QJsonValue args = function.value(QStringLiteral("arguments"));
            if (args.isString())
                call.args += args.toString();
        }
    }
    const QJsonValue reason = choice.value(QStringLiteral("finish_reason"));
    if (reason.isString()) {
        m_stopReason = reason.toString();
        m_ended = true;
        events.append(finish());
    }
    return events;
}

QList<ChatEvent> StreamAssembler::readGemini(const QJsonObject &object)
{
    const QJsonValue blockReason = object.value(QStringLiteral("promptFeedback"))
                                       .toObject()
                                       .value(QStringLiteral("blockReason"));
    if (blockReason.isString()) {
        m_failure = QStringLiteral("The provider blocked the prompt (") + blockReason.toString()
            + QStringLiteral(").");
        return {};
    }
    const QJsonArray candidates = objectArray(object.value(QStringLiteral("candidates")));
    if (candidates.isEmpty())
        return {};
    const QJsonObject candidate = candidates.first().toObject();
    const QJsonValue finishReason = candidate.value(QStringLiteral("finishReason"));
    if (finishReason.isString()) {
        m_stopReason = finishReason.toString();
        m_ended = true;
        // Gemini drops a call it could not form and says so only in the finish reason.
        if (m_stopReason->compare(QLatin1String("MALFORMED_FUNCTION_CALL"), Qt::CaseInsensitive)
            == 0)
            m_cutCall = true;
    }
    QList<ChatEvent> events;
    const QJsonArray parts = objectArray(
        candidate.value(QStringLiteral("content")).toObject().value(QStringLiteral("parts")));
    for (const QJsonValue &entry : parts) {
        const QJsonObject part = entry.toObject();
        if (part.value(QStringLiteral("thought")).toBool(false))
            continue;
        const QString text = part.value(QStringLiteral("text")).toString();
        if (!text.isEmpty())
            events.append(ChatEvent::text(text));
        const QJsonObject function = part.value(QStringLiteral("functionCall")).toObject();
        const QJsonValue name = function.value(QStringLiteral("name"));
        if (!name.isString())
            continue;
        const QJsonValue args = function.value(QStringLiteral("args"));
        const QString arguments = args.isObject() || args.isArray()
            ? QString::fromUtf8(Json::compact(args))
            : QStringLiteral("{}");
        const QJsonValue signature = part.value(QStringLiteral("thoughtSignature"));
        // Gemini names a call only sometimes; the answer must then carry that id.
        const QString given = function.value(QStringLiteral("id")).toString();
        const QString id = given.isEmpty()
            ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
            : given;
        events.append(ChatEvent::call({id, name.toString(), arguments,
            signature.isString() ? std::optional(signature.toString()) : std::nullopt}));
    }
    return events;
}
