#include "WexaCore/Providers/ProviderError.h"

#include "WexaCore/Support/PerceivedText.h"

ProviderError::ProviderError(
    Kind kind, std::optional<Provider> provider, int status, QString detail, ErrorHints hints)
    : TolvanError(describe(kind, provider, status, detail))
    , m_kind(kind)
    , m_provider(provider)
    , m_status(status)
    , m_detail(std::move(detail))
    , m_hints(hints)
{ }

ProviderError ProviderError::noKey(Provider provider)
{
    return {Kind::noKey, provider, 0, {}};
}

ProviderError ProviderError::badURL(QString address)
{
    return {Kind::badURL, std::nullopt, 0, std::move(address)};
}

ProviderError ProviderError::http(int status, QString message, ErrorHints hints)
{
    return {Kind::http, std::nullopt, status, std::move(message), hints};
}

ProviderError ProviderError::inStream(QString message, int status)
{
    return {Kind::inStream, std::nullopt, status, std::move(message)};
}

ProviderError ProviderError::stopped(QString reason)
{
    return {Kind::stopped, std::nullopt, 0, std::move(reason)};
}

ProviderError ProviderError::cutOff(QString reason)
{
    return {Kind::cutOff, std::nullopt, 0, std::move(reason)};
}

ProviderError ProviderError::emptyAnswer()
{
    return {Kind::emptyAnswer, std::nullopt, 0, {}};
}

ProviderError ProviderError::secondReader()
{
    return {Kind::secondReader, std::nullopt, 0, {}};
}

ProviderError ProviderError::closed()
{
    return {Kind::closed, std::nullopt, 0, {}};
}

ProviderError ProviderError::tooLong(QString what)
{
    return {Kind::tooLong, std::nullopt, 0, std::move(what)};
}

ProviderError ProviderError::unfinished()
{
    return {Kind::unfinished, std::nullopt, 0, {}};
}

QString ProviderError::describe(
    Kind kind, std::optional<Provider> provider, int status, const QString &detail)
{
    switch (kind) {
    case Kind::noKey:
        return QStringLiteral("No key stored for ") + provider->name()
            + QStringLiteral(". Add one in Settings, Providers.");
    case Kind::badURL:
        return QStringLiteral("\"") + detail + QStringLiteral("\" is not an address I can use.");
    case Kind::http:
        return QStringLiteral("The provider answered ") + QString::number(status)
            + QStringLiteral(". ")
            + (detail.isEmpty() ? QStringLiteral("No message.")
                                : PerceivedText::left(detail, maxShown));
    case Kind::inStream:
        return QStringLiteral("The provider stopped with an error: ")
            + PerceivedText::left(detail, maxShown);
    case Kind::stopped:
        return QStringLiteral("The model stopped before answering (") + detail
            + QStringLiteral(").");
    case Kind::cutOff:
        return QStringLiteral("The reply was cut off in a tool call")
            + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')'))
            + QStringLiteral(", so the call was not run.");
    case Kind::emptyAnswer:
        return QStringLiteral("The provider answered with nothing.");
    case Kind::secondReader:
        return QStringLiteral("Cannot read the reply twice at once. Another reader is waiting "
                              "for its next part.");
    case Kind::closed:
        return QStringLiteral("Cannot read the rest of the reply. It was closed before it ended.");
    case Kind::tooLong:
        return QStringLiteral("The reply was too long to read: ") + detail
            + QStringLiteral(". It was stopped there.");
    case Kind::unfinished:
        return QStringLiteral(
            "The reply was cut off before the provider finished it, so it may be incomplete.");
    }
    Q_UNREACHABLE();
}

QDebug operator<<(QDebug debug, const ProviderError &error)
{
    QDebugStateSaver saver(debug);
    return debug.nospace() << "ProviderError(" << error.message() << ')';
}
