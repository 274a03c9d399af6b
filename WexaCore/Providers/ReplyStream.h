#pragma once

#include "WexaCore/Providers/ChatEvent.h"
#include "WexaCore/Providers/ErrorBody.h"
#include "WexaCore/Providers/EventLines.h"
#include "WexaCore/Providers/ProviderClient.h"
#include "WexaCore/Providers/StreamAssembler.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

// One streamed chat reply: the events in order, then one end, normal or with one error. The
// buffer is unbounded, so the network never waits for a slow reader. Made by
// ProviderClient::stream(); owned by the caller. Lives on the main thread.
class ReplyStream : public QObject
{
    Q_OBJECT

public:
    ~ReplyStream() override;

    // The next event; none once the stream has ended normally (or was cancelled). Throws the
    // error that ended the stream once the events before it have been taken. One reader at a
    // time: a call while another waits throws ProviderError (secondReader) and leaves the first
    // waiting. A reader waiting when the stream is destroyed is resumed with ProviderError
    // (closed) and must not touch the stream again.
    QCoro::Task<std::optional<ChatEvent>> next();
    // The next event already received, without waiting.
    std::optional<ChatEvent> take();
    // True once the stream has ended and every event has been taken.
    bool atEnd() const { return m_ended && m_queue.isEmpty(); }
    // The error that ended the stream, or null.
    std::exception_ptr error() const { return m_error; }

    // Stops reading at once: the request is aborted and nothing further is reported, neither
    // events nor an error.
    void cancel();

private:
    friend class ProviderClient;
    ReplyStream(ProviderClient client, ProviderClient::Request request, QString model,
        QList<ChatTurn> turns, QList<ToolSpec> tools);

    void send(const ProviderClient::Request &request);
    void readAvailable();
    void readFinished();
    // False once the lines ended the stream.
    bool readLines(const QStringList &lines);
    bool deliver(const QList<ChatEvent> &events, bool counted);
    // Ends with the error answer read so far; `atEnd` once all of it has arrived.
    void endWithErrorAnswer(bool atEnd);
    // Ends with the error the provider reported inside the stream.
    void endInStream();
    void endNormally();
    void endWith(std::exception_ptr error);
    void stopReply();
    // Resumes a reader waiting in next(), through the event loop.
    void resumeReader();

    ProviderClient m_client;
    QString m_model;
    QList<ChatTurn> m_turns;
    QList<ToolSpec> m_tools;
    QPointer<QNetworkReply> m_reply;
    QTimer m_wholeReplyTimer;

    std::optional<int> m_status;
    EventLines m_lines;
    ErrorBody m_errorBody;
    StreamAssembler m_assembler;
    qsizetype m_characters = 0;
    bool m_delivered = false;

    QList<ChatEvent> m_queue;
    std::exception_ptr m_error;
    bool m_ended = false;
    bool m_timedOut = false;
    // Set while a reader waits in next(). The reader awaits the promise's future, whose watcher
    // belongs to the reader, so finishing the promise resumes it even once the stream is gone.
    bool m_reading = false;
    std::optional<QPromise<void>> m_wake;
};
