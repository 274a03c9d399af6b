#include "WexaCore/Providers/ErrorAnswer.h"

#include "WexaCore/Support/PerceivedText.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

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

// OpenAI and Grok both answer a wrong key with this sentence, Grok with the status 400.
bool refusesKey(const QString &message)
{
    return message.startsWith(QLatin1String("Incorrect API key provided"));
}

// The name OpenAI's error object gives its error: the code
// ("unsupported_country_region_territory") before the broader type ("request_forbidden").
// OpenRouter's code is the status, a number; its moderation names the reasons the input was
// flagged instead.
QString openAIType(const QJsonObject &error)
{
    for (const QString &key : {QStringLiteral("code"), QStringLiteral("type")}) {
        const QString name = text(error, key);
        if (!name.isEmpty())
            return name;
    }
    QStringList reasons;
    const QJsonArray flagged = error.value(QStringLiteral("metadata"))
                                   .toObject()
                                   .value(QStringLiteral("reasons"))
                                   .toArray();
    for (const QJsonValue &reason : flagged) {
        if (reason.isString())
            reasons.append(reason.toString());
    }
    return reasons.join(QStringLiteral(", "));
}

// The line of a page's plain text worth showing is at most this long.
constexpr qsizetype shortLine = 200;

// Markup as plain text: tags become line breaks, the common entities their characters.
QString withoutTags(QString markup)
{
    static const QRegularExpression hidden(QStringLiteral("<(script|style)\\b.*?</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    markup.remove(hidden);
    markup.replace(tag, QStringLiteral("\n"));
    static const std::pair<const char *, const char *> entities[] {{"&lt;", "<"}, {"&gt;", ">"},
        {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
    for (const auto &[entity, character] : entities)
        markup.replace(QLatin1String(entity), QLatin1String(character));
    return markup;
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
    case Provider::Shape::anthropic: {
        Reading reading {text(error.toObject(), QStringLiteral("message")), {}};
        reading.hints.type = text(error.toObject(), QStringLiteral("type"));
        return reading;
    }
    case Provider::Shape::openAI: {
        // Most speak OpenAI's error object; Grok and Ollama's own routes give the text alone.
        Reading reading {
            error.isString() ? error.toString() : text(error.toObject(), QStringLiteral("message")),
            {}};
        reading.hints.keyRefused = refusesKey(reading.message);
        reading.hints.type = openAIType(error.toObject());
        return reading;
    }
    case Provider::Shape::onDevice:
        break;
    }
    return {};
}

int statusOf(const QJsonObject &error)
{
    const QJsonValue code = error.value(QStringLiteral("code"));
    const double number = code.toDouble(0);
    if (code.isDouble() && number >= 100 && number <= 599 && number == std::trunc(number))
        return int(number);
    // Anthropic's error types, the codes of the OpenAI shape, Gemini's statuses.
    static const QHash<QString, int> statuses {{QStringLiteral("invalid_request_error"), 400},
        {QStringLiteral("authentication_error"), 401}, {QStringLiteral("billing_error"), 402},
        {QStringLiteral("permission_error"), 403}, {QStringLiteral("not_found_error"), 404},
        {QStringLiteral("request_too_large"), 413}, {QStringLiteral("rate_limit_error"), 429},
        {QStringLiteral("api_error"), 500}, {QStringLiteral("timeout_error"), 504},
        {QStringLiteral("overloaded_error"), 529}, {QStringLiteral("invalid_api_key"), 401},
        {QStringLiteral("insufficient_quota"), 429}, {QStringLiteral("rate_limit_exceeded"), 429},
        {QStringLiteral("server_error"), 500}, {QStringLiteral("INVALID_ARGUMENT"), 400},
        {QStringLiteral("UNAUTHENTICATED"), 401}, {QStringLiteral("PERMISSION_DENIED"), 403},
        {QStringLiteral("NOT_FOUND"), 404}, {QStringLiteral("RESOURCE_EXHAUSTED"), 429},
        {QStringLiteral("INTERNAL"), 500}, {QStringLiteral("UNAVAILABLE"), 503},
        {QStringLiteral("DEADLINE_EXCEEDED"), 504}};
    for (const QString &key :
        {QStringLiteral("type"), QStringLiteral("code"), QStringLiteral("status")}) {
        const int status = statuses.value(text(error, key));
        if (status != 0)
            return status;
    }
    return 0;
}

QString readable(const QString &text)
{
    if (!text.trimmed().startsWith(QLatin1Char('<')))
        return text;
    static const QRegularExpression title(QStringLiteral("<title\\b[^>]*>(.*?)</title\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch found = title.match(text); found.hasMatch()) {
        const QString shown = withoutTags(found.captured(1)).simplified();
        if (!shown.isEmpty())
            return PerceivedText::left(shown, shortLine);
    }
    for (const QString &line : withoutTags(text).split(QLatin1Char('\n'))) {
        const QString shown = line.simplified();
        if (!shown.isEmpty())
            return PerceivedText::length(shown) <= shortLine ? shown : QString();
    }
    return QString();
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
