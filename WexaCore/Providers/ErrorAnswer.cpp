#include "ErrorAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ErrorAnswer {

namespace {

// Far beyond any wait worth telling, and well inside what the clock type holds.
constexpr double longestWait = 1e9;

std::optional<std::chrono::seconds> wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0 || seconds > longestWait)
        return std::nullopt;
    return std::chrono::seconds(std::max<qint64>(1, qint64(std::ceil(seconds))));
}

// Gemini writes a wait as a protobuf duration: decimal seconds and an "s" ("37s", "0.5s").
std::optional<std::chrono::seconds> duration(const QString &text)
{
    if (!text.endsWith(QLatin1Char('s')))
        return std::nullopt;
    const QByteArray digits = text.chopped(1).toLatin1();
    double seconds = 0;
    const auto [end, error] = std::from_chars(digits.begin(), digits.end(), seconds);
    if (error != std::errc() || end != digits.end())
        return std::nullopt;
    return wholeSeconds(seconds);
}

QString text(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

// Gemini: the message with its status, and the hints of the google.rpc details.
Reading readGemini(const QJsonObject &error)
{
    Reading reading;
    const QString message = text(error, QStringLiteral("message"));
    const QString status = text(error, QStringLiteral("status"));
    if (!message.isEmpty())
        reading.message = status.isEmpty()
            ? message
            : message + QStringLiteral(" (") + status + QLatin1Char(')');
    for (const QJsonValue &entry : error.value(QStringLiteral("details")).toArray()) {
        const QJsonObject detail = entry.toObject();
        const QString type = text(detail, QStringLiteral("@type"));
        if (type.endsWith(QLatin1String("google.rpc.ErrorInfo"))
            && text(detail, QStringLiteral("reason")) == QLatin1String("API_KEY_INVALID"))
            reading.hints.keyRefused = true;
        if (type.endsWith(QLatin1String("google.rpc.RetryInfo")))
            reading.hints.wait = duration(text(detail, QStringLiteral("retryDelay")));
    }
    return reading;
}

// Gemini's streaming endpoint may wrap its error in an array of one.
QJsonObject topObject(const QJsonDocument &document)
{
    if (document.isArray())
        return document.array().at(0).toObject();
    return document.object();
}

} // namespace

Reading read(Provider provider, const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue error = topObject(document).value(QStringLiteral("error"));
    switch (provider.shape()) {
    case Provider::Shape::gemini:
        return readGemini(error.toObject());
    case Provider::Shape::anthropic:
        return {text(error.toObject(), QStringLiteral("message")), {}};
    case Provider::Shape::openAI:
        // Most speak OpenAI's error object; Grok and Ollama's own routes give the text alone.
        if (error.isString())
            return {error.toString(), {}};
        return {text(error.toObject(), QStringLiteral("message")), {}};
    case Provider::Shape::onDevice:
        break;
    }
    return {};
}

std::optional<std::chrono::seconds> retryAfter(const QByteArray &header)
{
    const QByteArray digits = header.trimmed();
    qint64 seconds = 0;
    const auto [end, error] = std::from_chars(digits.begin(), digits.end(), seconds);
    if (digits.isEmpty() || error != std::errc() || end != digits.end())
        return std::nullopt;
    return wholeSeconds(double(seconds));
}

} // namespace ErrorAnswer
