/*
 * Keeps at most one sheet open for the pending command: follow runs once at the start and again on
 * each change, compares request ids, closes a sheet that no longer matches and opens the next.
 */
#include "App/Chat/CommandSheets.h"

#include "App/Chat/CommandApprovalSheet.h"
#include "App/Studio/Approvals.h"

#include <QWidget>

CommandSheets::CommandSheets(Approvals &approvals, QWidget *window)
    : QObject(window)
    , m_approvals(approvals)
    , m_window(window)
{
    connect(&approvals, &Approvals::pendingCommandChanged, this, &CommandSheets::follow);
    follow();
}

void CommandSheets::follow()
{
    const std::optional<CommandRequest> pending = m_approvals.pendingCommand();
    if (m_sheet && pending && m_sheet->request().id == pending->id)
        return;
    if (m_sheet) {
        // Answered or withdrawn: the sheet of a request no longer shown goes without answering.
        CommandApprovalSheet *closing = m_sheet;
        // Cleared before done(), whose signals run at once and could lead back into follow(); such
        // a call must not find the closing sheet here.
        m_sheet = nullptr;
        closing->done(QDialog::Rejected);
    }
    if (!pending)
        return;
    auto *sheet = new CommandApprovalSheet(m_approvals, *pending, m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_sheet = sheet;
    sheet->open();
}
