/*
 * Fills the general approval sheet with the wording for a script rewrite and ties its answer to
 * the pending write of Approvals. present() hands the showing to RequestSheets, which makes and
 * closes these sheets as pendingWriteChanged fires.
 */
#include "App/Chat/WriteApprovalSheet.h"

#include "App/Chat/RequestSheets.h"
#include "App/Studio/Approvals.h"

#include "WexaCore/Support/NumberText.h"

#include <QFileInfo>

// The base is initialised first and reads the parameter; only then is the request moved into
// m_request, so the body has to use the member.
WriteApprovalSheet::WriteApprovalSheet(Approvals &approvals, WriteRequest request, QWidget *parent)
    : ApprovalSheet(request.id, title(request), question(request),
        answerFor(approvals, request.id, &Approvals::pendingWrite, &Approvals::answerWrite), parent)
    , m_request(std::move(request))
{
    addPath(QStringLiteral("File"), m_request.script, QStringLiteral("file"));
    addAnswers(QStringLiteral("Keep it read only"), QStringLiteral("keep"), QStringLiteral("Allow"),
        QStringLiteral("allow"));
}

QString WriteApprovalSheet::title(const WriteRequest &request)
{
    // Only the file name goes in the title; the body adds the full path.
    return QStringLiteral("Allow edits to ") + QFileInfo(request.script).fileName()
        + QLatin1Char('?');
}

QString WriteApprovalSheet::question(const WriteRequest &request)
{
    const QString who = request.asker == ToolCaller::Kind::mcpClient
        ? QStringLiteral("An outside agent, connected through the MCP server,")
        : QStringLiteral("The agent");
    // A count of 1 gives "line", while 0 and larger counts give "lines".
    return QStringLiteral("You keep this script read only. ") + who
        + QStringLiteral(" wants to rewrite it, about ") + NumberText::format(request.changed)
        + (request.changed == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"))
        + QStringLiteral(" changed. Nothing has been written yet.");
}

RequestSheets *WriteApprovalSheet::present(Approvals &approvals, QWidget *window)
{
    return RequestSheets::of<WriteApprovalSheet>(
        window, approvals, &Approvals::pendingWrite, &Approvals::pendingWriteChanged);
}
