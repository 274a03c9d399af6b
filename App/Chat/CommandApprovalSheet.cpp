/*
 * Builds the approval sheet for one shell command on top of ApprovalSheet. The constructor hands
 * the base the heading, the sentence on who asked and an answer made for the request's id, then
 * adds the command, a note if it holds hidden characters, the folder and the two answers, in that
 * order. present ties such sheets to the pending command and its change signal.
 */
#include "App/Chat/CommandApprovalSheet.h"

#include "App/Chat/CommandText.h"
#include "App/Chat/CommandView.h"
#include "App/Chat/RequestSheets.h"
#include "App/Studio/Approvals.h"
#include "App/Theme/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

// The base is built before m_request, so its arguments read request while it is still whole; after
// the move only m_request may be used.
CommandApprovalSheet::CommandApprovalSheet(
    Approvals &approvals, CommandRequest request, QWidget *parent)
    : ApprovalSheet(request.id, QStringLiteral("Run this command?"), question(request),
        answerFor(approvals, request.id, &Approvals::pendingCommand, &Approvals::answerCommand),
        parent)
    , m_request(std::move(request))
{
    details()->addWidget(new CommandView(m_request.command, innerWidth(), this));
    const QString note = hiddenNote(m_request.command);
    if (!note.isEmpty())
        addLine(note, Theme::Fonts::sm(), Theme::Colors::warningText)
            ->setObjectName(QStringLiteral("hidden"));
    addPath(QStringLiteral("Folder"), m_request.folder, QStringLiteral("folder"));
    addAnswers(QStringLiteral("Don't run"), QStringLiteral("dontRun"), QStringLiteral("Run"),
        QStringLiteral("run"));
}

QString CommandApprovalSheet::question(const CommandRequest &request)
{
    // Without a default a compiler can warn of a kind that has no case here; such a kind would get
    // the chat's wording.
    switch (request.asker) {
    case ToolCaller::Kind::chat:
        break;
    case ToolCaller::Kind::mcpClient:
        return QStringLiteral("An outside agent, connected through the MCP server, asked to run a "
                              "shell command in your project. Nothing has run yet.");
    }
    return QStringLiteral(
        "The agent in the chat asked to run a shell command in your project. Nothing has run yet.");
}

// Counts with the same test that places the marks, so the number matches what is shown: two U+200B
// give "holds 2 characters".
QString CommandApprovalSheet::hiddenNote(const QString &command)
{
    const int count = CommandText::hiddenCount(command);
    if (count == 0)
        return {};
    return count == 1
        ? QStringLiteral("This command holds a character that does not show as itself; it is "
                         "marked \u27E8U+\u2026\u27E9 where it stands. Read it with care.")
        : QStringLiteral("This command holds %1 characters that do not show as themselves; each "
                         "is marked \u27E8U+\u2026\u27E9 where it stands. Read it with care.")
              .arg(count);
}

RequestSheets *CommandApprovalSheet::present(Approvals &approvals, QWidget *window)
{
    return RequestSheets::of<CommandApprovalSheet>(
        window, approvals, &Approvals::pendingCommand, &Approvals::pendingCommandChanged);
}
