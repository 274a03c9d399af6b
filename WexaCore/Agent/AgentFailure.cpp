/*
 * Turns the exception that ended a turn into advice for the user, and tells a full context apart
 * from a reply that hit its output limit. The explanation tries its rules from the most specific
 * to the most general: length stops, context overflow, transport failures, HTTP statuses, then
 * other stops. The first rule that matches decides the text, so their order matters. Matching on
 * provider messages is done on lower-case copies, as substrings, except for the length stop, which
 * compares the whole reason.
 */
#include "WexaCore/Agent/AgentFailure.h"

#include "WexaCore/Providers/ProviderError.h"
#include "WexaCore/Providers/TransportError.h"

#include <QStringList>

namespace AgentFailure {

namespace {

const QString contextAdvice
    = QStringLiteral("Start a new chat, or pick a model with a bigger window.");
const QString ollamaContextAdvice
    = QStringLiteral("Start a new chat, or raise OLLAMA_CONTEXT_LENGTH in Ollama and restart it.");

QString descriptionOf(const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for another class instead of throwing, so a
    // plain standard exception falls through to its what() text, read as UTF-8.
    if (const auto *failure = dynamic_cast<const TolvanError *>(&error))
        return failure->message();
    return QString::fromUtf8(error.what());
}

// The stop reason of a reply that ended early, in words or inside a tool call.
std::optional<QString> stopReason(const ProviderError &error)
{
    // Only these two kinds are read as carrying a stop reason in their detail; for the others the
    // detail must not be taken for one.
    if (error.kind() != ProviderError::Kind::stopped && error.kind() != ProviderError::Kind::cutOff)
        return std::nullopt;
    return error.detail();
}

bool isLengthStop(const ProviderError &error)
{
    const std::optional<QString> reason = stopReason(error);
    if (!reason)
        return false;
    const QString lower = reason->toLower();
    // The whole reason must match, so "MAX_TOKENS" counts but a sentence that merely contains
    // "length" does not.
    return lower == QLatin1String("max_tokens") || lower == QLatin1String("length");
}

bool isFiltered(const QString &reason)
{
    static const QStringList words {QStringLiteral("filter"), QStringLiteral("safety"),
        QStringLiteral("blocklist"), QStringLiteral("prohibited"), QStringLiteral("spii"),
        QStringLiteral("recitation"), QStringLiteral("refusal")};
    const QString lower = reason.toLower();
    for (const QString &word : words) {
        // A substring is enough here, so a reason such as "content_filter" is caught by "filter".
        if (lower.contains(word))
            return true;
    }
    return false;
}

QString explainTransport(const TransportError &error, Provider provider)
{
    const QString name = provider.name();
    switch (error.kind()) {
    case TransportError::Kind::timedOut:
        return name
            + QStringLiteral(" did not answer in time. It may be busy or loading the model. Try "
                             "again.");
    case TransportError::Kind::offline:
        if (provider == Provider::ollama)
            return QStringLiteral("Ollama is not reachable. Start it, then try again.");
        return QStringLiteral("You look offline, or ") + name
            + QStringLiteral(" cannot be reached. Check the connection and try again.");
    // These kinds have no advice of their own and leave the switch for the general sentence, which
    // carries the error's reason.
    case TransportError::Kind::cancelled:
    case TransportError::Kind::other:
        break;
    }
    return QStringLiteral("The connection to ") + name + QStringLiteral(" failed: ")
        + error.reason() + QStringLiteral(".");
}

// The wait a provider asked for, rounded up to whole minutes or hours once it is long.
QString waitText(std::optional<std::chrono::seconds> wait)
{
    if (!wait)
        return QStringLiteral("a minute");
    const qint64 seconds = wait->count();
    // Up to 90 the seconds are shown exactly. Above that, 91 seconds become (91 + 59) / 60 = 2
    // minutes, so the plural "minutes" is always right.
    if (seconds <= 90)
        return seconds == 1 ? QStringLiteral("1 second")
                            : QStringLiteral("%1 seconds").arg(seconds);
    const qint64 minutes = (seconds + 59) / 60;
    if (minutes <= 90)
        return QStringLiteral("%1 minutes").arg(minutes);
    // Rounds up a second time: 5401 seconds give 91 minutes and then 2 hours, while 5400 seconds
    // still read "90 minutes".
    return QStringLiteral("%1 hours").arg((minutes + 59) / 60);
}

// Whether a provider's message is about the key: a missing one, a wrong one, or one without
// the right to what was asked.
bool speaksOfTheKey(const QString &message)
{
    static const QStringList phrases {
        QStringLiteral("api key"), QStringLiteral("api_key"), QStringLiteral("api-key")};
    const QString lower = message.toLower();
    for (const QString &phrase : phrases) {
        if (lower.contains(phrase))
            return true;
    }
    return false;
}

// A 403 is the key's fault only when the provider says so, or says nothing at all; a region
// the provider does not serve or a flagged input is refused with the same status.
bool refusesTheKey(const ProviderError &error)
{
    // The hint counts whatever the status is, so a provider that reports a bad key with a 400
    // still gets the key advice.
    if (error.status() == 401 || error.hints().keyRefused)
        return true;
    return error.status() == 403 && (error.detail().isEmpty() || speaksOfTheKey(error.detail()));
}

QString explainHttp(const ProviderError &error, Provider provider, const QString &description)
{
    const QString name = provider.name();
    const int status = error.status();
    // Must come before the 403 branch below, which is meant for the refusals that are not about
    // the key.
    if (refusesTheKey(error))
        return name + QStringLiteral(" refused the key. Check it in Settings, Providers.\n\n")
            + description;
    if (status == 403) {
        const QString &type = error.hints().type;
        return name + QStringLiteral(" refused the request")
            + (type.isEmpty() ? QString() : QStringLiteral(" (") + type + QLatin1Char(')'))
            + QStringLiteral(".\n\n") + description;
    }
    if (status == 402)
        return name
            + QStringLiteral(" says the account has no credits left. Add credits, or check the "
                             "plan.\n\n")
            + description;
    if (status == 429)
        return name + QStringLiteral(" hit its rate limit or your quota. Wait ")
            + waitText(error.hints().wait) + QStringLiteral(", or check the plan.\n\n")
            + description;
    if (status >= 500)
        return name + QStringLiteral(" is busy or down (") + QString::number(status)
            + QStringLiteral("). Try again in a moment.\n\n") + description;
    // Other statuses, such as 404, have no advice, so the provider's own sentence stands alone.
    return description;
}

} // namespace

bool mentionsOverflow(const QString &text)
{
    // The phrases must stay in lower case, since they are looked up in a lower-case copy of the
    // text.
    static const QStringList phrases {QStringLiteral("context length"),
        QStringLiteral("context_length"), QStringLiteral("context window"),
        QStringLiteral("context_window"), QStringLiteral("too long"),
        QStringLiteral("too many tokens"), QStringLiteral("maximum context"),
        QStringLiteral("token count exceeds"), QStringLiteral("exceeds the maximum"),
        QStringLiteral("prompt is too long"), QStringLiteral("request too large"),
        QStringLiteral("input is too long")};
    const QString lower = text.toLower();
    for (const QString &phrase : phrases) {
        if (lower.contains(phrase))
            return true;
    }
    return false;
}

bool isContextOverflow(const std::exception &error)
{
    const auto *failure = dynamic_cast<const ProviderError *>(&error);
    if (!failure)
        return false;
    switch (failure->kind()) {
    case ProviderError::Kind::http:
        // The phrases are broad, so for HTTP errors they count only with a 400. A 429 that says
        // "request too large" stays a rate limit and does not lead to folding.
        return failure->status() == 413
            || (failure->status() == 400 && mentionsOverflow(failure->detail()));
    case ProviderError::Kind::inStream:
    case ProviderError::Kind::stopped:
        return mentionsOverflow(failure->detail());
    // A reply that was cut off is not an overflow here, whatever its detail says.
    default:
        return false;
    }
}

bool isOutputCut(const std::exception &error, Provider provider)
{
    const auto *failure = dynamic_cast<const ProviderError *>(&error);
    return failure && provider != Provider::ollama && isLengthStop(*failure);
}

QString explain(const std::exception &error, Provider provider)
{
    const QString description = descriptionOf(error);
    // Tested first, so a length stop gets the advice to ask for smaller steps and not the general
    // text for stopped replies further down.
    if (isOutputCut(error, provider))
        return QStringLiteral("The reply was cut off: the model hit its output limit before it "
                              "finished, most often a whole script written in one go. Ask for it "
                              "in smaller steps, one module at a time, or try again.\n\n")
            + description;
    const auto *failure = dynamic_cast<const ProviderError *>(&error);
    // Ollama's length stop needs this branch of its own: isOutputCut leaves Ollama out, and the
    // bare reason "length" matches none of the overflow phrases.
    if (failure && provider == Provider::ollama && isLengthStop(*failure))
        return QStringLiteral("The chat is too long for this model. ") + ollamaContextAdvice
            + QStringLiteral("\n\n") + description;
    // Must precede the HTTP advice, which has no rule for 400 or 413 and would show the bare
    // description.
    if (isContextOverflow(error))
        return QStringLiteral("The chat is too long for this model. ")
            + (provider == Provider::ollama ? ollamaContextAdvice : contextAdvice)
            + QStringLiteral("\n\n") + description;
    if (const auto *transport = dynamic_cast<const TransportError *>(&error))
        return explainTransport(*transport, provider);
    // From here on the error is a ProviderError, so the pointer can be used without another check.
    if (!failure)
        return description;
    // An error inside a stream that names its status gets the advice of that status.
    if (failure->kind() == ProviderError::Kind::http
        || (failure->kind() == ProviderError::Kind::inStream && failure->status() != 0))
        return explainHttp(*failure, provider, description);
    if (failure->kind() == ProviderError::Kind::stopped) {
        return description + QLatin1Char(' ')
            + (isFiltered(failure->detail())
                    ? QStringLiteral("A content filter stopped it. Rephrase, or try another model.")
                    : QStringLiteral("Try again, or start a new chat."));
    }
    // Reached by an error inside the stream without a status, and by a cut-off reply whose reason
    // is not a length stop.
    return description;
}

} // namespace AgentFailure
