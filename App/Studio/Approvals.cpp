/*
 * Puts the agent's commands and script rewrites into two separate queues, where each asker stays
 * suspended until the user's answer takes its request out of line and resumes it, or its cancel
 * flag withdraws it.
 */
#include "App/Studio/Approvals.h"

#include "App/Studio/ScriptModel.h"

Approvals::Approvals(ScriptModel &script, QObject *parent)
    : QObject(parent)
    , m_script(script)
    , m_commands(this, [this] { Q_EMIT pendingCommandChanged(); })
    , m_writes(this, [this] { Q_EMIT pendingWriteChanged(); })
{ }

QCoro::Task<bool> Approvals::askToRun(QString command, QString folder, ToolCaller caller)
{
    auto asking = m_commands.ask(
        CommandRequest {QUuid::createUuid(), command, folder, caller.kind}, caller.cancel);
    const bool run = co_await std::move(asking);
    co_return run;
}

QCoro::Task<bool> Approvals::askToEdit(QString script, int changed, ToolCaller caller)
{
    auto asking = m_writes.ask(
        WriteRequest {QUuid::createUuid(), script, changed, caller.kind}, caller.cancel);
    const bool allow = co_await std::move(asking);
    co_return allow;
}

void Approvals::answerCommand(bool run)
{
    if (auto taken = m_commands.take())
        taken->resume(run);
}

void Approvals::answerWrite(bool allow)
{
    auto taken = m_writes.take();
    if (!taken)
        return;
    // resume() runs the asker on inside the call, so editing has to be allowed before it.
    if (allow)
        m_script.allowEditing(taken->request.script);
    taken->resume(allow);
}
