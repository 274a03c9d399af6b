#pragma once

#include "WexaCore/Library/ParamImport.h"
#include "WexaCore/Library/Run.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class BuildsModel;
class LibraryModel;
class RunStore;
class ScriptModel;
class ScriptParameters;
struct MeshBuild;
struct StudioTasks;

// The saved parameter sets of the open script that have no build yet: each is built at preview
// quality and kept as an imported card, a coarse build with the set's name and a thumbnail, so
// the history strip shows every saved set without the user building it. Runs in the set import
// slot, quietly: no status, log, timing or usage event. Main thread only; OpenSCAD runs as a
// child process, the thumbnail and the store go to the thread pool.
class SetImport : public QObject
{
    Q_OBJECT

public:
    // `locateOpenSCAD` finds the executable to build with, none when there is none.
    SetImport(const ScriptModel &script, const ScriptParameters &parameters, BuildsModel &builds,
        LibraryModel &library, const RunStore &store, StudioTasks &tasks,
        std::function<std::optional<QString>()> locateOpenSCAD, QObject *parent = nullptr);

    // Builds the script's saved parameter sets that lack a build of its present source, one after
    // the other at preview quality, each kept as an imported card; the first is shown when the
    // stage is empty and no build runs. Starts once the source key is known and returns at once;
    // replaces an import running. A set that cannot be built is left out.
    void start(const QString &script);
    // Stops the import, waiting or building, so nothing of it is applied.
    void stop();
    // The open script's saved sets lacking a build of its source, as the import would build them.
    QList<ParamImport::Missing> missing() const;
    // An import waits for the source key or builds.
    bool importing() const;

private:
    // What a set import carries from its start.
    struct SetOrder
    {
        QString openscad;
        QString script;
        ScriptSchema schema;
        int facets = 0;
        QList<ParamImport::Missing> sets;
    };
    void startPending();
    QCoro::Task<> importTask(TaskSlot::Ticket ticket, SetOrder order);
    // The card of a set, keyed with the preview key of the source as it is now.
    Run importedRun(
        const SetOrder &order, const ParamImport::Missing &set, const MeshBuild &built) const;

    const ScriptModel &m_script;
    const ScriptParameters &m_parameters;
    BuildsModel &m_builds;
    LibraryModel &m_library;
    const RunStore &m_store;
    StudioTasks &m_tasks;
    std::function<std::optional<QString>()> m_locateOpenSCAD;
    // The script whose sets are imported once its source key is known.
    std::optional<QString> m_pending;
};
