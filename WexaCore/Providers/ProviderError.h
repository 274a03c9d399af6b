#pragma once

#include "WexaCore/Providers/Provider.h"

#include "WexaCore/Support/Error.h"

#include <QDebug>
#include <QString>

#include <chrono>
#include <optional>

// What an error answer says beyond its status and message, for the advice shown with it.
struct ErrorHints
{
    // How long the provider asks to wait before the next request.
    std::optional<std::chrono::seconds> wait;
    // The provider refused the key with a status other than 401 (Gemini says 400).
    bool keyRefused = false;
    // The provider's own name for the error where its message does not carry it: the code or
    // type of OpenAI's error object, the reasons OpenRouter's moderation gives, Anthropic's
    // type. Empty when the body names none.
    QString type;

    friend bool operator==(const ErrorHints &, const ErrorHints &) = default;
};

// A provider failure; what() is the sentence the user sees. Compared by case and payload.
class ProviderError : public TolvanError
{
public:
    enum class Kind {
        noKey,
        badURL,
        http,
        inStream,
        stopped,
        cutOff,
        emptyAnswer,
        secondReader,
        closed,
        tooLong,
        unfinished
    };

    // No API key is stored for a provider that needs one.
    static ProviderError noKey(Provider provider);
    // A base address (the given text) cannot be made into a URL.
    static ProviderError badURL(QString address);
    // A status that is not a success, with the message from the answer's body (maybe empty).
    // The key store also reports its file failures this way, with status 0.
    static ProviderError http(int status, QString message, ErrorHints hints = {});
    // The provider reported an error inside a stream that had started; `status` is the HTTP
    // status its type or code stands for (529 for Anthropic's overloaded_error), or 0.
    static ProviderError inStream(QString message, int status = 0);
    // The model stopped before answering, for a reason other than a normal end.
    static ProviderError stopped(QString reason);
    // The reply ended inside a tool call, which was therefore not given out; the stop reason
    // as the provider wrote it, or empty when the stream just ended.
    static ProviderError cutOff(QString reason);
    // The request succeeded but the reply held neither words nor a tool call.
    static ProviderError emptyAnswer();
    // A reply stream was asked for its next event while another reader waited for one.
    static ProviderError secondReader();
    // A reply stream was destroyed while a reader waited for its next event.
    static ProviderError closed();
    // The reply passed a cap of the client (its length, or the length of one line), so the
    // rest was not read; `what` says which, as a clause ("it passed 1000000 characters").
    static ProviderError tooLong(QString what);
    // The stream closed without the event that ends a reply, after some of the reply came.
    static ProviderError unfinished();

    Kind kind() const { return m_kind; }
    // noKey only.
    std::optional<Provider> provider() const { return m_provider; }
    // http, and inStream when the error named a status by its type or code; 0 elsewhere.
    int status() const { return m_status; }
    // http only; empty elsewhere.
    const ErrorHints &hints() const { return m_hints; }
    // The text payload as given (address, message or reason), uncut.
    const QString &detail() const { return m_detail; }

    friend bool operator==(const ProviderError &a, const ProviderError &b)
    {
        return a.m_kind == b.m_kind && a.m_provider == b.m_provider && a.m_status == b.m_status
            && a.m_detail == b.m_detail && a.m_hints == b.m_hints;
    }

    // Messages are shown with at most this many characters.
    static constexpr qsizetype maxShown = 400;

private:
    ProviderError(Kind kind, std::optional<Provider> provider, int status, QString detail,
        ErrorHints hints = {});
    static QString describe(
        Kind kind, std::optional<Provider> provider, int status, const QString &detail);

    Kind m_kind;
    std::optional<Provider> m_provider;
    int m_status = 0;
    QString m_detail;
    ErrorHints m_hints;
};

QDebug operator<<(QDebug debug, const ProviderError &error);
