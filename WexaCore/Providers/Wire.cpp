#include "WexaCore/Providers/Wire.h"

#include "WexaCore/Providers/ProviderError.h"
#include "WexaCore/Providers/WireBodies.h"
#include "WexaCore/Support/Json.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace Wire {

namespace {

QString appendedPath(const QUrl &base, const QString &suffix)
{
    QString path = base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path + suffix;
}

} // namespace

QUrl url(Provider provider, const QUrl &base, const QString &model, bool stream)
{
    QString suffix;
    switch (provider.shape()) {
    case Provider::Shape::onDevice:
        throw ProviderError::badURL(QStringLiteral("Apple models do not use HTTP."));
    case Provider::Shape::openAI:
        suffix = QStringLiteral("/chat/completions");
        break;
    case Provider::Shape::anthropic:
        suffix = QStringLiteral("/messages");
        break;
    case Provider::Shape::gemini:
        suffix = QStringLiteral("/models/") + model
            + (stream ? QStringLiteral(":streamGenerateContent")
                      : QStringLiteral(":generateContent"));
        break;
    }
    if (!base.isValid() || base.isRelative())
        throw ProviderError::badURL(base.toString());
    QUrl result = base;
    // Decoded mode: characters a path cannot hold (in a model name) are percent-encoded.
    result.setPath(appendedPath(base, suffix), QUrl::DecodedMode);
    if (provider.shape() == Provider::Shape::gemini && stream)
        result.setQuery(QStringLiteral("alt=sse"));
    if (!result.isValid())
        throw ProviderError::badURL(base.toString());
    return result;
}

Headers headers(Provider provider, const std::optional<QString> &key)
{
    Headers result {{"Content-Type", "application/json"}};
    const bool hasKey = key && !key->isEmpty();
    if (provider.needsKey() && !hasKey)
        throw ProviderError::noKey(provider);
    switch (provider.shape()) {
    case Provider::Shape::onDevice:
        break;
    case Provider::Shape::anthropic:
        result.append(Headers::value_type("x-api-key", key->toUtf8()));
        result.append(Headers::value_type("anthropic-version", "2023-06-01"));
        break;
    case Provider::Shape::gemini:
        result.append(Headers::value_type("x-goog-api-key", key->toUtf8()));
        break;
    case Provider::Shape::openAI:
        if (hasKey)
            result.append(Headers::value_type("Authorization", "Bearer " + key->toUtf8()));
        break;
    }
    return result;
}

QByteArray body(Provider provider, const QString &model, const QList<ChatTurn> &turns,
    const QList<ToolSpec> &tools, bool stream, std::optional<int> maxOutput)
{
    switch (provider.shape()) {
    case Provider::Shape::onDevice:
        throw ProviderError::badURL(QStringLiteral("Apple models do not use HTTP."));
    case Provider::Shape::openAI:
        return Json::compact(WireBodies::openAI(model, turns, tools, stream));
    case Provider::Shape::anthropic:
        return Json::compact(WireBodies::anthropic(model, turns, tools, stream, maxOutput));
    case Provider::Shape::gemini:
        return Json::compact(WireBodies::gemini(turns, tools));
    }
    Q_UNREACHABLE();
}

} // namespace Wire
