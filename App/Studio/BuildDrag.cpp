/*
 * Turns a build dragged out of the window into a file by copying its stored mesh on a worker
 * thread, and turns dropped texts back into a build by looking their id up among the loaded
 * builds.
 */
#include "App/Studio/BuildDrag.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/ScriptModel.h"

#include "WexaCore/Library/DragFile.h"
#include "WexaCore/Library/RunDrag.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/OffThread.h"

#include <QTimeZone>

BuildDrag::BuildDrag(
    const BuildsModel &builds, const ScriptModel &script, const RunStore &store, QString dragFolder)
    : m_builds(builds)
    , m_script(script)
    , m_store(store)
    , m_dragFolder(std::move(dragFolder))
{ }

QCoro::Task<std::optional<QString>> BuildDrag::dragFile(Run run)
{
    const QString folder = m_dragFolder;
    if (!run.isExportable() || folder.isEmpty())
        co_return std::nullopt;
    const QString script = m_script.script().value_or(run.scriptPath);
    // Everything the worker needs is captured by value here, the mesh path and time zone included,
    // so it reads no member while the main thread goes on.
    auto copying = OffThread::run(
        [folder, script, run, mesh = m_store.stlURL(run), zone = QTimeZone::systemTimeZone()] {
            return DragFile::make(folder, script, run, mesh, zone);
        });
    // A failure on the worker comes back out of the co_await, so the await itself stands inside
    // the try.
    try {
        const QString made = co_await std::move(copying);
        co_return made;
    } catch (const TolvanError &) {
        // The drag carries the build's text only: it can still be dropped on a card.
    }
    co_return std::nullopt;
}

std::optional<Run> BuildDrag::draggedRun(const QStringList &texts) const
{
    const std::optional<QUuid> id = RunDrag::id(texts);
    if (!id)
        return std::nullopt;
    for (const Run &run : m_builds.runs()) {
        if (run.id == *id)
            return run;
    }
    return std::nullopt;
}
