#include "WexaCore/Providers/ProviderClient.h"

#include "WexaCore/Providers/ErrorAnswer.h"
#include "WexaCore/Providers/ErrorBody.h"
#include "WexaCore/Providers/HttpFetch.h"
#include "WexaCore/Providers/KeyStore.h"
#include "WexaCore/Providers/OutputLimits.h"
#include "WexaCore/Providers/ProviderError.h"
#include "WexaCore/Providers/ReplyStream.h"
#include "WexaCore/Providers/TransportError.h"
#include "WexaCore/Providers/Wire.h"
#include "WexaCore/Support/Json.h"
#include "WexaCore/Support/PerceivedText.h"

#include <QJsonArray>
#include <QUrlQuery>

#include <algorithm>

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

// Model lists, key checks and the one-word chat test of the provider client.

namespace {

// The array under `key` when every element is an object, else empty.
QJsonArray entries(const QJsonObject &answer, const QString &key)
{
    const QJsonArray array = answer.value(key).toArray();
    for (const QJsonValue &entry : array) {
        if (!entry.isObject())
            return {};
    }
    return array;
}

bool holdsText(const QJsonValue &value, const QString &text)
{
    const QJsonArray array = value.toArray();
    return std::any_of(array.begin(), array.end(),
        [&](const QJsonValue &entry) { return entry.toString() == text; });
}

// Gemini lists a model for chat unless its methods say it only embeds or the like.
bool geminiGenerates(const QJsonValue &methods)
{
    const QJsonArray array = methods.toArray();
    if (!methods.isArray() || array.isEmpty())
        return true;
    for (const QJsonValue &method : array) {
        if (!method.isString())
            return true;
    }
    return holdsText(methods, QStringLiteral("generateContent"));
}

// Ollama's model details live at the server root, beside its versioned chat address.
QUrl ollamaShowURL(QUrl base)
{
    QString path = base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path.truncate(path.lastIndexOf(QLatin1Char('/')) + 1);
    base.setPath(path + QStringLiteral("api/show"));
    base.setQuery(QString());
    return base;
}

QNetworkRequest ollamaShowRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(std::chrono::milliseconds(ProviderClient::detailsTimeout).count());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return request;
}

QByteArray ollamaShowBody(const QString &name)
{
    return Json::compact(QJsonObject {{QStringLiteral("model"), name}});
}

bool listsTools(const QByteArray &details)
{
    const QJsonValue capabilities
        = Json::parseObject(details).value_or(QJsonObject()).value(QStringLiteral("capabilities"));
    return holdsText(capabilities, QStringLiteral("tools"));
}

QString listMember(Provider provider)
{
    return provider == Provider::gemini ? QStringLiteral("models") : QStringLiteral("data");
}

// The query item that asks for the page after this answer, or none on the last page:
// Anthropic's has_more with the last id, Gemini's nextPageToken.
std::optional<QPair<QString, QString>> nextPage(Provider provider, const QJsonObject &answer)
{
    if (provider == Provider::anthropic) {
        const QString last = answer.value(QStringLiteral("last_id")).toString();
        if (answer.value(QStringLiteral("has_more")).toBool(false) && !last.isEmpty())
            return QPair<QString, QString> {QStringLiteral("after_id"), last};
    }
    if (provider == Provider::gemini) {
        const QString token = answer.value(QStringLiteral("nextPageToken")).toString();
        if (!token.isEmpty())
            return QPair<QString, QString> {QStringLiteral("pageToken"), token};
    }
    return std::nullopt;
}

} // namespace

ModelCatalog ProviderClient::catalog(const QJsonObject &answer) const
{
    ModelCatalog result;
    if (m_provider == Provider::gemini) {
        for (const QJsonValue &entry : entries(answer, QStringLiteral("models"))) {
            const QJsonObject model = entry.toObject();
            const QJsonValue name = model.value(QStringLiteral("name"));
            if (!name.isString()
                || !geminiGenerates(model.value(QStringLiteral("supportedGenerationMethods"))))
                continue;
            QString text = name.toString();
            if (text.startsWith(QLatin1String("models/")))
                text.remove(0, 7);
            result.models.append(text);
        }
    } else {
        for (const QJsonValue &entry : entries(answer, QStringLiteral("data"))) {
            const QJsonObject model = entry.toObject();
            const QJsonValue id = model.value(QStringLiteral("id"));
            if (!id.isString())
                continue;
            result.models.append(id.toString());
            if (m_provider == Provider::openrouter
                && holdsText(
                    model.value(QStringLiteral("supported_parameters")), QStringLiteral("tools")))
                result.tools.insert(id.toString().toLower());
        }
    }
    std::sort(result.models.begin(), result.models.end());
    const bool listsDefault = m_provider == Provider::anthropic || m_provider == Provider::openai
        || m_provider == Provider::grok || m_provider == Provider::deepseek;
    if (result.models.isEmpty() && listsDefault)
        result.models.append(m_provider.defaultModel());
    return result;
}

QCoro::Task<ModelCatalog> ProviderClient::models() const
{
    const ProviderClient self = *this;
    QUrl url = self.m_base;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + self.m_provider.modelsPath().value_or(QString()), QUrl::DecodedMode);
    const QList<QPair<QString, QString>> query = self.m_provider.modelsQuery();
    if (!query.isEmpty()) {
        QUrlQuery items;
        items.setQueryItems(query);
        url.setQuery(items);
    }
    if (!url.isValid())
        throw ProviderError::badURL(self.m_provider.name());
    // The entries of every page, in the member the provider lists them under.
    const QString member = listMember(self.m_provider);
    QJsonArray listed;
    QUrl page = url;
    for (int pages = 1;; ++pages) {
        QCoro::Task<HttpFetch::Answer> fetching
            = HttpFetch::get(self.m_session, self.getRequest(page, listTimeout));
        const HttpFetch::Answer answer = co_await std::move(fetching);
        if (!answer.status)
            throw ProviderError::emptyAnswer();
        if (!answer.succeeded()) {
            const ErrorAnswer::Reading reading = ErrorAnswer::read(self.m_provider, answer.body);
            if (!reading.message.isEmpty())
                throw ProviderError::http(
                    *answer.status, self.redacted(reading.message), reading.hints);
            // Masked before the cut, so no part of a key that straddles the cut is shown; a
            // proxy's page gives its title, not its markup.
            const QByteArray shown
                = ErrorAnswer::readable(self.redacted(QString::fromUtf8(answer.body)))
                      .toUtf8()
                      .left(maxListError);
            throw ProviderError::http(*answer.status, QString::fromUtf8(shown));
        }
        const QJsonObject object = Json::parseObject(answer.body).value_or(QJsonObject());
        for (const QJsonValue &entry : object.value(member).toArray())
            listed.append(entry);
        const std::optional<QPair<QString, QString>> next = nextPage(self.m_provider, object);
        if (!next || pages == maxListPages)
            break;
        // Encoded here, so that a "+" of a token is not read as a space.
        QUrlQuery items(url);
        items.addQueryItem(next->first, QString::fromLatin1(QUrl::toPercentEncoding(next->second)));
        page.setQuery(items);
    }
    ModelCatalog result = self.catalog(QJsonObject {{member, listed}});
    if (self.m_provider == Provider::ollama) {
        QCoro::Task<QSet<QString>> asking = self.ollamaToolModels(result.models);
        result.tools = co_await std::move(asking);
    }
    co_return result;
}

QCoro::Task<QSet<QString>> ProviderClient::ollamaToolModels(QStringList names) const
{
    const ProviderClient self = *this;
    const QUrl show = ollamaShowURL(self.m_base);
    QSet<QString> tools;
    if (!show.isValid())
        co_return tools;
    for (const QString &name : names.mid(0, maxOllamaDetails)) {
        HttpFetch::Answer answer;
        try {
            auto fetching
                = HttpFetch::post(self.m_session, ollamaShowRequest(show), ollamaShowBody(name));
            answer = co_await std::move(fetching);
        } catch (const TolvanError &) {
            continue;
        }
        if (listsTools(answer.body))
            tools.insert(name.toLower());
    }
    co_return tools;
}

QCoro::Task<QString> ProviderClient::test(QString model) const
{
    // Enough words to prove the model answers; the stream is stopped after them.
    constexpr qsizetype enough = 200;
    const std::unique_ptr<ReplyStream> reply = stream(model, {ChatTurn::user(testPrompt)}, {});
    QString text;
    for (;;) {
        auto reading = reply->next();
        const std::optional<ChatEvent> event = co_await std::move(reading);
        if (!event)
            break;
        if (const QString *piece = event->textPiece())
            text += *piece;
        if (PerceivedText::length(text) > enough) {
            reply->cancel();
            break;
        }
    }
    text = text.trimmed();
    if (text.isEmpty())
        throw ProviderError::emptyAnswer();
    co_return text;
}

QCoro::Task<KeyCheck> ProviderClient::checkKey(std::optional<QString> fallbackModel) const
{
    const ProviderClient self = *this;
    // The list is awaited into a variable of its own: GCC 12 miscompiles a co_await inside
    // a braced initializer.
    std::optional<ModelCatalog> listed;
    try {
        auto listing = self.models();
        listed = co_await std::move(listing);
    } catch (const ProviderError &error) {
        const bool noList = error.kind() == ProviderError::Kind::http
            && (error.status() == 404 || error.status() == 405 || error.status() == 501);
        if (!noList)
            throw;
    }
    if (listed)
        co_return KeyCheck {KeyCheck::ModelList {}, *listed};
    const QString model = fallbackModel.value_or(self.m_provider.defaultModel());
    auto testing = self.test(model);
    const QString answer = co_await std::move(testing);
    co_return KeyCheck {KeyCheck::Chat {model, PerceivedText::left(answer, KeyCheck::maxAnswer)},
        ModelCatalog {{model}, {}}};
}
