// The checks of the open script's text: the local one on the pool, OpenSCAD's as a child
// process, each for the text it was given.

#include "App/Studio/ScriptChecks.h"

#include "App/Studio/ScriptModel.h"
#include "App/Studio/StudioTasks.h"

#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Scripts/ScadCheck.h"
#include "WexaCore/Support/BackgroundWork.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <algorithm>

namespace {

// Not a coroutine: GCC 12 can destroy a coroutine's local twice when a lambda inside it copies
// the local, so the work is handed to the pool from a plain function.
QCoro::Task<QList<ScadFinding>> localFindings(const QString &text)
{
    return BackgroundWork::run([text] { return ScadCheck::local(text); });
}

} // namespace

ScriptChecks::ScriptChecks(const ScriptModel &script, StudioTasks &tasks,
    std::function<std::optional<QString>()> locateOpenSCAD, QObject *parent)
    : QObject(parent)
    , m_script(script)
    , m_tasks(tasks)
    , m_locateOpenSCAD(std::move(locateOpenSCAD))
{
    m_checkTick.setSingleShot(true);
    m_checkTick.setInterval(checkDelayMs);
    m_localCheckTick.setSingleShot(true);
    m_localCheckTick.setInterval(localCheckDelayMs);
    connect(&m_localCheckTick, &QTimer::timeout, this, &ScriptChecks::startLocalCheck);
}

void ScriptChecks::schedule()
{
    m_checkTick.stop();
    // The waiting parse check holds the text it is for; a new check is scheduled with its own.
    m_checkTick.disconnect();
    m_tasks.check.cancel();
    m_localCheckTick.start();
}

void ScriptChecks::stop()
{
    m_checkTick.stop();
    m_localCheckTick.stop();
    m_tasks.localCheck.cancel();
    m_tasks.check.cancel();
}

void ScriptChecks::startLocalCheck()
{
    // One local check at a time: edits made while it runs are checked again, with the latest
    // text, once it is back.
    if (!m_tasks.localCheck.isRunning())
        localCheckTask(m_tasks.localCheck.begin());
}

QCoro::Task<> ScriptChecks::localCheckTask(TaskSlot::Ticket ticket)
{
    const TaskSlot::Frame frame(ticket);
    const std::optional<SourceSession> &session = m_script.session();
    while (session) {
        const QString text = session->buffer.text;
        const QString path = session->buffer.path;
        // Off the main thread, so a keystroke in a long script never waits for the check.
        auto checking = localFindings(text);
        const QList<ScadFinding> local = co_await std::move(checking);
        if (ticket.isCancelled())
            co_return;
        if (!session || session->buffer.text != text) {
            // While typing goes on, the text is checked at its next pause: a check shares the
            // text it reads, and a key pressed during one copies the whole text to change it.
            if (m_localCheckTick.isActive())
                break;
            continue;
        }
        m_tasks.localCheck.finish(ticket);
        Q_EMIT found(local);
        scheduleParseCheck(text, path, local);
        co_return;
    }
    m_tasks.localCheck.finish(ticket);
}

void ScriptChecks::scheduleParseCheck(
    const QString &text, const QString &path, const QList<ScadFinding> &local)
{
    const auto program = m_locateOpenSCAD();
    if (!program)
        return;
    m_checkTick.disconnect();
    connect(&m_checkTick, &QTimer::timeout, this, [this, program = *program, text, path, local] {
        checkTask(m_tasks.check.begin(), program, text, path, local);
    });
    m_checkTick.start();
}

QCoro::Task<> ScriptChecks::checkTask(
    TaskSlot::Ticket ticket, QString program, QString text, QString path, QList<ScadFinding> local)
{
    const TaskSlot::Frame frame(ticket);
    QList<ScadFinding> checked;
    try {
        auto checking
            = OpenSCAD(program).parseCheck(text, path, OpenSCAD::checkTimeout, ticket.cancel);
        checked = co_await std::move(checking);
    } catch (const TaskCancelled &) {
        co_return;
    } catch (...) {
        checked.clear();
    }
    if (ticket.isCancelled())
        co_return;
    m_tasks.check.finish(ticket);
    // A result for text that changed meanwhile is dropped; the check of the new text follows.
    const std::optional<SourceSession> &session = m_script.session();
    if (!session || session->buffer.text != text)
        co_return;
    QList<ScadFinding> findings = checked;
    for (const ScadFinding &finding : std::as_const(local)) {
        const bool shadowed = std::any_of(
            checked.cbegin(), checked.cend(), [&](const ScadFinding &other) {
                return other.severity == ScadFinding::Severity::error && other.line == finding.line;
            });
        if (!shadowed)
            findings.append(finding);
    }
    Q_EMIT found(findings);
}
