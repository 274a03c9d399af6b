#pragma once

#include "WexaCore/Providers/ChatEvent.h"
#include "WexaCore/Providers/Provider.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Turns the lines of one streamed reply into text pieces as they arrive and whole tool calls
// once their arguments are complete, for the three wire shapes. A call whose arguments are not
// a JSON object when it ends is never given out. Beside the events it keeps an error the
// provider put inside the stream, the reason it gave for stopping, whether a call was lost and
// whether the reply's last event came. It knows nothing of HTTP; it never throws. A plain value
// owned by the one reader of a reply.
class StreamAssembler
{
public:
    struct PendingCall
    {
        QString id;
        QString name;
        QString args;
    };

    explicit StreamAssembler(Provider provider)
        : m_provider(provider)
    { }

    // One line without its break in; the events it completes out, in order.
    QList<ChatEvent> feed(const QString &line);
    // The calls still held, in first-seen order; empties them.
    QList<ChatEvent> finish();

    // An error reported inside the stream; once set it ends the stream.
    const std::optional<QString> &failure() const { return m_failure; }
    // The HTTP status the error's type or code stands for (ErrorAnswer::statusOf), or 0.
    int failureStatus() const { return m_failureStatus; }
    // The last stop or finish reason, as the provider wrote it.
    const std::optional<QString> &stopReason() const { return m_stopReason; }
    // True once a call was held back: its arguments were cut off (by the output limit or an
    // early end of the stream), or the provider said it could not form the call.
    bool cutCall() const { return m_cutCall; }
    // True once the event that ends a reply came: Anthropic's message_stop, an OpenAI-style
    // finish reason or [DONE], a Gemini finish reason.
    bool ended() const { return m_ended; }

    // True for a stop reason that means the model did not answer normally: any but a finished
    // turn, a tool call or a stop sequence, so a reason no list here names is told by its name.
    static bool isAbnormal(const std::optional<QString> &reason);

private:
    // The call's event, or none (and the cut noted) when its arguments are not whole.
    std::optional<ChatEvent> complete(const PendingCall &call);
    // A new call, which the fragments of the provider's index go to from now on.
    PendingCall &started(int index);
    bool readError(const QJsonObject &object);
    QList<ChatEvent> readAnthropic(const QJsonObject &object);
    QList<ChatEvent> readOpenAI(const QJsonObject &object);
    QList<ChatEvent> readGemini(const QJsonObject &object);

    Provider m_provider;
    // The calls being assembled, keyed by the order in which they started.
    QMap<int, PendingCall> m_calls;
    // For each index of the provider, the key of the call its fragments now go to. Ollama gives
    // every call of a reply index 0, so one index can start several calls.
    QHash<int, int> m_fed;
    int m_started = 0;
    std::optional<QString> m_failure;
    int m_failureStatus = 0;
    std::optional<QString> m_stopReason;
    bool m_cutCall = false;
    bool m_ended = false;
};
