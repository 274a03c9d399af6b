/*
 * Runs one turn of the agent. run() starts an attempt, which folds old messages if needed, then
 * lets the loop talk to the model and call tools while apply() writes each update into the thread.
 * If the chat overflowed before any answer was written, run() makes one more attempt with folding
 * forced. The ticket tells whether this turn is still the window's, and m_threads is tested after
 * suspensions because the window may have closed meanwhile.
 */
#include "App/Studio/AgentTurn.h"

#include "App/Studio/AgentChatModel.h"
#include "App/Studio/ChatThreads.h"

#include "WexaCore/Agent/AgentContext.h"
#include "WexaCore/Agent/AgentFailure.h"
#include "WexaCore/Agent/AgentHost.h"
#include "WexaCore/Agent/ToolArguments.h"
#include "WexaCore/Agent/ToolDispatch.h"
#include "WexaCore/Providers/ReplyStream.h"
#include "WexaCore/Support/TaskCancelled.h"

namespace {

// Wraps a result that is already known in a task, since the loop's callback has to return one.
// Taking it by value keeps it in the coroutine's own frame.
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
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return AgentContext::canRetry(error);
    }
}

} // namespace

AgentTurn::AgentTurn(ChatThreads &threads, AgentHost &host, TaskSlot::Ticket ticket, QString key,
    Model model, QString system, QList<ChatTurn> images, ShowPhase showPhase)
    : m_threads(&threads)
    , m_host(host)
    , m_ticket(std::move(ticket))
    , m_key(std::move(key))
    , m_model(std::move(model))
    , m_system(std::move(system))
    , m_images(std::move(images))
    , m_showPhase(std::move(showPhase))
    , m_caller {ToolCaller::Kind::chat, m_ticket.cancel}
{
    // These callbacks capture this without owning it, which holds because the turn owns the loop
    // that keeps them.
    AgentLoop::Send sendRequest = [this](QList<ChatTurn> turns, QList<ToolSpec> tools) {
        return m_model.client.stream(m_model.model, turns, tools);
    };
    AgentLoop::Execute execute = [this](QString name, QString arguments) {
        // With the window gone the host is not touched; the loop gets a refusal as the tool's
        // answer.
        if (!m_threads)
            return answered(ToolResult::refused(AgentChatModel::windowClosed));
        return runTool(std::move(name), std::move(arguments));
    };
    m_loop = std::make_unique<AgentLoop>(
        m_system, std::move(sendRequest), std::move(execute), AgentChatModel::maxRounds);
}

bool AgentTurn::current() const
{
    return m_ticket.slot && m_ticket.slot->isCurrent(m_ticket);
}

void AgentTurn::phase(const QString &phase) const
{
    // The callback reaches into the chat model, which owns the threads, so their presence shows
    // that the model is still there to call.
    if (m_threads)
        m_showPhase(phase);
}

QCoro::Task<> AgentTurn::run()
{
    // A copy, because the thread itself can change while the attempt is suspended.
    const QList<AgentMessage> messages = m_threads->thread(m_key);
    std::exception_ptr failure;
    try {
        auto first = attempt(messages, false);
        co_await std::move(first);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!m_threads)
        co_return;
    // Asking again after text or a call was written would repeat it in the thread. m_wrote is
    // needed beside m_openMessage, which is reset after each tool result.
    if (failure && current() && overflowed(failure) && !m_openMessage && !m_wrote) {
        failure = nullptr;
        // Read again because the first attempt may already have folded the thread and stored the
        // shorter list.
        const QList<AgentMessage> now = m_threads->has(m_key) ? m_threads->thread(m_key) : messages;
        try {
            auto forced = attempt(now, true);
            co_await std::move(forced);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!m_threads)
            co_return;
    }
    // A stopped turn ends quietly: its cancellation is not a failure to show.
    if (failure && current())
        std::rethrow_exception(failure);
}

QCoro::Task<> AgentTurn::attempt(QList<AgentMessage> messages, bool force)
{
    auto folding = compacted(std::move(messages), force);
    const QList<AgentMessage> folded = co_await std::move(folding);
    m_ticket.throwIfCancelled();
    AgentLoop::OnUpdate onUpdate = [this](AgentUpdate update) {
        // Updates that arrive after a stop are dropped, so the thread does not grow behind the
        // user's back.
        if (m_threads && current())
            apply(update);
        return applied();
    };
    auto running
        = m_loop->run(AgentContext::trimmedForSending(folded), m_images, onUpdate, m_ticket.cancel);
    co_await std::move(running);
}

QCoro::Task<QList<AgentMessage>> AgentTurn::compacted(QList<AgentMessage> messages, bool force)
{
    const Provider provider = m_model.provider;
    // Forcing skips the size test only; without a fold point the messages still come back
    // unchanged.
    if (!force && !AgentContext::needsCompression(m_system, messages, provider, m_model.model))
        co_return messages;
    const std::optional<qsizetype> point = AgentContext::foldPoint(messages);
    if (!point)
        co_return messages;
    phase(AgentChatModel::folding);
    // Twice the larger of the least budget and the model's share of its window. If the share came
    // to 1000 and the least budget were 1500, the limit would be 3000.
    const qint64 limit = 2
        * std::max(AgentContext::leastBudget,
            qint64(AgentContext::share * double(AgentContext::window(provider, m_model.model))));
    const QList<AgentMessage> older = messages.first(*point);
    auto summarising = summarise(AgentContext::summaryTurns(older, limit));
    QString summary = co_await std::move(summarising);
    summary = summary.trimmed();
    if (summary.isEmpty())
        summary = AgentChatModel::summaryDropped;
    // A stop during the summary throws here, before the thread is replaced, so the earlier
    // messages stay.
    m_ticket.throwIfCancelled();
    phase(AgentChatModel::connecting);
    // With ten messages and a fold point of 7, the first seven become one summary and the last
    // three follow it, four in all.
    QList<AgentMessage> result {AgentContext::summary(summary)};
    result.append(messages.sliced(*point));
    m_threads->set(m_key, result);
    m_threads->save(m_key);
    co_return result;
}

// The summary request streams like a reply; a stop ends its stream at once.
QCoro::Task<QString> AgentTurn::summarise(QList<ChatTurn> request)
{
    std::unique_ptr<ReplyStream> stream = m_model.client.stream(m_model.model, request, {});
    ReplyStream *reading = stream.get();
    // Declared after the stream, so it is destroyed before it and the callback's raw pointer does
    // not outlive its target.
    const CancelFlag::Subscription stopping
        = CancelFlag::onCancel(m_ticket.cancel, [reading] { reading->cancel(); });
    QString text;
    for (;;) {
        auto next = stream->next();
        const std::optional<ChatEvent> event = co_await std::move(next);
        if (!event)
            break;
        if (const QString *piece = event->textPiece())
            text += *piece;
    }
    // A cancelled stream can end the loop like a finished one; this check keeps half a summary
    // from being used.
    m_ticket.throwIfCancelled();
    co_return text;
}

QCoro::Task<ToolResult> AgentTurn::runTool(QString name, QString arguments)
{
    // Bad arguments and failed tools both become a refused result, so the model can read the
    // reason and the turn goes on.
    try {
        auto calling
            = AgentTools::callWithImage(name, AgentTools::arguments(arguments), &m_host, m_caller);
        ToolAnswer answer = co_await std::move(calling);
        co_return ToolResult {answer.text, true, answer.image};
    } catch (const std::exception &error) {
        co_return ToolResult::refused(QString::fromUtf8(error.what()));
    }
}

qsizetype AgentTurn::openAt() const
{
    if (!m_openMessage)
        return -1;
    const QList<AgentMessage> &messages = m_threads->thread(m_key);
    // The remembered index is tried first and trusted only if the id matches. If a moved thread
    // gains three older messages in front, index 4 holds another message and the search finds the
    // open one at 7.
    if (m_openIndex >= 0 && m_openIndex < messages.size()
        && messages.at(m_openIndex).id == *m_openMessage)
        return m_openIndex;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages.at(i).id == *m_openMessage)
            return i;
    }
    return -1;
}

void AgentTurn::open(AgentMessage message)
{
    // The id is taken before the message is moved from.
    m_openMessage = message.id;
    m_openIndex = m_threads->append(m_key, std::move(message));
}

// Streamed text goes into the open message in place, so the cost of an answer grows with its
// length alone.
void AgentTurn::apply(const AgentUpdate &update)
{
    if (const auto *text = std::get_if<AgentUpdate::Text>(&update.step)) {
        phase(AgentChatModel::writing);
        m_wrote = true;
        const qsizetype at = openAt();
        if (at < 0) {
            open(AgentMessage::assistant(text->text));
            return;
        }
        m_openIndex = at;
        m_threads->appendText(m_key, at, text->text);
    } else if (const auto *call = std::get_if<AgentUpdate::Call>(&update.step)) {
        phase(QStringLiteral("Running ") + call->call.name + QStringLiteral("…"));
        m_wrote = true;
        // A call joins the text before it in the same message. The sequence text, call, result,
        // text therefore gives two messages, the second starting after the result.
        const qsizetype at = openAt();
        if (at < 0) {
            AgentMessage message = AgentMessage::assistant(QString());
            message.calls.append(call->call);
            open(std::move(message));
            return;
        }
        m_openIndex = at;
        m_threads->appendCall(m_key, at, call->call);
    } else if (const auto *result = std::get_if<AgentUpdate::Result>(&update.step)) {
        // The result is matched to its call by id, and closing the message makes later text start
        // a new one.
        m_threads->storeResult(m_key, result->id, result->text, result->ok);
        m_openMessage.reset();
        phase(AgentChatModel::thinking);
    } else if (const auto *note = std::get_if<AgentUpdate::Note>(&update.step)) {
        // A note stands as its own message and leaves m_wrote alone, so by itself it does not rule
        // out the second attempt.
        AgentMessage message = AgentMessage::assistant(QString());
        message.note = note->text;
        m_threads->append(m_key, std::move(message));
        m_openMessage.reset();
    } else if (const auto *error = std::get_if<AgentUpdate::Error>(&update.step)) {
        m_threads->append(m_key, AgentMessage::failure(error->text));
        m_openMessage.reset();
    } else {
        m_openMessage.reset();
    }
}

void AgentTurn::explain(const std::exception_ptr &failure)
{
    QString explanation;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        explanation = AgentFailure::explain(error, m_model.provider);
    }
    // The explanation goes into the thread, so it is saved with the conversation. The threads must
    // still exist here; runTurn() checks that the model does before calling.
    m_threads->append(m_key, AgentMessage::failure(explanation));
    m_openMessage.reset();
}
