// Building the open script: a kept build that stands for the request, else OpenSCAD, the mesh,
// its thumbnail and its run in the store; and the live preview that follows value changes.

#include "App/Studio/BuildsModel.h"

#include "App/Studio/ChangeField.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/SettingsWriter.h"
#include "App/Studio/StageTools.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Builds/BuildError.h"
#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/BuildReuse.h"
#include "WexaCore/Library/CoarseCard.h"
#include "WexaCore/Library/PreviewQuality.h"
#include "WexaCore/Library/PreviewSlot.h"
#include "WexaCore/Library/SourceKey.h"
#include "WexaCore/Scripts/DefineError.h"
#include "WexaCore/Scripts/Defines.h"
#include "WexaCore/Stage/MeshScenePicture.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/TaskCancelled.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>

#include <qcoro/qcorosignal.h>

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

void BuildsModel::buildFinal()
{
    if (!m_studio.batches().isRunning())
        build(false);
}

void BuildsModel::build(std::optional<bool> preview, std::optional<QString> name)
{
    const ScriptModel &script = m_studio.scriptModel();
    if (!script.script())
        return;
    m_studio.batches().stop();
    const bool coarse = preview.value_or(m_previewing);
    std::optional<QString> key = script.sourceKey();
    std::optional<Run> kept;
    if (coarse) {
        key = previewKey(key);
        kept = PreviewReuse::existing(script.values(), key, script.scriptModified(), m_runs);
    } else {
        m_previewTick.stop();
        kept = BuildReuse::existing(script.values(), false, key, script.scriptModified(), m_runs);
    }
    if (kept) {
        restore(*kept);
        return;
    }
    // A kept build's mesh still being read goes on: it belongs to the run the stage names.
    cancelBuildTask();

    const std::optional<QString> openscad = m_studio.locateOpenSCAD();
    if (!openscad) {
        reportMissingOpenSCAD();
        return;
    }
    setStatus(Status::building());
    buildTask(beginBuildTask(),
        BuildOrder {*openscad, *script.script(), script.schema(), script.values(),
            coarse ? PreviewQuality(previewFacets()).defines() : QStringList {}, coarse, key,
            name});
}

QCoro::Task<> BuildsModel::buildAndWait()
{
    build(false);
    // The build it started, else the read of the mesh of the kept build that stands for the
    // values: the caller reads the window once the build it names is on the stage.
    StudioTasks &tasks = m_studio.tasks();
    const bool building = tasks.build.isRunning();
    if (!building && !tasks.mesh.isRunning())
        co_return;
    const QPointer<TaskSlot> slot = building ? &tasks.build : &tasks.mesh;
    const quint64 started = slot->generation();
    quint64 ended = 0;
    do {
        auto ending = qCoro(slot.get(), &TaskSlot::ended);
        ended = co_await std::move(ending);
    } while (slot && ended != started);
}

QCoro::Task<> BuildsModel::buildTask(TaskSlot::Ticket ticket, BuildOrder order)
{
    // Its end is told on every way out, after what the task applied, so a waiter reads the
    // window as the task left it.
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
        m_studio.tasks().build.finish(ticket);
        if (failedLog)
            setLog(*failedLog);
        if (failure)
            setStatus(Status::failed(*failure));
        co_return;
    }

    const Run run = madeRun(order, *built);
    QElapsedTimer clock;
    clock.start();
    auto drawing = OffThread::run([mesh = meshOf(*built), colours = built->mesh->colours] {
        return MeshScene::thumbnail(mesh, colours);
    });
    const std::optional<QByteArray> png = co_await std::move(drawing);
    const double thumbnailSeconds = secondsOf(clock);
    if (ticket.isCancelled())
        co_return;

    std::optional<Stored> stored;
    try {
        auto storing = OffThread::run(
            [store = m_studio.store(), run, built = *built, png, keep = historyLimit()] {
                return storeBuild(store, run, built, png, keep);
            });
        stored = co_await std::move(storing);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (ticket.isCancelled())
        co_return;
    m_studio.tasks().build.finish(ticket);
    if (!stored) {
        setStatus(Status::failed(saveFailed + *failure));
        co_return;
    }
    if (png)
        m_studio.library().setThumb(run.scriptPath, m_studio.store().thumbnailURL(run));
    m_buildTimer.record(BuildTiming {QFileInfo(run.scriptPath).fileName(), run.date, 0,
        built->result.duration, built->meshLoad, thumbnailSeconds, run.preview});
    // A build of a script left meanwhile stays in that script's history only.
    if (m_studio.scriptModel().script() != order.script)
        co_return;
    setRuns(stored->runs);
    showMesh(meshOf(*built), built->mesh->colours);
    setCurrentRun(run);
    setLog(built->result.log);
    // The new build is stored and shown either way; a history that could not be pruned is
    // reported by itself, not as a build that failed to save.
    setStatus(stored->pruneFailure ? Status::failed(pruneFailed + *stored->pruneFailure)
                                   : Status::done());
    m_studio.stageTools().setPicks({});
    m_studio.services().track(QStringLiteral("build"));
}

Run BuildsModel::madeRun(const BuildOrder &order, const MeshBuild &built)
{
    Run run = built.madeRun(order.script, order.values);
    run.preview = order.preview;
    run.name = order.name;
    run.sourceHash = order.key;
    return run;
}

BuildsModel::Stored BuildsModel::storeBuild(const RunStore &store, const Run &run,
    const MeshBuild &built, const std::optional<QByteArray> &thumbnail, int keep)
{
    built.saveInto(store, run, thumbnail);
    const QList<Run> listed = store.list(run.scriptPath);
    const QList<Run> replaced = run.preview ? PreviewSlot::replaced(listed, run.id)
                                            : CoarseCard::replaced(run.values, listed, run.id);
    for (const Run &card : replaced) {
        try {
            store.remove(card);
        } catch (const TolvanError &) {
            // A card that stays is no failure of the build; the next one is tried.
        }
    }
    Stored stored;
    try {
        store.prune(run.scriptPath, keep);
    } catch (const TolvanError &error) {
        stored.pruneFailure = error.message();
    }
    stored.runs = store.list(run.scriptPath);
    return stored;
}

TaskSlot::Ticket BuildsModel::beginBuildTask()
{
    setPlateProgress(std::nullopt);
    return m_studio.tasks().build.begin();
}

void BuildsModel::cancelBuildTask()
{
    setPlateProgress(std::nullopt);
    m_studio.tasks().build.cancel();
}

void BuildsModel::setPlateProgress(const std::optional<QString> &text)
{
    changeField(this, m_plateProgress, text, &BuildsModel::plateProgressChanged);
}

int BuildsModel::historyKeep(std::optional<qint64> stored)
{
    const qint64 limit = stored.value_or(0);
    if (limit == 0)
        return historyDefault;
    return int(std::clamp<qint64>(limit, historyFloor, std::numeric_limits<int>::max()));
}

int BuildsModel::historyLimit() const
{
    return historyKeep(m_studio.settings().defaults().intValue(historyLimitKey));
}

void BuildsModel::setHistoryLimit(int builds)
{
    m_studio.settings().writeInt(historyLimitKey, builds);
}

int BuildsModel::previewFacets() const
{
    const qint64 stored = m_studio.settings().defaults().intValue(previewFacetsKey).value_or(0);
    if (stored == 0)
        return PreviewQuality::defaultFacets;
    return int(std::clamp<qint64>(stored, PreviewQuality::minFacets, PreviewQuality::maxFacets));
}

void BuildsModel::setPreviewFacets(int facets)
{
    m_studio.settings().writeInt(previewFacetsKey, facets);
}

std::optional<QString> BuildsModel::previewKey(const std::optional<QString> &source) const
{
    if (!source)
        return std::nullopt;
    return SourceKey::preview(*source, PreviewQuality(previewFacets()));
}

void BuildsModel::reportMissingOpenSCAD()
{
    setLog({});
    setStatus(Status::failed(m_studio.openscadNotFound()));
}

void BuildsModel::yieldToBatch()
{
    m_previewTick.stop();
    cancelBuildTask();
}

// A preview would overtake a running batch like any build request; the batch's values win.
void BuildsModel::scheduleLivePreview()
{
    const ScriptModel &script = m_studio.scriptModel();
    if (!m_previewing || !script.script() || script.sourceDirty() || m_studio.batches().isRunning())
        return;
    m_previewTick.start(livePreviewDelayMs);
}

void BuildsModel::livePreviewDue()
{
    const ScriptModel &script = m_studio.scriptModel();
    if (!m_previewing || !script.script() || script.sourceDirty() || m_studio.batches().isRunning())
        return;
    if (valuesDirty())
        build(true);
}

bool BuildsModel::valuesDirty() const
{
    const ScriptModel &script = m_studio.scriptModel();
    if (!script.script())
        return false;
    return !m_currentRun || m_currentRun->values != script.values();
}

void BuildsModel::reloadRuns()
{
    const std::optional<QString> &script = m_studio.scriptModel().script();
    if (script)
        applyRuns(m_studio.store().list(*script));
}

void BuildsModel::applyRuns(const QList<Run> &runs)
{
    setRuns(runs);
    if (!m_currentRun)
        return;
    for (const Run &run : m_runs) {
        if (run.id == m_currentRun->id) {
            setCurrentRun(run);
            return;
        }
    }
}
