/*
 * Sends one chat request and turns the bytes of its answer into ChatEvents that a single reader
 * pulls with next(). Network signals push data through m_lines and m_assembler into m_queue, and
 * m_wake wakes a reader that found the queue empty. Failures and the normal end meet in endWith();
 * events queued before it are still handed out first. cancel() drops what is queued, and
 * destruction makes a waiting next() throw.
 */
#include "WexaCore/Providers/ReplyStream.h"

#include "WexaCore/Providers/ErrorAnswer.h"
#include "WexaCore/Providers/HttpFetch.h"
#include "WexaCore/Providers/ProviderError.h"
#include "WexaCore/Providers/TransportError.h"
#include "WexaCore/Support/PerceivedText.h"

#include <qcoro/qcorofuture.h>

// m_assembler asks m_client for the provider because the parameter has been moved from. The timer
// starts only in send(), so the time spent learning Anthropic's output limit does not count.
ReplyStream::ReplyStream(ProviderClient client, ProviderClient::Request request, QString model,
    QList<ChatTurn> turns, QList<ToolSpec> tools)
    : m_client(std::move(client))
    , m_model(std::move(model))
    , m_turns(std::move(turns))
    , m_tools(std::move(tools))
    , m_assembler(m_client.provider())
{
    m_wholeReplyTimer.setSingleShot(true);
    m_wholeReplyTimer.setInterval(ProviderClient::resourceTimeout);
    connect(&m_wholeReplyTimer, &QTimer::timeout, this, [this] {
        // Set before abort(), which makes the reply emit finished(): readFinished() uses the flag
        // to tell this timeout from other cancellations.
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
    if (m_client.provider() != Provider::anthropic) {
        send(request);
        return;
    }
    // Anthropic takes the model's own output limit when one can be learned.
    QCoro::connect(m_client.outputLimit(m_model), this, [this, request](std::optional<int> limit) {
        // cancel() may have ended the stream while the limit was awaited, before there was a reply
        // to abort.
        if (m_ended)
            return;
        if (!limit) {
            send(request);
            return;
        }
        try {
            send(m_client.request(m_model, m_turns, m_tools, true, limit));
        } catch (...) {
            // No caller is left to catch this, so the exception is kept for next() to rethrow.
            endWith(std::current_exception());
        }
    });
}

ReplyStream::~ReplyStream()
{
    stopReply();
    resumeReader();
}

void ReplyStream::send(const ProviderClient::Request &request)
{
    m_reply = m_client.session()->post(request.request, request.body);
    connect(m_reply, &QNetworkReply::readyRead, this, &ReplyStream::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &ReplyStream::readFinished);
    m_wholeReplyTimer.start();
}

// Disconnecting comes before abort(), whose finished() signal would otherwise enter readFinished()
// from here. deleteLater() is needed because this can run inside one of the reply's own signals.
void ReplyStream::stopReply()
{
    m_wholeReplyTimer.stop();
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

void ReplyStream::resumeReader()
{
    if (!m_wake)
        return;
    // The reader's watcher hears of it through the event loop, never inside the reading of a
    // line, so the reader may cancel or drop the stream.
    m_wake->finish();
    m_wake.reset();
}

// Queued events come first, then the error, then none. Calling again after the end gives the same
// error or none once more.
QCoro::Task<std::optional<ChatEvent>> ReplyStream::next()
{
    if (m_reading)
        throw ProviderError::secondReader();
    const QPointer<ReplyStream> alive(this);
    if (m_queue.isEmpty() && !m_ended) {
        m_reading = true;
        while (m_queue.isEmpty() && !m_ended) {
            m_wake.emplace();
            m_wake->start();
            const QFuture<void> woken = m_wake->future();
            co_await woken;
            // The destructor wakes the reader too, so no member may be touched before this test.
            if (!alive)
                throw ProviderError::closed();
        }
        m_reading = false;
    }
    if (std::optional<ChatEvent> event = take())
        co_return event;
    if (m_error)
        std::rethrow_exception(m_error);
    co_return std::nullopt;
}

std::optional<ChatEvent> ReplyStream::take()
{
    if (m_queue.isEmpty())
        return std::nullopt;
    return m_queue.takeFirst();
}

void ReplyStream::cancel()
{
    if (m_ended && !m_reply)
        return;
    stopReply();
    m_queue.clear();
    m_error = nullptr;
    m_ended = true;
    // A reader waiting in next() sees the end; nothing else is reported.
    resumeReader();
}

void ReplyStream::readAvailable()
{
    if (m_ended || !m_reply)
        return;
    // Without a status the bytes could be a reply or an error body, so they stay unread until the
    // next call.
    if (!m_status) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        m_status = status.toInt();
    }
    const QByteArray bytes = m_reply->readAll();
    if (*m_status < 200 || *m_status > 299) {
        if (m_errorBody.push(bytes))
            endWithErrorAnswer(false);
        return;
    }
    // The returned lines are handled first. If they ended the reply, their error stands, as a
    // second endWith() would overwrite it.
    if (readLines(m_lines.push(bytes)) && m_lines.overflowed()) {
        endWith(std::make_exception_ptr(
            ProviderError::tooLong(QStringLiteral("one of its lines passed %1 MiB")
                                       .arg(EventLines::maxLine / (1024 * 1024)))));
    }
}

// Only a body that arrived whole is parsed; otherwise its readable text is shown. A Retry-After
// header wins over a wait found in the body, and it is read before endWith() lets go of m_reply.
void ReplyStream::endWithErrorAnswer(bool atEnd)
{
    QString message = ErrorAnswer::readable(m_errorBody.text(atEnd));
    ErrorHints hints;
    const std::optional<QByteArray> whole = m_errorBody.whole();
    if (atEnd && whole) {
        const ErrorAnswer::Reading reading = ErrorAnswer::read(m_client.provider(), *whole);
        if (!reading.message.isEmpty())
            message = reading.message;
        hints = reading.hints;
    }
    if (const auto wait = ErrorAnswer::retryAfter(m_reply->rawHeader("Retry-After")))
        hints.wait = wait;
    endWith(
        std::make_exception_ptr(ProviderError::http(*m_status, m_client.redacted(message), hints)));
}

void ReplyStream::endInStream()
{
    endWith(std::make_exception_ptr(ProviderError::inStream(
        m_client.redacted(*m_assembler.failure()), m_assembler.failureStatus())));
}

// A failure found by feed() is reported at the next line, or by readFinished() if none follows, so
// events returned with it are queued first.
bool ReplyStream::readLines(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (m_assembler.failure()) {
            endInStream();
            return false;
        }
        const QList<ChatEvent> events = m_assembler.feed(line);
        if (!deliver(events, true))
            return false;
        if (!events.isEmpty())
            m_delivered = true;
    }
    return true;
}

// A reply of exactly maxReply characters passes; one more ends it, though pieces already queued
// still reach the reader. With `counted` false the result is always true.
bool ReplyStream::deliver(const QList<ChatEvent> &events, bool counted)
{
    for (const ChatEvent &event : events) {
        if (counted && event.isText()) {
            m_characters += PerceivedText::length(*event.textPiece());
            if (m_characters > ProviderClient::maxReply) {
                endWith(std::make_exception_ptr(ProviderError::tooLong(
                    QStringLiteral("it passed %1 characters").arg(ProviderClient::maxReply))));
                return false;
            }
        }
        m_queue.append(event);
    }
    if (!events.isEmpty())
        resumeReader();
    return true;
}

void ReplyStream::readFinished()
{
    if (m_ended || !m_reply)
        return;
    // Bytes may still be unread when finished() comes. Reading them can itself end the reply,
    // hence the second test.
    readAvailable();
    if (m_ended)
        return;
    const QNetworkReply::NetworkError error = m_reply->error();
    if (HttpFetch::isTransportFailure(error)) {
        if (m_timedOut) {
            endWith(std::make_exception_ptr(TransportError(TransportError::Kind::timedOut, error,
                QStringLiteral("the reply took longer than an hour"))));
            return;
        }
        // stopReply() disconnects before aborting and the timer sets m_timedOut, so a cancellation
        // seen here came from neither. Qt reports a transfer timeout with this code.
        const QString description = error == QNetworkReply::OperationCanceledError
            ? QStringLiteral("the provider sent nothing for too long")
            : m_reply->errorString();
        endWith(
            std::make_exception_ptr(TransportError::of(*m_reply, m_client.redacted(description))));
        return;
    }
    if (!m_status) {
        endWith(std::make_exception_ptr(ProviderError::emptyAnswer()));
        return;
    }
    if (*m_status < 200 || *m_status > 299) {
        endWithErrorAnswer(true);
        return;
    }
    if (!readLines(m_lines.finish()))
        return;
    if (m_assembler.failure()) {
        endInStream();
        return;
    }
    const QList<ChatEvent> closing = m_assembler.finish();
    // Text followed by a bare close gives unfinished(); closing events or a cut call give
    // cutOff(). A stream that closed with nothing at all goes on to the checks below.
    if (!m_assembler.ended() && (m_delivered || !closing.isEmpty() || m_assembler.cutCall())) {
        // A reply that closed before its last event may have lost more calls than it shows,
        // so not one of its calls is run.
        endWith(std::make_exception_ptr(closing.isEmpty() && !m_assembler.cutCall()
                ? ProviderError::unfinished()
                : ProviderError::cutOff(m_assembler.stopReason().value_or(QString()))));
        return;
    }
    deliver(closing, false);
    // Here the ending event did come, so the closing events are handed out before the cut call is
    // reported.
    if (m_assembler.cutCall()) {
        endWith(std::make_exception_ptr(
            ProviderError::cutOff(m_assembler.stopReason().value_or(QString()))));
        return;
    }
    // An abnormal stop reason is an error only when the reader was given nothing.
    if (closing.isEmpty() && !m_delivered
        && StreamAssembler::isAbnormal(m_assembler.stopReason())) {
        endWith(std::make_exception_ptr(ProviderError::stopped(*m_assembler.stopReason())));
        return;
    }
    endNormally();
}

void ReplyStream::endNormally()
{
    endWith(nullptr);
}

// The error and the end are set before the reader is woken, since next() decides by them.
void ReplyStream::endWith(std::exception_ptr error)
{
    stopReply();
    m_error = error;
    m_ended = true;
    resumeReader();
}
