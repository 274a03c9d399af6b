// Builds dragged from the history strip: the file a final build becomes outside the window, and
// the build that texts dropped on a card name.

#include "App/Studio/BuildsModel.h"

#include "App/Studio/ScriptModel.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Library/DragFile.h"
#include "WexaCore/Library/RunDrag.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/OffThread.h"

#include <QTimeZone>

QCoro::Task<std::optional<QString>> BuildsModel::dragFile(Run run)
{
    const QString folder = m_studio.environment().dragFolder;
    if (!run.isExportable() || folder.isEmpty())
        co_return std::nullopt;
    const QString script = m_studio.scriptModel().script().value_or(run.scriptPath);
    auto copying = OffThread::run([folder, script, run, mesh = m_studio.store().stlURL(run),
                                      zone = QTimeZone::systemTimeZone()] {
        return DragFile::make(folder, script, run, mesh, zone);
    });
    try {
        const QString made = co_await std::move(copying);
        co_return made;
    } catch (const TolvanError &) {
        // The drag carries the build's text only: it can still be dropped on a card.
    }
    co_return std::nullopt;
}

std::optional<Run> BuildsModel::draggedRun(const QStringList &texts) const
{
    const std::optional<QUuid> id = RunDrag::id(texts);
    if (!id)
        return std::nullopt;
    for (const Run &run : m_runs) {
        if (run.id == *id)
            return run;
    }
    return std::nullopt;
}
