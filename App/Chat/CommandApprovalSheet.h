#pragma once

#include "App/Chat/ApprovalSheet.h"
#include "App/Studio/CommandRequest.h"

class Approvals;
class RequestSheets;

// The sheet that asks before the agent's shell command runs: who asked, the exact command with
// every hidden character marked, the folder it would run in, and "Don't run" or "Run". Return
// never presses Run (see ApprovalSheet), so a key meant for another window cannot start a
// command.
class CommandApprovalSheet : public ApprovalSheet
{
    Q_OBJECT

public:
    CommandApprovalSheet(Approvals &approvals, CommandRequest request, QWidget *parent = nullptr);

    const CommandRequest &request() const { return m_request; }

    // Shows a sheet on the window for each command that waits, one at a time; the window owns
    // what shows them.
    static RequestSheets *present(Approvals &approvals, QWidget *window);

    // The line under the heading: who asked, and that nothing has run yet.
    static QString question(const CommandRequest &request);
    // "This command holds 2 characters…" when any character is marked; empty otherwise.
    static QString hiddenNote(const QString &command);

private:
    CommandRequest m_request;
};
