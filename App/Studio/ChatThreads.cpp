#include "App/Studio/ChatThreads.h"

#include "WexaCore/Agent/AgentSession.h"

#include <QSet>

#include <algorithm>

namespace {

const QList<AgentMessage> noMessages;

} // namespace

ChatThreads::ChatThreads(QObject *parent)
    : QObject(parent)
{ }

const QList<AgentMessage> &ChatThreads::thread(const QString &path) const
{
    const auto found = m_threads.constFind(path);
    return found == m_threads.cend() ? noMessages : *found;
}

// A pending copy that one of these carries is not deleted, since a resend puts a sent message's
// attachments back on the list.
QList<AgentMessage> ChatThreads::messages() const
{
    QList<AgentMessage> messages;
    for (const QList<AgentMessage> &thread : m_threads)
        messages.append(thread);
    return messages;
}

void ChatThreads::set(const QString &path, QList<AgentMessage> messages)
{
    m_threads.insert(path, std::move(messages));
    m_changedAt.insert(path, QDateTime::currentDateTimeUtc());
    Q_EMIT threadChanged(path);
}

void ChatThreads::load(const QString &path)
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

void ChatThreads::save(const QString &path)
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

void ChatThreads::clear(const QString &path)
{
    set(path, {});
    AgentSession::remove(path);
}

// Messages carry no time of their own, so two conversations that meet are put one after the
// other, the one that changed first leading; a message both hold (the same file reached through
// the moved folder) is kept once.
void ChatThreads::move(const QString &from, const QString &to)
{
    if (from == to)
        return;
    const auto found = m_threads.constFind(from);
    if (found == m_threads.cend())
        return;
    QList<AgentMessage> moved = *found;
    const QDateTime movedAt = m_changedAt.value(from);
    m_threads.remove(from);
    m_changedAt.remove(from);
    Q_EMIT threadChanged(from);
    load(to);
    const QList<AgentMessage> held = thread(to);
    if (held.isEmpty()) {
        set(to, std::move(moved));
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
    set(to, std::move(merged));
    save(to);
}

qsizetype ChatThreads::append(const QString &path, AgentMessage message)
{
    QList<AgentMessage> &messages = m_threads[path];
    messages.append(std::move(message));
    m_changedAt.insert(path, QDateTime::currentDateTimeUtc());
    Q_EMIT threadChanged(path);
    return messages.size() - 1;
}

// The thread is not copied, and only the piece is announced, so the cost of an answer grows
// with its length alone.
void ChatThreads::appendText(const QString &path, qsizetype index, const QString &piece)
{
    m_threads[path][index].text += piece;
    Q_EMIT textAppended(path, index, piece);
}

void ChatThreads::appendCall(const QString &path, qsizetype index, const AgentToolCall &call)
{
    m_threads[path][index].calls.append(call);
    Q_EMIT threadChanged(path);
}

void ChatThreads::storeResult(const QString &path, const QString &id, const QString &text, bool ok)
{
    QList<AgentMessage> &messages = m_threads[path];
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        QList<AgentToolCall> &calls = messages[i].calls;
        const auto found = std::find_if(
            calls.begin(), calls.end(), [&](const AgentToolCall &entry) { return entry.id == id; });
        if (found == calls.end())
            continue;
        found->result = text;
        found->failed = !ok;
        Q_EMIT threadChanged(path);
        return;
    }
}
