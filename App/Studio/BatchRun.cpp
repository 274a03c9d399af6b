// Running a batch: the refusals, the core's runner with the thumbnail and progress it is handed,
// the pruning and counting after it, and showing its last build while the window still follows.

#include "App/Studio/BatchRun.h"

#include "App/Studio/BatchModel.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/KeptMesh.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/QuickLook.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Studio/StageTools.h"
#include "App/Studio/StudioTasks.h"

#include "WexaCore/Builds/BatchRunner.h"
#include "WexaCore/Stage/MeshScenePicture.h"
#include "WexaCore/Support/OffThread.h"

#include <QPointer>

namespace {

QCoro::Task<std::optional<QByteArray>> drawThumbnail(std::shared_ptr<const BuiltMesh> built)
{
    auto drawing = OffThread::run([built] {
        return MeshScenePicture::thumbnail(
            std::shared_ptr<const StlMesh>(built, &built->mesh), built->colours);
    });
    std::optional<QByteArray> png = co_await std::move(drawing);
    co_return png;
}

} // namespace

BatchRun::BatchRun(BatchModel &batches, BuildsModel &builds, const ScriptModel &script,
    ScriptParameters &parameters, StageTools &stage, QuickLook &quickLook, LibraryModel &library,
    ServiceSettings &services, const RunStore &store, StudioTasks &tasks,
    std::function<std::optional<QString>()> locateOpenSCAD, QObject *parent)
    : QObject(parent)
    , m_batches(batches)
    , m_builds(builds)
    , m_script(script)
    , m_parameters(parameters)
    , m_stage(stage)
    , m_quickLook(quickLook)
    , m_library(library)
    , m_services(services)
    , m_store(store)
    , m_tasks(tasks)
    , m_locateOpenSCAD(std::move(locateOpenSCAD))
{ }

void BatchRun::run(BatchPlan plan)
{
    batchTask(std::move(plan));
}

QCoro::Task<std::optional<BatchOutcome>> BatchRun::runAndWait(BatchPlan plan)
{
    auto running = batchTask(std::move(plan));
    std::optional<BatchOutcome> outcome = co_await std::move(running);
    co_return outcome;
}

QCoro::Task<std::optional<BatchOutcome>> BatchRun::batchTask(BatchPlan plan)
{
    // A build, a preview or another batch has OpenSCAD.
    if (!m_script.script() || m_builds.status().is(StudioStatus::Case::building))
        co_return std::nullopt;
    m_batches.setShowBatch(false);
    m_quickLook.close();
    const std::optional<QString> openscad = m_locateOpenSCAD();
    if (!openscad) {
        m_builds.reportMissingOpenSCAD();
        co_return std::nullopt;
    }
    const QString path = *m_script.script();
    const int keep = m_builds.historyLimit();
    const int total = plan.count();
    const TaskSlot::Ticket ticket = m_tasks.batch.begin();
    m_builds.yieldToBatch();
    m_builds.setStatus(StudioStatus::building());
    m_batches.begin(ticket.cancel, total);

    QPointer<BatchRun> self(this);
    auto running = runTask(ticket, std::move(plan), path, m_parameters.schema(),
        m_script.sourceKey(), *openscad, keep);
    BatchOutcome outcome = co_await std::move(running);
    if (!self)
        co_return std::nullopt;
    co_return outcome;
}

QCoro::Task<BatchOutcome> BatchRun::runTask(TaskSlot::Ticket ticket, BatchPlan plan, QString script,
    ScriptSchema schema, std::optional<QString> source, QString openscad, int keep)
{
    const TaskSlot::Frame frame(ticket);
    QPointer<BatchRun> self(this);
    const quint64 generation = ticket.generation;
    const RunStore store = m_store;
    BatchRunner::Progress progress
        = [batches = QPointer<BatchModel>(&m_batches), generation](int done) {
              if (batches)
                  batches->advance(generation, done);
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
        m_services.track(QStringLiteral("build"));
    if (!m_batches.follows(generation) || m_script.script() != script)
        co_return outcome;

    // Ends the slot's task, also one whose flag cancel() set, and clears its progress; a build
    // request from here on raises the generation again, which the mesh read below is checked
    // against.
    m_batches.stop();
    m_builds.setLog(outcome.log);
    if (outcome.runs.isEmpty()) {
        m_builds.setStatus(
            outcome.failure ? StudioStatus::failed(*outcome.failure) : StudioStatus::idle());
        co_return outcome;
    }
    const Run last = outcome.runs.last();
    m_library.setThumb(script, store.thumbnailURL(last));
    m_builds.setRuns(store.list(script));
    m_parameters.setValues(m_parameters.schema().values(last.values));
    m_parameters.scheduleSettingsWrite();
    m_builds.setCurrentRun(last);
    m_stage.setPicks({});
    showLast(m_tasks.batch.generation(), script, last, outcome.failure);
    co_return outcome;
}

QCoro::Task<> BatchRun::showLast(
    quint64 generation, QString script, Run last, std::optional<QString> failure)
{
    QPointer<BatchRun> self(this);
    auto reading = OffThread::run([store = m_store, last] { return KeptMesh::read(store, last); });
    KeptMesh kept = co_await std::move(reading);
    if (!self || !m_batches.follows(generation) || m_script.script() != script)
        co_return;
    // A build restored meanwhile keeps the stage and its status.
    if (!m_builds.currentRun() || m_builds.currentRun()->id != last.id)
        co_return;
    m_builds.showMesh(std::move(kept.mesh), std::move(kept.colours));
    m_builds.setStatus(failure ? StudioStatus::failed(*failure) : StudioStatus::done());
}
