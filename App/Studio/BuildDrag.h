#pragma once

#include "WexaCore/Library/Run.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class BuildsModel;
class RunStore;
class ScriptModel;

// Builds dragged from the history strip: the file a final build becomes outside the window, and
// the build that texts dropped on a card name. Main thread only; the file is made on the thread
// pool.
class BuildDrag
{
public:
    // `dragFolder`: the environment's folder for the files of drags; empty for none.
    BuildDrag(const BuildsModel &builds, const ScriptModel &script, const RunStore &store,
        QString dragFolder);

    // The file that stands for a final build dragged out of the window: a copy of its stored
    // mesh in the drag folder, made off the main thread. None for a preview or an imported
    // build, without a drag folder, or when the copy fails; the build can then still be dropped
    // on a card by its text (RunDrag::payload).
    QCoro::Task<std::optional<QString>> dragFile(Run run);
    // The kept build of the open script that the texts dropped on a card name; none for none.
    std::optional<Run> draggedRun(const QStringList &texts) const;

private:
    const BuildsModel &m_builds;
    const ScriptModel &m_script;
    const RunStore &m_store;
    QString m_dragFolder;
};
