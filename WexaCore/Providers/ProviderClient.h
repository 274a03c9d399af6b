#pragma once

#include "WexaCore/Providers/ChatTurn.h"
#include "WexaCore/Providers/KeyCheck.h"
#include "WexaCore/Providers/ModelCatalog.h"
#include "WexaCore/Providers/Provider.h"
#include "WexaCore/Providers/ToolSpec.h"

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class ReplyStream;

// The HTTP client of one hosted or local model provider: a plain value, made whenever it is
// needed. It streams a chat reply, reads model lists, checks keys and learns Anthropic output
// limits. It lives on the thread of its session (the main thread): its requests are awaited
// there, read as their bytes arrive, and never block it. The key goes only into request
// headers; it is never logged and is masked out of every error sentence.
class ProviderClient
{
public:
    // The longest wait for the next data of a chat reply, and for one whole reply.
    static constexpr std::chrono::seconds requestTimeout {600};
    static constexpr std::chrono::seconds resourceTimeout {3600};
    static constexpr std::chrono::seconds listTimeout {20};
    static constexpr std::chrono::seconds modelInfoTimeout {10};
    static constexpr std::chrono::seconds detailsTimeout {5};
    // A reply is stopped when its text passes this many characters.
    static constexpr qsizetype maxReply = 1000000;
    // A failed model list whose answer holds no message of the provider's shows at most this
    // many bytes of it, after the key is masked.
    static constexpr qsizetype maxListError = 400;
    // Ollama is asked about its first this many models only.
    static constexpr qsizetype maxOllamaDetails = 40;
    // A model list split into pages is read up to this many pages: far more models than any
    // provider lists, and a bound for a server that always says there is more.
    static constexpr int maxListPages = 20;

    struct Request
    {
        QNetworkRequest request;
        QByteArray body;
    };

    // `baseURL` replaces the provider's address when it parses (Ollama's user setting); a
    // text that does not parse is silently replaced by the provider's own. Without a session
    // the client makes its own. Throws ProviderError::badURL, naming the provider, for the
    // on-device model, which does not speak HTTP.
    ProviderClient(Provider provider, std::optional<QString> key,
        std::optional<QString> baseURL = std::nullopt,
        std::shared_ptr<QNetworkAccessManager> session = nullptr);

    Provider provider() const { return m_provider; }
    const QUrl &base() const { return m_base; }
    const std::optional<QString> &key() const { return m_key; }
    const std::shared_ptr<QNetworkAccessManager> &session() const { return m_session; }

    // The ready chat request (POST). Throws ProviderError (badURL, noKey).
    Request request(const QString &model, const QList<ChatTurn> &turns,
        const QList<ToolSpec> &tools, bool stream, std::optional<int> maxOutput) const;

    // Starts streaming a reply. Throws at once, before any traffic, when the request cannot be
    // built; every later failure ends the stream with an error instead. The caller owns the
    // stream; destroying or cancelling it stops the request.
    std::unique_ptr<ReplyStream> stream(
        const QString &model, const QList<ChatTurn> &turns, const QList<ToolSpec> &tools) const;

    // The text of an error answer: its lines up to about 600 characters, trimmed.
    static QString body(const QByteArray &bytes);

    // Anthropic's output limit for a model, learned once per process; none on any problem.
    QCoro::Task<std::optional<int>> outputLimit(QString model) const;

    // The provider's model list, every page of it up to maxListPages (Anthropic and Gemini
    // split theirs). Throws ProviderError or TransportError.
    QCoro::Task<ModelCatalog> models() const;
    // The model's answer to a one-word prompt, trimmed. Throws ProviderError (emptyAnswer
    // when it wrote nothing) or TransportError.
    QCoro::Task<QString> test(QString model) const;
    // Proves the key by the model list, or by a one-word chat when the provider has no list
    // endpoint (404, 405, 501). Throws what the list or the chat threw.
    QCoro::Task<KeyCheck> checkKey(std::optional<QString> fallbackModel) const;

    // The text with every occurrence of this client's key masked.
    QString redacted(QString text) const;

    // The models a list answer's JSON names; nothing is fetched.
    ModelCatalog catalog(const QJsonObject &answer) const;

    static const QString testPrompt;

private:
    QCoro::Task<QSet<QString>> ollamaToolModels(QStringList names) const;
    QNetworkRequest getRequest(const QUrl &url, std::chrono::seconds timeout) const;

    Provider m_provider;
    QUrl m_base;
    std::optional<QString> m_key;
    std::shared_ptr<QNetworkAccessManager> m_session;
};
