/*
 * Answers questions about a thread from its last user message on, which marks where the current
 * turn begins. The functions keep no state and scan the list on each call.
 */
#include "App/Chat/ChatSteps.h"

namespace ChatSteps {

namespace {

// The index of the last user message, or -1.
qsizetype lastUser(const QList<AgentMessage> &thread)
{
    for (qsizetype at = thread.size() - 1; at >= 0; --at) {
        if (thread.at(at).role == AgentMessage::Role::user)
            return at;
    }
    return -1;
}

} // namespace

QList<AgentToolCall> current(const QList<AgentMessage> &thread)
{
    const qsizetype user = lastUser(thread);
    if (user < 0)
        return {};
    QList<AgentToolCall> steps;
    // In a thread of user, A, user, B, C the last user message is at 2, so the calls of B and C
    // are joined; a user message at the very end gives none.
    for (qsizetype at = user + 1; at < thread.size(); ++at)
        steps.append(thread.at(at).calls);
    return steps;
}

bool hidesCalls(const QList<AgentMessage> &thread, const QUuid &message, bool streaming)
{
    if (!streaming)
        return false;
    const qsizetype user = lastUser(thread);
    if (user < 0)
        return false;
    // A message before the last user message, or an id not in the thread, falls through and keeps
    // its calls.
    for (qsizetype at = user + 1; at < thread.size(); ++at) {
        if (thread.at(at).id == message)
            return true;
    }
    return false;
}

bool canSend(const QString &draft, const QList<AgentAttachment> &pending, bool streaming)
{
    return !streaming && (!draft.trimmed().isEmpty() || !pending.isEmpty());
}

} // namespace ChatSteps
