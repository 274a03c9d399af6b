// A build made by OpenSCAD: the defines, the run, the thumbnail and the stored run, and the build
// shown once it is stored.

#include "App/Studio/BuildRun.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/KeptBuild.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Studio/StageTools.h"
#include "App/Studio/StudioTasks.h"

#include "WexaCore/Builds/BuildError.h"
#include "WexaCore/Builds/BuildTimer.h"
#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/ExportNamer.h"
#include "WexaCore/Scripts/DefineError.h"
#include "WexaCore/Scripts/Defines.h"
#include "WexaCore/Stage/MeshScenePicture.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QElapsedTimer>

namespace {

const QString saveFailed = QStringLiteral("Could not save the build: ");
const QString pruneFailed = QStringLiteral("The build is kept, but older builds could not be "
                                           "cleared from the history: ");

// The mesh of a build as the stage and the thumbnail take it, sharing the build's memory.
std::shared_ptr<const StlMesh> meshOf(const MeshBuild &built)
{
    return {built.mesh, &built.mesh->mesh};
}

double secondsOf(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

BuildRun::BuildRun(BuildsModel &builds, BuildTimer &timer, const ScriptModel &script,
    StageTools &stage, LibraryModel &library, ServiceSettings &services, const RunStore &store,
    StudioTasks &tasks)
    : m_builds(builds)
    , m_timer(timer)
    , m_script(script)
    , m_stage(stage)
    , m_library(library)
    , m_services(services)
    , m_store(store)
    , m_tasks(tasks)
{ }

QCoro::Task<> BuildRun::run(TaskSlot::Ticket ticket, Order order)
{
    const TaskSlot::Frame frame(ticket);
    std::optional<MeshBuild> built;
    std::optional<QString> failure;
    std::optional<QString> failedLog;
    try {
        // The values' literals: a long list takes the main thread tens of milliseconds.
        auto making = OffThread::run([schema = order.schema, values = order.values] {
            return Defines::make(schema, values);
        });
        const QStringList defines = co_await std::move(making);
        auto building = MeshBuild::run(OpenSCAD(order.openscad), order.script,
            defines + order.quality, OpenSCAD::buildTimeout, ticket.cancel);
        built = co_await std::move(building);
    } catch (const TaskCancelled &) {
    } catch (const DefineError &error) {
        failure = error.message();
        failedLog = QString();
    } catch (const BuildError &error) {
        failure = error.message();
        failedLog = error.log();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (ticket.isCancelled())
        co_return;
    if (!built) {
        m_tasks.build.finish(ticket);
        if (failedLog)
            m_builds.setLog(*failedLog);
        if (failure)
            m_builds.setStatus(StudioStatus::failed(*failure));
        co_return;
    }

    const Run run = madeRun(order, *built);
    QElapsedTimer clock;
    clock.start();
    auto drawing = OffThread::run([mesh = meshOf(*built), colours = built->mesh->colours] {
        return MeshScenePicture::thumbnail(mesh, colours);
    });
    const std::optional<QByteArray> png = co_await std::move(drawing);
    const double thumbnailSeconds = secondsOf(clock);
    if (ticket.isCancelled())
        co_return;

    std::optional<KeptBuild> stored;
    try {
        auto storing = OffThread::run(
            [store = m_store, run, built = *built, png, keep = m_builds.historyLimit()] {
                return KeptBuild::store(store, run, built, png, keep);
            });
        stored = co_await std::move(storing);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (ticket.isCancelled())
        co_return;
    m_tasks.build.finish(ticket);
    if (!stored) {
        m_builds.setStatus(StudioStatus::failed(saveFailed + *failure));
        co_return;
    }
    if (png)
        m_library.setThumb(run.scriptPath, m_store.thumbnailURL(run));
    // Named as the window names the script: the projects' main.scad would all read alike.
    m_timer.record(BuildTiming {ExportNamer::displayName(run.scriptPath), run.date, 0,
        built->result.duration, built->meshLoad, thumbnailSeconds, run.preview});
    // A build of a script left meanwhile stays in that script's history only.
    if (m_script.script() != order.script)
        co_return;
    m_builds.setRuns(stored->runs);
    m_builds.showMesh(meshOf(*built), built->mesh->colours);
    m_builds.setCurrentRun(run);
    m_builds.setLog(built->result.log);
    // The new build is stored and shown either way; a history that could not be pruned is
    // reported by itself, not as a build that failed to save.
    m_builds.setStatus(stored->pruneFailure
            ? StudioStatus::failed(pruneFailed + *stored->pruneFailure)
            : StudioStatus::done());
    m_stage.setPicks({});
    m_services.track(QStringLiteral("build"));
}

Run BuildRun::madeRun(const Order &order, const MeshBuild &built)
{
    Run run = built.madeRun(order.script, order.values);
    run.preview = order.preview;
    run.name = order.name;
    run.sourceHash = order.key;
    return run;
}
