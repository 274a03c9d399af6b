#pragma once

#include "App/Studio/BatchProgress.h"

#include "WexaCore/Scripts/Parameter.h"
#include "WexaCore/Support/CancelFlag.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class BuildsModel;
class ScriptParameters;
struct StudioTasks;

// The batches of the open script as the window shows them: the running batch's progress, the
// batch sheet, cancelling and overtaking a batch, the parameters a batch can vary and the time a
// build is expected to take. Running a batch is BatchRun's.
//
// A build request and a script opening overtake a running batch (stop()): its progress goes at
// once and its late progress and result never touch the window again, though what it stored
// stays. A batch that the user cancels still ends by showing what it built. Main thread only.
class BatchModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<BatchProgress> progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool showBatch READ showBatch WRITE setShowBatch NOTIFY showBatchChanged)

public:
    BatchModel(const BuildsModel &builds, const ScriptParameters &parameters, StudioTasks &tasks,
        QObject *parent = nullptr);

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

    // --- The running batch, as BatchRun reports it
    // A batch of `total` builds started; `cancel` is its flag, which cancel() sets without
    // overtaking it.
    void begin(std::shared_ptr<CancelFlag> cancel, int total);
    // The batch of this generation has finished `done` builds; nothing once it is overtaken.
    void advance(quint64 generation, int done);
    // The batch of this generation is the one the window follows.
    bool follows(quint64 generation) const;

Q_SIGNALS:
    void progressChanged();
    void showBatchChanged();

private:
    void setProgress(const std::optional<BatchProgress> &progress);

    const BuildsModel &m_builds;
    const ScriptParameters &m_parameters;
    StudioTasks &m_tasks;
    std::optional<BatchProgress> m_progress;
    bool m_showBatch = false;
    // The cancel flag of the running batch.
    std::shared_ptr<CancelFlag> m_cancel;
};
