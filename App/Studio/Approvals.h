#pragma once

#include "App/Studio/ApprovalQueue.h"
#include "App/Studio/CommandRequest.h"
#include "App/Studio/WriteRequest.h"

#include "WexaCore/Agent/ToolCaller.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

class ScriptModel;

// The agent's actions that wait for the user's consent: shell commands and rewrites of a script
// kept read only. Each kind shows one request at a time in its sheet; the others wait in the
// order they came, from the chat and from MCP clients alike. A request whose caller is cancelled
// (the chat stopped, the client hung up) is withdrawn, its sheet closes when it was shown, and
// its asker resumes with false. The two kinds are independent: a command and a write can be
// shown together. Main thread only.
class Approvals : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<CommandRequest> pendingCommand READ pendingCommand NOTIFY
            pendingCommandChanged)
    Q_PROPERTY(
        std::optional<WriteRequest> pendingWrite READ pendingWrite NOTIFY pendingWriteChanged)

public:
    explicit Approvals(ScriptModel &script, QObject *parent = nullptr);

    // The requests the sheets show; none when none waits.
    std::optional<CommandRequest> pendingCommand() const { return m_commands.shown(); }
    std::optional<WriteRequest> pendingWrite() const { return m_writes.shown(); }

    // Waits its turn, shows the command and gives the user's answer: true to run it.
    QCoro::Task<bool> askToRun(QString command, QString folder, ToolCaller caller);
    // Waits its turn, shows the rewrite of the script and gives the user's answer: true to
    // allow editing.
    QCoro::Task<bool> askToEdit(QString script, int changed, ToolCaller caller);

    // The buttons of the sheets: the shown request is closed first, the next one shown, then
    // its asker gets the answer. Without a shown request nothing happens.
    void answerCommand(bool run);
    // On Allow the script's own editing switch is turned on before the asker resumes: the open
    // script's on the stage, another's in its values file, also when the user opened another
    // script meanwhile.
    void answerWrite(bool allow);

Q_SIGNALS:
    void pendingCommandChanged();
    void pendingWriteChanged();

private:
    ScriptModel &m_script;
    ApprovalQueue<CommandRequest> m_commands;
    ApprovalQueue<WriteRequest> m_writes;
};
