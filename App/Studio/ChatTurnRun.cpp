// Running a turn: the send that turns the message box into a user message and starts the turn's
// task, the task with its one retry after an overflow, the fold of older messages, and stop.

#include "App/Studio/AgentChatModel.h"
#include "App/Studio/AgentChatTurn.h"

#include "WexaCore/Agent/AgentContext.h"
#include "WexaCore/Agent/AgentHost.h"
#include "WexaCore/Agent/AgentPrompt.h"
#include "WexaCore/Agent/AttachmentStore.h"
#include "WexaCore/Providers/ProviderError.h"
#include "WexaCore/Providers/ProvidersModel.h"
#include "WexaCore/Providers/ReplyStream.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QPointer>

namespace {

// Wraps a ready result in a task, so that the execute callback can refuse without being a
// coroutine, whose captures would have to outlive it.
QCoro::Task<ToolResult> answered(ToolResult result)
{
    co_return result;
}

QCoro::Task<> applied()
{
    co_return;
}

// Whether folding the chat and asking again can help: the model said the chat overflowed its
// window.
bool overflowed(const std::exception_ptr &failure)
{
    // An exception_ptr can only be inspected by throwing it again.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return AgentContext::canRetry(error);
    }
}

} // namespace

void AgentChatModel::send(AgentHost &host, ProvidersModel &providers)
{
    const QString typed = m_draft.trimmed();
    // Attachments alone are enough to send. With nothing to send, or while a turn streams, the
    // draft stays where it is.
    if ((typed.isEmpty() && m_pending.isEmpty()) || m_streaming)
        return;
    // A refusal keeps the message box and the attachments as they are, so nothing the user
    // prepared is lost to a missing model or key.
    const std::optional<ProvidersModel::Choice> choice = providers.currentChat();
    if (!choice) {
        setError(providers.chatCandidates().isEmpty() ? providers.chatStatusLine() : pickModel);
        return;
    }
    std::optional<ProviderClient> client;
    try {
        client = providers.client(choice->first);
        if (choice->first.needsKey() && !client->key())
            throw ProviderError::noKey(choice->first);
    } catch (const TolvanError &error) {
        setError(error.message());
        return;
    }
    const std::optional<QString> openPath = host.openPath();
    const QString key = openPath.value_or(QString());
    // The saved chat has to be in memory first: append() writes to the thread under m_runKey and
    // would start an empty one if there was none.
    loadSession(key);
    QList<AgentAttachment> attachments = m_pending;
    setPending({});
    m_runKey = key;
    setDraft(QString());
    setError(std::nullopt);
    m_openMessage.reset();
    m_openIndex = -1;
    m_host = &host;
    // m_hostWatched records that the host was a QObject, so a null m_hostObject in runTool() then
    // means a destroyed host and not one that never was a QObject.
    m_hostObject = dynamic_cast<QObject *>(&host);
    m_hostWatched = m_hostObject != nullptr;

    AgentMessage message = AgentMessage::user(typed.isEmpty() ? attachmentsOnly : typed);
    message.attachments = std::move(attachments);
    append(message);
    setStreaming(true);
    setPhase(connecting);
    setStartedAt(QDateTime::currentDateTime());

    auto turn = std::make_shared<Turn>(Turn {m_turnSlot.begin(), key, choice->first, choice->second,
        *client, QString(), {}, ToolCaller {}, nullptr});
    turn->caller = ToolCaller {ToolCaller::Kind::chat, turn->ticket.cancel};
    const AttachmentStore::ImageTurns pictures = AttachmentStore::imageTurns(message);
    turn->images = pictures.turns;
    if (!pictures.failures.isEmpty())
        setError(pictures.failures.join(QLatin1Char(' ')));
    turn->system = AgentPrompt::system(openPath, host.projectBrief());

    const QPointer<AgentChatModel> self(this);
    // The turn owns the loop, and the loop owns these callbacks, so they point back with a raw
    // pointer; a shared one would form a cycle that never frees the turn. The coroutines that run
    // the loop hold the turn meanwhile.
    Turn *running = turn.get();
    AgentLoop::Send sendRequest = [running](QList<ChatTurn> turns, QList<ToolSpec> tools) {
        return running->client.stream(running->model, turns, tools);
    };
    AgentLoop::Execute execute = [self, running](QString name, QString arguments) {
        if (!self)
            return answered(ToolResult::refused(windowClosed));
        return self->runTool(running, std::move(name), std::move(arguments));
    };
    turn->loop = std::make_unique<AgentLoop>(
        turn->system, std::move(sendRequest), std::move(execute), maxRounds);
    m_turn = turn;
    // Not awaited: the task runs on by itself and handles its failures inside.
    runTurn(std::move(turn));
}

// Puts an old user message back into the message box and goes through send(), so it is added again
// at the end of the thread and the old one stays.
void AgentChatModel::replay(const AgentMessage &message, AgentHost &host, ProvidersModel &providers)
{
    if (message.role != AgentMessage::Role::user || m_streaming)
        return;
    setDraft(message.text);
    setPending(message.attachments);
    m_pendingScript = host.openPath().value_or(QString());
    send(host, providers);
}

void AgentChatModel::stop()
{
    // The visible state is reset at once, without waiting for the task to unwind; saving the
    // thread is left to that turn's finish().
    m_turnSlot.cancel();
    setStreaming(false);
    setPhase(std::nullopt);
    setStartedAt(std::nullopt);
    m_wroteThisTurn = false;
    m_openMessage.reset();
    m_openIndex = -1;
}

// Makes one attempt, at most one more with a forced fold, then reports a failure and ends the
// turn. The shared pointer is taken by value, so the frame keeps the turn alive across every wait.
QCoro::Task<> AgentChatModel::runTurn(std::shared_ptr<Turn> turn)
{
    const TaskSlot::Frame frame(turn->ticket);
    const QPointer<AgentChatModel> self(this);
    const QList<AgentMessage> messages = m_threads.value(turn->key);
    std::exception_ptr failure;
    try {
        auto first = attempt(turn, messages, false);
        co_await std::move(first);
    } catch (...) {
        // A catch block cannot co_await, so the failure is kept and the retry happens outside it.
        failure = std::current_exception();
    }
    // The model can be destroyed while the task waits, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    // A second attempt repeats the whole request and would double any text or tool calls already
    // in the thread, hence the last condition.
    if (failure && current(*turn) && overflowed(failure) && nothingWrittenYet()) {
        failure = nullptr;
        // Read again, since the first attempt may have folded the thread already.
        const QList<AgentMessage> now = m_threads.value(turn->key, messages);
        try {
            auto forced = attempt(turn, now, true);
            co_await std::move(forced);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
    }
    // A stopped turn is no longer current, so its cancellation is not shown as an error.
    if (failure && current(*turn))
        fail(failure, turn->provider);
    finish(*turn);
}

QCoro::Task<> AgentChatModel::attempt(
    std::shared_ptr<Turn> turn, QList<AgentMessage> messages, bool force)
{
    auto folding = compacted(turn, std::move(messages), force);
    const QList<AgentMessage> folded = co_await std::move(folding);
    turn->ticket.throwIfCancelled();
    const QPointer<AgentChatModel> self(this);
    const std::shared_ptr<Turn> held = turn;
    AgentLoop::OnUpdate onUpdate = [self, held](AgentUpdate update) {
        // Late updates of a stopped turn are dropped; apply() would write them into the thread of
        // whichever turn runs now.
        if (self && self->current(*held))
            self->apply(update);
        return applied();
    };
    auto running = turn->loop->run(
        AgentContext::trimmedForSending(folded), turn->images, onUpdate, turn->ticket.cancel);
    co_await std::move(running);
}

// Replaces everything before the fold point with one summary and stores the result as the thread;
// without a need or a fold point the messages come back unchanged. With 10 messages and a fold
// point of 6, the result is the summary and the last four, five in all. `force` skips the size
// check, because the model has already refused the chat.
QCoro::Task<QList<AgentMessage>> AgentChatModel::compacted(
    std::shared_ptr<Turn> turn, QList<AgentMessage> messages, bool force)
{
    if (!force
        && !AgentContext::needsCompression(turn->system, messages, turn->provider, turn->model))
        co_return messages;
    const std::optional<qsizetype> point = AgentContext::foldPoint(messages);
    if (!point)
        co_return messages;
    setPhase(folding);
    // Twice the larger of the floor and the window's share: supposing a floor of 2000, a share of
    // 5000 gives 10000 and a share of 1500 gives 4000.
    const qint64 limit = 2
        * std::max(AgentContext::leastBudget,
            qint64(
                AgentContext::share * double(AgentContext::window(turn->provider, turn->model))));
    const QList<AgentMessage> older = messages.first(*point);
    auto summarising = summarise(turn, AgentContext::summaryTurns(older, limit));
    QString summary = co_await std::move(summarising);
    summary = summary.trimmed();
    if (summary.isEmpty())
        summary = summaryDropped;
    // Checked before the thread is replaced and saved, so a stop during the summary leaves the
    // older messages whole.
    turn->ticket.throwIfCancelled();
    setPhase(connecting);
    QList<AgentMessage> result {AgentContext::summary(summary)};
    result.append(messages.sliced(*point));
    setThread(turn->key, result);
    saveSession(turn->key);
    co_return result;
}

// The summary request streams like a reply; a stop ends its stream at once.
QCoro::Task<QString> AgentChatModel::summarise(std::shared_ptr<Turn> turn, QList<ChatTurn> request)
{
    std::unique_ptr<ReplyStream> stream = turn->client.stream(turn->model, request, {});
    ReplyStream *reading = stream.get();
    // Declared after the stream and therefore destroyed before it, so the callback's raw pointer
    // is unsubscribed while the stream still exists.
    const CancelFlag::Subscription stopping
        = CancelFlag::onCancel(turn->ticket.cancel, [reading] { reading->cancel(); });
    QString text;
    for (;;) {
        auto next = stream->next();
        const std::optional<ChatEvent> event = co_await std::move(next);
        if (!event)
            break;
        if (const QString *piece = event->textPiece())
            text += *piece;
    }
    // A cancelled stream can end like a finished one; this keeps half a summary from passing as a
    // whole one.
    turn->ticket.throwIfCancelled();
    co_return text;
}
