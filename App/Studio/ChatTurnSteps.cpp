// The steps of a running turn that change the chat: the agent's progress applied to the thread,
// a tool run on the window, a failure explained, and the end of the turn.

#include "App/Studio/AgentChatModel.h"
#include "App/Studio/AgentChatTurn.h"

#include "WexaCore/Agent/AgentFailure.h"
#include "WexaCore/Agent/AgentHost.h"
#include "WexaCore/Agent/ToolArguments.h"
#include "WexaCore/Agent/ToolDispatch.h"

// Callbacks and the end of a turn ask this before touching shared state, which may by then belong
// to a newer turn.
bool AgentChatModel::current(const Turn &turn) const
{
    return m_turnSlot.isCurrent(turn.ticket);
}

// Goes by the script the turn was started on, so opening another script meanwhile does not
// redirect the answer. A missing thread is created empty.
QList<AgentMessage> &AgentChatModel::runThread()
{
    return m_threads[m_runKey];
}

void AgentChatModel::append(AgentMessage message)
{
    runThread().append(std::move(message));
    m_changedAt.insert(m_runKey, QDateTime::currentDateTimeUtc());
    Q_EMIT threadChanged(m_runKey);
}

// Streamed text goes into the open message in place: the thread is not copied, and only the
// piece is announced, so the cost of an answer grows with its length alone.
void AgentChatModel::apply(const AgentUpdate &update)
{
    QList<AgentMessage> &messages = runThread();
    // The remembered index is tried first and trusted only if the id there still matches;
    // otherwise the thread is searched. -1 makes the next text or call start a new message.
    const auto openAt = [&]() -> qsizetype {
        if (!m_openMessage)
            return -1;
        if (m_openIndex >= 0 && m_openIndex < messages.size()
            && messages.at(m_openIndex).id == *m_openMessage)
            return m_openIndex;
        for (qsizetype i = 0; i < messages.size(); ++i) {
            if (messages.at(i).id == *m_openMessage)
                return i;
        }
        return -1;
    };
    const auto openNew = [&](AgentMessage message) {
        // The id is read before the message is moved away, the index after it has been added.
        m_openMessage = message.id;
        append(std::move(message));
        m_openIndex = runThread().size() - 1;
    };
    if (const auto *text = std::get_if<AgentUpdate::Text>(&update.step)) {
        setPhase(writing);
        m_wroteThisTurn = true;
        const qsizetype at = openAt();
        if (at < 0) {
            openNew(AgentMessage::assistant(text->text));
            // append() has announced the new message with this piece in it; textAppended as well
            // would make a view add the piece twice.
            return;
        }
        m_openIndex = at;
        messages[at].text += text->text;
        Q_EMIT textAppended(m_runKey, at, text->text);
    } else if (const auto *call = std::get_if<AgentUpdate::Call>(&update.step)) {
        setPhase(QStringLiteral("Running ") + call->call.name + QStringLiteral("…"));
        m_wroteThisTurn = true;
        // A call joins the text that led to it; without such text it opens a message whose text is
        // empty.
        const qsizetype at = openAt();
        if (at < 0) {
            AgentMessage message = AgentMessage::assistant(QString());
            message.calls.append(call->call);
            openNew(std::move(message));
            return;
        }
        m_openIndex = at;
        messages[at].calls.append(call->call);
        Q_EMIT threadChanged(m_runKey);
    } else if (const auto *result = std::get_if<AgentUpdate::Result>(&update.step)) {
        // Found by the call's id and not through the open message, which the first of several
        // results already closes.
        for (qsizetype i = messages.size() - 1; i >= 0; --i) {
            QList<AgentToolCall> &calls = messages[i].calls;
            const auto found = std::find_if(calls.begin(), calls.end(),
                [&](const AgentToolCall &entry) { return entry.id == result->id; });
            if (found == calls.end())
                continue;
            found->result = result->text;
            found->failed = !result->ok;
            Q_EMIT threadChanged(m_runKey);
            break;
        }
        // What follows a result starts a new message: text, call, result, text gives two assistant
        // messages, the first holding the call and its result.
        m_openMessage.reset();
        setPhase(thinking);
    } else if (const auto *note = std::get_if<AgentUpdate::Note>(&update.step)) {
        AgentMessage message = AgentMessage::assistant(QString());
        message.note = note->text;
        append(std::move(message));
        m_openMessage.reset();
    } else if (const auto *error = std::get_if<AgentUpdate::Error>(&update.step)) {
        append(AgentMessage::failure(error->text));
        m_openMessage.reset();
    } else {
        // Other steps add nothing to the thread and only close the open message.
        m_openMessage.reset();
    }
}

QCoro::Task<ToolResult> AgentChatModel::runTool(Turn *turn, QString name, QString arguments)
{
    // No host, or a watched one that was destroyed during the turn, is answered with a refusal.
    if (!m_host || (m_hostWatched && !m_hostObject))
        co_return ToolResult::refused(noWindow);
    try {
        auto calling = AgentTools::callWithImage(
            name, AgentTools::arguments(arguments), m_host, turn->caller);
        ToolAnswer answer = co_await std::move(calling);
        co_return ToolResult {answer.text, true, answer.image};
    } catch (const std::exception &error) {
        // A tool's failure becomes a result carrying its message, so it does not leave as an
        // exception and end the turn through fail().
        co_return ToolResult::refused(QString::fromUtf8(error.what()));
    }
}

// Writes the explanation into the thread as a message of its own. It goes to the m_runKey thread,
// so runTurn() calls this only for the current turn.
void AgentChatModel::fail(const std::exception_ptr &error, Provider provider)
{
    QString explanation;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        explanation = AgentFailure::explain(failure, provider);
    }
    append(AgentMessage::failure(explanation));
    m_openMessage.reset();
    setStreaming(false);
}

// A stopped turn unwinds after stop() has already ended it; its end then saves its own thread
// and leaves the state of whatever turn runs now alone.
void AgentChatModel::finish(const Turn &turn)
{
    if (current(turn)) {
        m_turnSlot.finish(turn.ticket);
        setPhase(std::nullopt);
        setStartedAt(std::nullopt);
        m_wroteThisTurn = false;
        setStreaming(false);
        m_openMessage.reset();
        m_openIndex = -1;
        // The host is let go with the turn; the next send() sets it again.
        m_host = nullptr;
        m_hostObject.clear();
        m_hostWatched = false;
    }
    // Uses the turn's own key, because m_runKey may already name the thread of a newer turn.
    saveSession(turn.key);
}
