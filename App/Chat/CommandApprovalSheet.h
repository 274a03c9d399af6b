#pragma once

#include "App/Studio/CommandRequest.h"

#include <QDialog>
#include <QPointer>

class Approvals;
class CommandSheets;
class Studio;

// The sheet that asks before the agent's shell command runs: who asked, the exact command with
// every hidden character marked, the folder it would run in, and "Don't run" or "Run". It
// closes only by an answer: Escape and the window's close button do nothing, and Return never
// presses Run, so a key meant for another window cannot start a command.
class CommandApprovalSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 520;

    CommandApprovalSheet(Approvals &approvals, CommandRequest request, QWidget *parent = nullptr);
    // A sheet that goes with its window while its request still waits answers no, so the
    // agent is not left waiting and nothing runs unasked.
    ~CommandApprovalSheet() override;

    const CommandRequest &request() const { return m_request; }

    // Shows a sheet on the window for each request that waits, one at a time; the window owns
    // what shows them.
    static CommandSheets *present(Studio &studio, QWidget *window);

    // The line under the heading: who asked, and that nothing has run yet.
    static QString question(const CommandRequest &request);
    // "This command holds 2 characters…" when any character is marked; empty otherwise.
    static QString hiddenNote(const QString &command);

public Q_SLOTS:
    // Only an answer closes the sheet.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void answer(bool run);

    QPointer<Approvals> m_approvals;
    CommandRequest m_request;
    QWidget *m_dontRun = nullptr;
};
