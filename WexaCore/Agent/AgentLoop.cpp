#include "WexaCore/Agent/AgentLoop.h"

#include "WexaCore/Agent/AgentMessage.h"
#include "WexaCore/Agent/AgentUpdate.h"
#include "WexaCore/Agent/TextClip.h"
#include "WexaCore/Agent/ToolCatalogue.h"
#include "WexaCore/Agent/ToolResult.h"
#include "WexaCore/Providers/ReplyStream.h"
#include "WexaCore/Support/Error.h"

#include <QMetaObject>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <exception>

namespace {

// A stream, or the error that kept `send` from making one.
struct Started
{
    std::unique_ptr<ReplyStream> stream;
    std::exception_ptr error;
};

Started start(const AgentLoop::Send &send, QList<ChatTurn> turns, QList<ToolSpec> tools)
{
    try {
        return {send(std::move(turns), std::move(tools)), nullptr};
    } catch (...) {
        return {nullptr, std::current_exception()};
    }
}

// The next event of a stream (none at its end), or the error that ended it.
struct Read
{
    std::optional<ChatEvent> event;
    std::exception_ptr error;
};

QCoro::Task<Read> readNext(ReplyStream *stream)
{
    Read read;
    try {
        QCoro::Task<std::optional<ChatEvent>> reading = stream->next();
        read.event = co_await std::move(reading);
    } catch (...) {
        read.error = std::current_exception();
    }
    co_return read;
}

// Cancels the stream as soon as the flag is set, on the stream's own thread; a reader waiting
// for its next event then sees the end.
CancelFlag::Subscription cancelling(const std::shared_ptr<CancelFlag> &cancel, ReplyStream *stream)
{
    return CancelFlag::onCancel(cancel, [stream] {
        QMetaObject::invokeMethod(
            stream, [stream] { stream->cancel(); }, Qt::AutoConnection);
    });
}

// What one reply brought: its whole text and its calls in the order they came, or the error
// that ended it, or the cancel that stopped reading it.
struct Round
{
    QString text;
    QList<ToolCall> calls;
    std::exception_ptr error;
    bool cancelled = false;
};

// Reads a reply to its end, reporting each piece of text and, when `withCalls`, each call as
// it arrives; calls are ignored otherwise.
QCoro::Task<Round> readRound(std::unique_ptr<ReplyStream> stream,
    const AgentLoop::OnUpdate *onUpdate, std::shared_ptr<CancelFlag> cancel, bool withCalls)
{
    Round round;
    const CancelFlag::Subscription stop = cancelling(cancel, stream.get());
    for (;;) {
        QCoro::Task<Read> reading = readNext(stream.get());
        const Read read = co_await std::move(reading);
        if (cancel->isCancelled()) {
            round.cancelled = true;
            co_return round;
        }
        if (read.error)
            round.error = read.error;
        if (!read.event)
            co_return round;
        if (const QString *piece = read.event->textPiece()) {
            round.text += *piece;
            QCoro::Task<void> reported = (*onUpdate)(AgentUpdate::text(*piece));
            co_await std::move(reported);
        } else if (withCalls) {
            const ToolCall &call = *read.event->toolCall();
            round.calls.append(call);
            QCoro::Task<void> reported = (*onUpdate)(AgentUpdate::call(
                AgentToolCall {call.id, call.name, call.arguments, call.signature, {}, false}));
            co_await std::move(reported);
        }
    }
}

QString sentenceOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TolvanError &failure) {
        return failure.message();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

// A tool run that the loop may stop waiting for: the answer, once there is one, and a promise
// finished by the answer or by the cancel, whichever comes first.
struct ToolWait
{
    std::optional<ToolResult> result;
    QPromise<void> settled;
};

// Runs apart from the loop, so a stopped turn need not wait for it; it holds its own copy of
// the function and the shared wait, and its late answer lands where nobody reads it.
QCoro::Task<void> runTool(
    AgentLoop::Execute execute, QString name, QString arguments, std::shared_ptr<ToolWait> wait)
{
    try {
        QCoro::Task<ToolResult> running = execute(name, arguments);
        wait->result = co_await std::move(running);
    } catch (...) {
        // A tool that breaks its promise not to throw still answers, so the loop goes on.
        wait->result = ToolResult::refused(sentenceOf(std::current_exception()));
    }
    wait->settled.finish();
}

// The answer of one tool, or none when the turn was cancelled first.
QCoro::Task<std::optional<ToolResult>> untilCancelled(
    AgentLoop::Execute execute, QString name, QString arguments, std::shared_ptr<CancelFlag> cancel)
{
    const auto wait = std::make_shared<ToolWait>();
    wait->settled.start();
    const QFuture<void> settled = wait->settled.future();
    const CancelFlag::Subscription stop
        = CancelFlag::onCancel(cancel, [wait] { wait->settled.finish(); });
    runTool(std::move(execute), std::move(name), std::move(arguments), wait);
    co_await settled;
    if (cancel->isCancelled())
        co_return std::nullopt;
    co_return wait->result;
}

} // namespace

const QString AgentLoop::nudge
    = QStringLiteral("Tell me in one or two sentences what you did and how it came out.");
const QString AgentLoop::stepLimit = QStringLiteral(
    "You hit the step limit. Stop calling tools. Tell me in a few lines what you did, how it "
    "came out and what is left.");
const QString AgentLoop::silentNote
    = QStringLiteral("The model stopped without a reply. Ask it what it did.");
const QString AgentLoop::emptyError = QStringLiteral(
    "The model returned nothing: no words, no tool call. Most often the chat has grown too long "
    "for this model, or a filter stopped it. Start a new chat or pick a model with a bigger "
    "window.");

AgentLoop::AgentLoop(QString system, Send send, Execute execute, int maxRounds)
    : m_system(std::move(system))
    , m_send(std::move(send))
    , m_execute(std::move(execute))
    , m_maxRounds(std::clamp(maxRounds, leastRounds, mostRounds))
{ }

QString AgentLoop::clipAnswer(const QString &answer)
{
    return TextClip::clip(answer, answerCap, answerCap / 2, answerCap / 2);
}

QString AgentLoop::limitNote(int rounds, const QString &failure)
{
    QString note = QStringLiteral("Stopped after %1 %2 of tool calls. Ask again to carry on.")
                       .arg(rounds)
                       .arg(rounds == 1 ? QStringLiteral("round") : QStringLiteral("rounds"));
    if (!failure.isEmpty())
        note += QStringLiteral(" The closing summary failed: ") + failure;
    return note;
}

QString AgentLoop::pictureText(const QString &path)
{
    return QStringLiteral("The picture at ") + path
        + QStringLiteral(". Look at it before you answer.");
}

// The updates that end a turn whose last reply brought no call.
QList<AgentUpdate> AgentLoop::endingOf(const QString &text, bool toolsRan)
{
    if (!text.trimmed().isEmpty())
        return {AgentUpdate::done()};
    if (toolsRan)
        return {AgentUpdate::note(silentNote), AgentUpdate::done()};
    return {AgentUpdate::error(emptyError), AgentUpdate::done()};
}

QCoro::Task<void> AgentLoop::run(QList<AgentMessage> history, QList<ChatTurn> images,
    OnUpdate onUpdate, std::shared_ptr<CancelFlag> cancel) const
{
    // The loop may be gone before the run ends.
    const AgentLoop self = *this;

    QList<ChatTurn> conversation {ChatTurn::system(self.m_system)};
    for (const AgentMessage &message : history)
        conversation.append(message.turns());
    conversation.append(images);
    const QList<ToolSpec> tools = AgentTools::specs();
    bool toolsRan = false;
    bool nudged = false;
    QList<AgentUpdate> ending;

    for (int round = 1; round <= self.m_maxRounds && ending.isEmpty(); ++round) {
        if (cancel->isCancelled())
            co_return;
        Started started = start(self.m_send, conversation, tools);
        if (started.error)
            std::rethrow_exception(started.error);
        QCoro::Task<Round> reading = readRound(std::move(started.stream), &onUpdate, cancel, true);
        const Round reply = co_await std::move(reading);
        if (reply.cancelled)
            co_return;
        if (reply.error)
            std::rethrow_exception(reply.error);

        if (reply.calls.isEmpty()) {
            if (toolsRan && !nudged && reply.text.trimmed().isEmpty()) {
                conversation.append(ChatTurn::user(nudge));
                nudged = true;
            } else {
                ending = endingOf(reply.text, toolsRan);
            }
            continue;
        }

        conversation.append(
            ChatTurn {ChatTurn::Role::assistant, reply.text, reply.calls, {}, {}, {}});
        // Pictures follow the round's last answer: the APIs want the answers to one reply's
        // calls together, right after it.
        QList<ChatTurn> pictures;
        for (const ToolCall &call : reply.calls) {
            if (cancel->isCancelled())
                co_return;
            QCoro::Task<std::optional<ToolResult>> waiting
                = untilCancelled(self.m_execute, call.name, call.arguments, cancel);
            const std::optional<ToolResult> result = co_await std::move(waiting);
            if (!result)
                co_return;
            const QString answer = clipAnswer(result->text);
            conversation.append(ChatTurn::answer(answer, call, !result->ok));
            if (result->image) {
                ChatTurn picture = ChatTurn::user(pictureText(result->image->path));
                picture.image = result->image;
                pictures.append(picture);
            }
            QCoro::Task<void> reported = onUpdate(AgentUpdate::result(call.id, answer, result->ok));
            co_await std::move(reported);
            if (cancel->isCancelled())
                co_return;
        }
        conversation.append(pictures);
        toolsRan = true;
    }

    if (ending.isEmpty()) {
        // Every round has been used: a closing summary, without tools, whose failure is told
        // in the note rather than thrown.
        conversation.append(ChatTurn::user(stepLimit));
        QString failure;
        Started started = start(self.m_send, conversation, {});
        if (started.error) {
            failure = sentenceOf(started.error);
        } else {
            QCoro::Task<Round> reading
                = readRound(std::move(started.stream), &onUpdate, cancel, false);
            const Round summary = co_await std::move(reading);
            if (summary.cancelled)
                co_return;
            if (summary.error)
                failure = sentenceOf(summary.error);
        }
        ending = {AgentUpdate::note(limitNote(self.m_maxRounds, failure)), AgentUpdate::done()};
    }
    for (const AgentUpdate &update : std::as_const(ending)) {
        QCoro::Task<void> reported = onUpdate(update);
        co_await std::move(reported);
    }
}
