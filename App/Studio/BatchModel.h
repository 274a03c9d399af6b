#pragma once

#include "App/Studio/BatchProgress.h"

#include "WexaCore/Builds/BatchOutcome.h"
#include "WexaCore/Builds/BatchPlan.h"
#include "WexaCore/Scripts/Parameter.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

class Studio;

// Batches of the open script: every combination of a plan built in full into the script's
// history by the core's batch runner, one at a time, and stacked under the plan's name. This
// model refuses a batch while a build runs, publishes its progress, cancels it on request, prunes
// the history after it and shows its last build with the batch's log and status.
//
// A build request and a script opening overtake a running batch (stop()): its progress goes at
// once and its late progress and result never touch the window again, though what it stored
// stays. A batch that the user cancels still ends by showing what it built. Main thread only;
// the builds run in child processes and their meshes are read and stored on the thread pool.
class BatchModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<BatchProgress> progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool showBatch READ showBatch WRITE setShowBatch NOTIFY showBatchChanged)

public:
    explicit BatchModel(Studio &studio);

    // Starts a batch and returns at once; nothing starts while a build or batch runs.
    void run(BatchPlan plan);
    // Starts a batch like run() and resumes with its outcome; none when it did not start (a build
    // or batch running, no script open, no OpenSCAD).
    QCoro::Task<std::optional<BatchOutcome>> runAndWait(BatchPlan plan);
    // Asks the running batch to stop; it ends with the builds made so far.
    void cancel();
    // Overtakes the running batch: cancelled, its progress cleared, its later results dropped.
    void stop();

    // Set while a batch runs, none otherwise.
    const std::optional<BatchProgress> &progress() const { return m_progress; }
    bool isRunning() const;
    // The batch sheet is shown.
    bool showBatch() const { return m_showBatch; }
    void setShowBatch(bool shown);

    // The open script's parameters a batch can vary: all but vectors, in their order.
    QList<Parameter> parameters() const;
    // The mean duration of the script's five newest full builds (not previews, not imported);
    // none when there is no such build.
    std::optional<double> averageBuildSeconds() const;

Q_SIGNALS:
    void progressChanged();
    void showBatchChanged();

private:
    QCoro::Task<std::optional<BatchOutcome>> batchTask(BatchPlan plan);
    // The part of the batch after its start: the runner, pruning, counting and showing.
    QCoro::Task<BatchOutcome> runTask(TaskSlot::Ticket ticket, BatchPlan plan, QString script,
        ScriptSchema schema, std::optional<QString> source, QString openscad, int keep);
    QCoro::Task<> showLast(
        quint64 generation, QString script, Run last, std::optional<QString> failure);
    // The batch of this generation is the one the window follows.
    bool follows(quint64 generation) const;
    void setProgress(const std::optional<BatchProgress> &progress);

    Studio &m_studio;
    std::optional<BatchProgress> m_progress;
    bool m_showBatch = false;
    // The cancel flag of the running batch, which cancel() sets without overtaking it.
    std::shared_ptr<CancelFlag> m_cancel;
};
