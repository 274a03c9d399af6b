// The chat model's housekeeping: the threads in memory and their chat files, the message box and
// the attachments of the next message.

#include "App/Studio/AgentChatModel.h"
#include "App/Studio/AgentChatTurn.h"

#include "App/Studio/ChangeField.h"

#include "WexaCore/Agent/AgentSession.h"
#include "WexaCore/Agent/AttachmentStore.h"
#include "WexaCore/Support/Error.h"

#include <QSet>

#include <algorithm>

namespace {

const QList<AgentMessage> noMessages;

} // namespace

AgentChatModel::AgentChatModel(Studio &studio)
    : m_studio(studio)
{ }

AgentChatModel::~AgentChatModel() = default;

const QList<AgentMessage> &AgentChatModel::thread(const QString &path) const
{
    const auto found = m_threads.constFind(path);
    return found == m_threads.cend() ? noMessages : *found;
}

void AgentChatModel::setThread(const QString &path, QList<AgentMessage> messages)
{
    m_threads.insert(path, std::move(messages));
    m_changedAt.insert(path, QDateTime::currentDateTimeUtc());
    Q_EMIT threadChanged(path);
}

void AgentChatModel::loadSession(const QString &path)
{
    if (path.isEmpty() || m_threads.contains(path))
        return;
    std::optional<AgentSession> session = AgentSession::load(path);
    if (!session)
        return;
    m_threads.insert(path, std::move(session->messages));
    m_changedAt.insert(path, session->saved);
    Q_EMIT threadChanged(path);
}

void AgentChatModel::saveSession(const QString &path)
{
    const auto found = m_threads.constFind(path);
    if (found == m_threads.cend() || found->isEmpty())
        return;
    try {
        AgentSession {path, QDateTime::currentDateTimeUtc(), *found}.save();
    } catch (const std::exception &) {
        // A loose script has nowhere to keep its chat, and a full disk keeps it in memory: the
        // thread stays as it is and the next save tries again.
    }
}

void AgentChatModel::clear(const QString &path)
{
    if (m_streaming)
        return;
    setThread(path, {});
    setError(std::nullopt);
    AgentSession::remove(path);
}

// Messages carry no time of their own, so two conversations that meet are put one after the
// other, the one that changed first leading; a message both hold (the same file reached through
// the moved folder) is kept once.
void AgentChatModel::moveThread(const QString &from, const QString &to)
{
    if (from == to)
        return;
    if (m_runKey == from)
        m_runKey = to;
    if (const std::shared_ptr<Turn> running = m_turn.lock(); running && running->key == from)
        running->key = to;
    const auto found = m_threads.constFind(from);
    if (found == m_threads.cend())
        return;
    QList<AgentMessage> moved = *found;
    const QDateTime movedAt = m_changedAt.value(from);
    m_threads.remove(from);
    m_changedAt.remove(from);
    Q_EMIT threadChanged(from);
    loadSession(to);
    const QList<AgentMessage> held = thread(to);
    if (held.isEmpty()) {
        setThread(to, std::move(moved));
        m_changedAt.insert(to, movedAt);
        AgentSession::move(from, to);
        return;
    }
    const bool heldFirst = m_changedAt.value(to) <= movedAt;
    const QList<AgentMessage> &first = heldFirst ? held : moved;
    const QList<AgentMessage> &second = heldFirst ? moved : held;
    QSet<QUuid> seen;
    QList<AgentMessage> merged;
    for (const QList<AgentMessage> *part : {&first, &second}) {
        for (const AgentMessage &message : *part) {
            if (!seen.contains(message.id)) {
                seen.insert(message.id);
                merged.append(message);
            }
        }
    }
    // The old file goes before the merged one is written: both names may be one file.
    AgentSession::remove(from);
    setThread(to, std::move(merged));
    saveSession(to);
}

void AgentChatModel::setDraft(const QString &draft)
{
    changeField(this, m_draft, draft, &AgentChatModel::draftChanged);
}

void AgentChatModel::attach(const QStringList &files, const std::optional<QString> &script)
{
    if (!script) {
        setError(noScriptToAttach);
        return;
    }
    m_pendingScript = *script;
    QList<AgentAttachment> pending = m_pending;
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

// Every message in memory: a pending copy that one of them carries is not deleted, since a
// resend puts a sent message's attachments back on the list.
QList<AgentMessage> AgentChatModel::allMessages() const
{
    QList<AgentMessage> messages;
    for (const QList<AgentMessage> &thread : m_threads)
        messages.append(thread);
    return messages;
}

void AgentChatModel::detach(const AgentAttachment &attachment)
{
    AttachmentStore::remove(attachment, m_pendingScript, allMessages());
    QList<AgentAttachment> pending = m_pending;
    pending.removeIf([&](const AgentAttachment &entry) { return entry.id == attachment.id; });
    setPending(std::move(pending));
}

void AgentChatModel::clearPending()
{
    const QList<AgentMessage> messages = allMessages();
    for (const AgentAttachment &attachment : std::as_const(m_pending))
        AttachmentStore::remove(attachment, m_pendingScript, messages);
    setPending({});
}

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
