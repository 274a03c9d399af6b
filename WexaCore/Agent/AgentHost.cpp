/*
 * Supplies the fallback behaviour of a host that offers no batch, paint or write approval of its
 * own. Batch and paint calls are refused with a sentence for the agent, and the remaining members
 * answer with neutral values. The write check is the one with real logic: it consults the lock and
 * the open path, which a host may override, and then the script's own switch.
 */
#include "WexaCore/Agent/AgentHost.h"

#include "WexaCore/Agent/ToolSandbox.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Scripts/ScriptSettings.h"
#include "WexaCore/Support/ModelError.h"

#include <QFileInfo>

QCoro::Task<BatchOutcome> AgentHost::buildBatch(BatchPlan)
{
    throw ModelError::refused(QStringLiteral("This window cannot run a batch."));
    // Never reached, but it makes the function a coroutine, so the refusal is kept in the task and
    // thrown where the caller awaits it.
    co_return {};
}

QCoro::Task<PaintSummary> AgentHost::paintSummary()
{
    throw ModelError::refused(QStringLiteral("This window cannot paint."));
    co_return {};
}

QCoro::Task<PaintSummary> AgentHost::applyPaint(RGB, PaintTarget)
{
    throw ModelError::refused(QStringLiteral("This window cannot paint."));
    co_return {};
}

PaintSummary AgentHost::erasePaintColours()
{
    throw ModelError::refused(QStringLiteral("This window cannot paint."));
}

QCoro::Task<> AgentHost::allowWrite(QString file, QString, ToolCaller)
{
    const std::optional<QString> open = openPath();
    if (openProjectLocked() && open) {
        const QString project = Library::project(*open).id;
        // A project with a folder covers everything inside it; otherwise only the project's own
        // file is protected.
        const bool inOpenProject = Library::projectFolder(*open)
            ? AgentTools::within(Library::identity(project), Library::identity(file))
            : Library::identity(project) == Library::identity(file);
        if (inOpenProject)
            throw ModelError::refused(QFileInfo(file).fileName()
                + QStringLiteral(" is in the open project, which is read only. Ask the user to "
                                 "allow editing, then try again."));
    }
    // A script keeps its own editing switch in its values file.
    const QFileInfo target(file);
    // A script that does not exist yet passes, so new ones can be created; the suffix is compared
    // without regard to case.
    if (target.suffix().toLower() == QLatin1String("scad") && target.exists()
        && !ScriptSettings::isEditable(file))
        throw ModelError::refused(target.fileName()
            + QStringLiteral(" is read only. Open it with load_model and ask the user to allow "
                             "editing, then try again."));
    co_return;
}

WebSearch::Fetch AgentHost::webFetch() const
{
    return WebSearch::live();
}

void AgentHost::didWrite(const QString &) { }

QString AgentHost::projectBrief() const
{
    return {};
}

bool AgentHost::openProjectLocked() const
{
    return false;
}
