/*
 * Keeps the chat state of one window and drives its turn. send() makes the checks that can refuse
 * before it changes the thread, then appends the user's message, takes a ticket from the turn slot
 * and hands an AgentTurn to runTurn(), which ends in finish(). stop() resets the visible state
 * without waiting for that coroutine, so finish() asks whether its turn is still current before it
 * touches shared state. Drafts and threads share one key, the script's path or an empty string.
 */
#include "App/Studio/AgentChatModel.h"

#include "App/Studio/AgentTurn.h"
#include "App/Studio/ChangeField.h"

#include "WexaCore/Agent/AgentHost.h"
#include "WexaCore/Agent/AgentPrompt.h"
#include "WexaCore/Agent/AttachmentStore.h"
#include "WexaCore/Providers/ProviderError.h"
#include "WexaCore/Providers/ProvidersModel.h"
#include "WexaCore/Support/Error.h"

#include <QPointer>

AgentChatModel::AgentChatModel(AgentHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    connect(&m_threads, &ChatThreads::threadChanged, this, &AgentChatModel::threadChanged);
    connect(&m_threads, &ChatThreads::textAppended, this, &AgentChatModel::textAppended);
}

AgentChatModel::~AgentChatModel() = default;

void AgentChatModel::setProviders(ProvidersModel &providers)
{
    m_providers = &providers;
}

void AgentChatModel::clear(const QString &path)
{
    // A running turn reads and writes its thread, so emptying waits until none is streaming.
    if (m_streaming)
        return;
    m_threads.clear(path);
    setError(std::nullopt);
}

void AgentChatModel::moveThread(const QString &from, const QString &to)
{
    if (m_runKey == from)
        m_runKey = to;
    // The weak pointer still locks while a stopped turn unwinds, so its final save goes to the new
    // path too.
    if (const std::shared_ptr<AgentTurn> running = m_turn.lock(); running && running->key() == from)
        running->setKey(to);
    m_threads.move(from, to);
    // A draft already waiting at the new path wins over the one that moves.
    if (const QString draft = m_drafts.take(from); !draft.isEmpty() && !m_drafts.contains(to))
        m_drafts.insert(to, draft);
}

QString AgentChatModel::draft() const
{
    return m_drafts.value(m_host.openPath().value_or(QString()));
}

void AgentChatModel::setDraft(const QString &draft)
{
    const QString key = m_host.openPath().value_or(QString());
    if (m_drafts.value(key) == draft)
        return;
    if (draft.isEmpty())
        m_drafts.remove(key);
    else
        m_drafts.insert(key, draft);
    Q_EMIT draftChanged();
}

void AgentChatModel::attach(const QStringList &files, const std::optional<QString> &script)
{
    if (!script) {
        setError(noScriptToAttach);
        return;
    }
    m_pendingScript = *script;
    QList<AgentAttachment> pending = m_pending;
    // Refusals are collected so one bad file does not end the loop: of three files with the second
    // refused, two are listed and error() holds one message.
    QStringList refusals;
    for (const QString &file : files) {
        try {
            pending.append(AttachmentStore::add(file, *script));
        } catch (const TolvanError &error) {
            refusals.append(error.message());
        }
    }
    setPending(std::move(pending));
    if (!refusals.isEmpty())
        setError(refusals.join(QLatin1Char(' ')));
}

// A copy that a message in memory carries stays: a resend puts a sent message's attachments back
// on the list.
void AgentChatModel::detach(const AgentAttachment &attachment)
{
    AttachmentStore::remove(attachment, m_pendingScript, m_threads.messages());
    QList<AgentAttachment> pending = m_pending;
    pending.removeIf([&](const AgentAttachment &entry) { return entry.id == attachment.id; });
    setPending(std::move(pending));
}

void AgentChatModel::clearPending()
{
    // One snapshot of the messages serves the whole loop: a copy that one of them carries must
    // stay on disk.
    const QList<AgentMessage> messages = m_threads.messages();
    for (const AgentAttachment &attachment : std::as_const(m_pending))
        AttachmentStore::remove(attachment, m_pendingScript, messages);
    setPending({});
}

void AgentChatModel::send()
{
    // Text of nothing but spaces counts as empty, and then attachments are needed to send.
    const QString typed = draft().trimmed();
    if ((typed.isEmpty() && m_pending.isEmpty()) || m_streaming)
        return;
    Q_ASSERT_X(m_providers, "AgentChatModel", "sent without the application's providers");
    if (!m_providers) {
        setError(noProviders);
        return;
    }
    // A refusal keeps the message box and the attachments as they are, so nothing the user
    // prepared is lost to a missing model or key.
    const std::optional<ProvidersModel::Choice> choice = m_providers->currentChat();
    if (!choice) {
        setError(
            m_providers->chatCandidates().isEmpty() ? m_providers->chatStatusLine() : pickModel);
        return;
    }
    std::optional<ProviderClient> client;
    try {
        client = m_providers->client(choice->first);
        // A missing key is caught here, before the message enters the thread, rather than by a
        // failed request.
        if (choice->first.needsKey() && !client->key())
            throw ProviderError::noKey(choice->first);
    } catch (const TolvanError &error) {
        setError(error.message());
        return;
    }
    const std::optional<QString> openPath = m_host.openPath();
    const QString key = openPath.value_or(QString());
    m_threads.load(key);
    // The list is emptied with setPending(), not clearPending(), which would delete copies the new
    // message is about to carry.
    QList<AgentAttachment> attachments = m_pending;
    setPending({});
    m_runKey = key;
    setDraft(QString());
    setError(std::nullopt);

    AgentMessage message = AgentMessage::user(typed.isEmpty() ? attachmentsOnly : typed);
    message.attachments = std::move(attachments);
    m_threads.append(key, message);
    setStreaming(true);
    setPhase(connecting);
    setStartedAt(QDateTime::currentDateTime());

    const AttachmentStore::ImageTurns pictures = AttachmentStore::imageTurns(message);
    // Pictures that fail do not hold the message back. This comes after the error was cleared
    // above, so the reason stays visible while the turn runs.
    if (!pictures.failures.isEmpty())
        setError(pictures.failures.join(QLatin1Char(' ')));
    auto turn = std::make_shared<AgentTurn>(m_threads, m_host, m_turnSlot.begin(), key,
        AgentTurn::Model {choice->first, choice->second, *client},
        AgentPrompt::system(openPath, m_host.projectBrief()), pictures.turns,
        [this](const QString &phase) { setPhase(phase); });
    // Held weakly: the coroutine's own parameter keeps the turn alive until it has unwound.
    m_turn = turn;
    runTurn(std::move(turn));
}

void AgentChatModel::replay(const AgentMessage &message)
{
    if (message.role != AgentMessage::Role::user || m_streaming)
        return;
    // send() reads these fields, so they are filled first. If it refuses, the earlier message
    // stays in the message box for another try.
    setDraft(message.text);
    setPending(message.attachments);
    m_pendingScript = m_host.openPath().value_or(QString());
    send();
}

void AgentChatModel::stop()
{
    // Cancelling comes first; the setters then show the idle state while the task is still
    // unwinding.
    m_turnSlot.cancel();
    setStreaming(false);
    setPhase(std::nullopt);
    setStartedAt(std::nullopt);
}

QCoro::Task<> AgentChatModel::runTurn(std::shared_ptr<AgentTurn> turn)
{
    const TaskSlot::Frame frame(turn->ticket());
    // The model can be destroyed while this coroutine is suspended, so no member may be touched
    // after the await until self is checked.
    const QPointer<AgentChatModel> self(this);
    std::exception_ptr failure;
    try {
        auto running = turn->run();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // AgentTurn::run() passes a failure on only while its turn is current, so this cannot switch
    // off the streaming state of a newer turn.
    if (failure) {
        turn->explain(failure);
        setStreaming(false);
    }
    finish(*turn);
}

void AgentChatModel::finish(const AgentTurn &turn)
{
    // If the user stops one turn and sends another, the first arrives here no longer current and
    // skips this block, leaving the second's phase and start time in place.
    if (turn.current()) {
        m_turnSlot.finish(turn.ticket());
        setPhase(std::nullopt);
        setStartedAt(std::nullopt);
        setStreaming(false);
    }
    // The turn's own key is used because m_runKey may already name a newer turn's thread.
    m_threads.save(turn.key());
}

// This flag is what clear(), send() and replay() test before they act, so it must drop on every
// way a turn can end.
void AgentChatModel::setStreaming(bool streaming)
{
    changeField(this, m_streaming, streaming, &AgentChatModel::streamingChanged);
}

void AgentChatModel::setError(const std::optional<QString> &error)
{
    changeField(this, m_error, error, &AgentChatModel::errorChanged);
}

void AgentChatModel::setPhase(const std::optional<QString> &phase)
{
    changeField(this, m_phase, phase, &AgentChatModel::phaseChanged);
}

void AgentChatModel::setStartedAt(const std::optional<QDateTime> &at)
{
    changeField(this, m_startedAt, at, &AgentChatModel::startedAtChanged);
}

void AgentChatModel::setPending(QList<AgentAttachment> pending)
{
    changeField(this, m_pending, pending, &AgentChatModel::pendingChanged);
}
