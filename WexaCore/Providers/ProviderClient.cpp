#include "WexaCore/Providers/ProviderClient.h"

#include "WexaCore/Providers/ErrorBody.h"
#include "WexaCore/Providers/HttpFetch.h"
#include "WexaCore/Providers/KeyStore.h"
#include "WexaCore/Providers/OutputLimits.h"
#include "WexaCore/Providers/ProviderError.h"
#include "WexaCore/Providers/ReplyStream.h"
#include "WexaCore/Providers/TransportError.h"
#include "WexaCore/Providers/Wire.h"
#include "WexaCore/Support/Json.h"

const QString ProviderClient::testPrompt = QStringLiteral("Reply with the single word: ready");

ProviderClient::ProviderClient(Provider provider, std::optional<QString> key,
    std::optional<QString> baseURL, std::shared_ptr<QNetworkAccessManager> session)
    : m_provider(provider)
    , m_key(std::move(key))
    , m_session(std::move(session))
{
    if (baseURL) {
        const QUrl given(*baseURL, QUrl::StrictMode);
        if (given.isValid() && !given.isRelative())
            m_base = given;
    }
    if (m_base.isEmpty())
        m_base = provider.baseURL();
    if (m_base.isEmpty() || provider == Provider::apple)
        throw ProviderError::badURL(provider.name());
    if (!m_session)
        m_session = std::make_shared<QNetworkAccessManager>();
}

ProviderClient::Request ProviderClient::request(const QString &model, const QList<ChatTurn> &turns,
    const QList<ToolSpec> &tools, bool stream, std::optional<int> maxOutput) const
{
    QNetworkRequest request(Wire::url(m_provider, m_base, model, stream));
    request.setTransferTimeout(std::chrono::milliseconds(requestTimeout).count());
    for (const auto &[name, value] : Wire::headers(m_provider, m_key))
        request.setRawHeader(name, value);
    return {request, Wire::body(m_provider, model, turns, tools, stream, maxOutput)};
}

std::unique_ptr<ReplyStream> ProviderClient::stream(
    const QString &model, const QList<ChatTurn> &turns, const QList<ToolSpec> &tools) const
{
    Request first = request(model, turns, tools, true, std::nullopt);
    return std::unique_ptr<ReplyStream>(
        new ReplyStream(*this, std::move(first), model, turns, tools));
}

QString ProviderClient::body(const QByteArray &bytes)
{
    ErrorBody collected;
    collected.push(bytes);
    return collected.text(true);
}

QString ProviderClient::redacted(QString text) const
{
    if (m_key && !m_key->isEmpty())
        text.replace(*m_key, KeyStore::masked(*m_key));
    return text;
}

QNetworkRequest ProviderClient::getRequest(const QUrl &url, std::chrono::seconds timeout) const
{
    QNetworkRequest request(url);
    request.setTransferTimeout(std::chrono::milliseconds(timeout).count());
    for (const auto &[name, value] : Wire::headers(m_provider, m_key)) {
        if (name != "Content-Type")
            request.setRawHeader(name, value);
    }
    return request;
}

QCoro::Task<std::optional<int>> ProviderClient::outputLimit(QString model) const
{
    const ProviderClient self = *this;
    if (const std::optional<int> known = OutputLimits::get(self.m_provider, model))
        co_return known;
    if (self.m_provider != Provider::anthropic)
        co_return std::nullopt;
    QUrl url = self.m_base;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("models/") + model, QUrl::DecodedMode);
    QNetworkRequest request;
    try {
        request = self.getRequest(url, modelInfoTimeout);
    } catch (const ProviderError &) {
        co_return std::nullopt;
    }
    HttpFetch::Answer answer;
    try {
        auto fetching = HttpFetch::get(self.m_session, request);
        answer = co_await std::move(fetching);
    } catch (const TransportError &) {
        co_return std::nullopt;
    }
    if (!answer.succeeded())
        co_return std::nullopt;
    const QJsonValue limit = Json::parseObject(answer.body)
                                 .value_or(QJsonObject())
                                 .value(QStringLiteral("max_tokens"));
    const double number = limit.toDouble(0);
    if (!limit.isDouble() || number != double(qint64(number)) || number < 1 || number > INT_MAX)
        co_return std::nullopt;
    OutputLimits::set(self.m_provider, model, int(number));
    co_return int(number);
}
