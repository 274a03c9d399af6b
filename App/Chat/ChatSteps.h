#pragma once

#include "WexaCore/Agent/AgentAttachment.h"
#include "WexaCore/Agent/AgentMessage.h"
#include "WexaCore/Agent/AgentToolCall.h"

#include <QList>
#include <QString>
#include <QUuid>

// What the chat pane derives from a thread each time it shows it: the steps of the running
// turn, which messages keep their calls for the step list, and whether the message box may be
// sent. Pure.
namespace ChatSteps {

// The tool calls of every message after the last user message, in order; none when the thread
// has no user message.
QList<AgentToolCall> current(const QList<AgentMessage> &thread);
// While a turn runs, the messages after the last user message list their calls only in the
// step list; otherwise, and in a thread without a user message, nothing is hidden.
bool hidesCalls(const QList<AgentMessage> &thread, const QUuid &message, bool streaming);
// Text that is not only white space, or an attachment, and no turn running.
bool canSend(const QString &draft, const QList<AgentAttachment> &pending, bool streaming);

} // namespace ChatSteps
