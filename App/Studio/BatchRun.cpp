// Running a batch: the refusals, the core's runner with the thumbnail and progress it is handed,
// the pruning and counting after it, and showing its last build while the window still follows.

#include "App/Studio/BatchModel.h"

#include "App/Studio/KeptMesh.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Builds/BatchRunner.h"
#include "WexaCore/Stage/MeshScenePicture.h"
#include "WexaCore/Support/OffThread.h"

#include <QPointer>

namespace {

QCoro::Task<std::optional<QByteArray>> drawThumbnail(std::shared_ptr<const BuiltMesh> built)
{
    auto drawing = OffThread::run([built] {
        return MeshScene::thumbnail(
            std::shared_ptr<const StlMesh>(built, &built->mesh), built->colours);
    });
    std::optional<QByteArray> png = co_await std::move(drawing);
    co_return png;
}

} // namespace

void BatchModel::run(BatchPlan plan)
{
    batchTask(std::move(plan));
}

QCoro::Task<std::optional<BatchOutcome>> BatchModel::runAndWait(BatchPlan plan)
{
    auto running = batchTask(std::move(plan));
    std::optional<BatchOutcome> outcome = co_await std::move(running);
    co_return outcome;
}

QCoro::Task<std::optional<BatchOutcome>> BatchModel::batchTask(BatchPlan plan)
{
    BuildsModel &builds = m_studio.builds();
    ScriptModel &script = m_studio.scriptModel();
    // A build, a preview or another batch has OpenSCAD.
    if (!script.script() || builds.status().is(StudioStatus::Case::building))
        co_return std::nullopt;
    setShowBatch(false);
    m_studio.quickLook().close();
    const std::optional<QString> openscad = m_studio.locateOpenSCAD();
    if (!openscad) {
        builds.reportMissingOpenSCAD();
        co_return std::nullopt;
    }
    const QString path = *script.script();
    const int keep = builds.historyLimit();
    const int total = plan.count();
    const TaskSlot::Ticket ticket = m_studio.tasks().batch.begin();
    m_cancel = ticket.cancel;
    builds.yieldToBatch();
    builds.setStatus(StudioStatus::building());
    setProgress(
        BatchProgress {0, total, QDateTime::currentDateTime(), averageBuildSeconds(), false});

    QPointer<BatchModel> self(this);
    auto running = runTask(
        ticket, std::move(plan), path, script.schema(), script.sourceKey(), *openscad, keep);
    BatchOutcome outcome = co_await std::move(running);
    if (!self)
        co_return std::nullopt;
    co_return outcome;
}

QCoro::Task<BatchOutcome> BatchModel::runTask(TaskSlot::Ticket ticket, BatchPlan plan,
    QString script, ScriptSchema schema, std::optional<QString> source, QString openscad, int keep)
{
    const TaskSlot::Frame frame(ticket);
    QPointer<BatchModel> self(this);
    const quint64 generation = ticket.generation;
    const RunStore store = m_studio.store();
    // An overtaken batch's reports must not move a newer batch's count.
    BatchRunner::Progress progress = [self, generation](int done) {
        if (!self || !self->follows(generation) || !self->m_progress)
            return;
        BatchProgress moved = *self->m_progress;
        moved.done = done;
        self->setProgress(moved);
    };
    auto running = BatchRunner::run(std::move(plan), script, std::move(schema), std::move(source),
        std::move(openscad), store, drawThumbnail, std::move(progress), ticket.cancel);
    BatchOutcome outcome = co_await std::move(running);

    // What the batch stored is pruned and counted also when the window no longer follows it.
    try {
        auto pruning = OffThread::run([store, script, keep] { store.prune(script, keep); });
        co_await std::move(pruning);
    } catch (const std::exception &) {
        // A history that cannot be pruned now is pruned by a later build.
    }
    if (!self)
        co_return outcome;
    for (qsizetype built = 0; built < outcome.runs.size(); ++built)
        m_studio.services().track(QStringLiteral("build"));
    if (!follows(generation) || m_studio.scriptModel().script() != script)
        co_return outcome;

    // Ends the slot's task, also one whose flag cancel() set; a build request from here on
    // raises the generation again, which the mesh read below is checked against.
    m_studio.tasks().batch.cancel();
    m_cancel.reset();
    setProgress(std::nullopt);
    BuildsModel &builds = m_studio.builds();
    builds.setLog(outcome.log);
    if (outcome.runs.isEmpty()) {
        builds.setStatus(
            outcome.failure ? StudioStatus::failed(*outcome.failure) : StudioStatus::idle());
        co_return outcome;
    }
    const Run last = outcome.runs.last();
    m_studio.library().setThumb(script, store.thumbnailURL(last));
    builds.setRuns(store.list(script));
    ScriptModel &values = m_studio.scriptModel();
    values.setValues(values.schema().values(last.values));
    values.scheduleSettingsWrite();
    builds.setCurrentRun(last);
    m_studio.stageTools().setPicks({});
    showLast(m_studio.tasks().batch.generation(), script, last, outcome.failure);
    co_return outcome;
}

QCoro::Task<> BatchModel::showLast(
    quint64 generation, QString script, Run last, std::optional<QString> failure)
{
    QPointer<BatchModel> self(this);
    auto reading
        = OffThread::run([store = m_studio.store(), last] { return KeptMesh::read(store, last); });
    KeptMesh kept = co_await std::move(reading);
    if (!self || !follows(generation) || m_studio.scriptModel().script() != script)
        co_return;
    BuildsModel &builds = m_studio.builds();
    // A build restored meanwhile keeps the stage and its status.
    if (!builds.currentRun() || builds.currentRun()->id != last.id)
        co_return;
    builds.showMesh(std::move(kept.mesh), std::move(kept.colours));
    builds.setStatus(failure ? StudioStatus::failed(*failure) : StudioStatus::done());
}
