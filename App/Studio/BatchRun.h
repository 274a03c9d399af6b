#pragma once

#include "WexaCore/Builds/BatchOutcome.h"
#include "WexaCore/Builds/BatchPlan.h"
#include "WexaCore/Library/Run.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class BatchModel;
class BuildsModel;
class LibraryModel;
class QuickLook;
class RunStore;
class ScriptModel;
class ScriptParameters;
class ServiceSettings;
class StageTools;
struct StudioTasks;

// Running a batch of the open script: every combination of a plan built in full into the
// script's history by the core's batch runner, one at a time, and stacked under the plan's name.
// It refuses a batch while a build runs, reports its progress to the batch model, prunes the
// history after it and shows its last build with the batch's log and status while the window
// still follows it. Main thread only; the builds run in child processes and their meshes are
// read and stored on the thread pool.
class BatchRun : public QObject
{
    Q_OBJECT

public:
    // `locateOpenSCAD` finds the executable to build with, none when there is none.
    BatchRun(BatchModel &batches, BuildsModel &builds, const ScriptModel &script,
        ScriptParameters &parameters, StageTools &stage, QuickLook &quickLook,
        LibraryModel &library, ServiceSettings &services, const RunStore &store, StudioTasks &tasks,
        std::function<std::optional<QString>()> locateOpenSCAD, QObject *parent = nullptr);

    // Starts a batch and returns at once; nothing starts while a build or batch runs.
    void run(BatchPlan plan);
    // Starts a batch like run() and resumes with its outcome; none when it did not start (a build
    // or batch running, no script open, no OpenSCAD).
    QCoro::Task<std::optional<BatchOutcome>> runAndWait(BatchPlan plan);

private:
    QCoro::Task<std::optional<BatchOutcome>> batchTask(BatchPlan plan);
    // The part of the batch after its start: the runner, pruning, counting and showing.
    QCoro::Task<BatchOutcome> runTask(TaskSlot::Ticket ticket, BatchPlan plan, QString script,
        ScriptSchema schema, std::optional<QString> source, QString openscad, int keep);
    QCoro::Task<> showLast(
        quint64 generation, QString script, Run last, std::optional<QString> failure);

    BatchModel &m_batches;
    BuildsModel &m_builds;
    const ScriptModel &m_script;
    ScriptParameters &m_parameters;
    StageTools &m_stage;
    QuickLook &m_quickLook;
    LibraryModel &m_library;
    ServiceSettings &m_services;
    const RunStore &m_store;
    StudioTasks &m_tasks;
    std::function<std::optional<QString>()> m_locateOpenSCAD;
};
