// The builds of the open script: the shown build, its choice, its values, and its mesh and
// colours read off the main thread; building it, from a kept build that stands for the request or
// else OpenSCAD, the mesh, its thumbnail and its run in the store; and the live preview that
// follows value changes.

#include "App/Studio/BuildsModel.h"

#include "App/Studio/ChangeField.h"
#include "App/Studio/KeptBuild.h"
#include "App/Studio/KeptMesh.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/SettingsWriter.h"
#include "App/Studio/StageTools.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Builds/BuildError.h"
#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/BuildReuse.h"
#include "WexaCore/Library/PreviewQuality.h"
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

const QString paintNotKept = QStringLiteral("The paint could not be kept and will be gone after a "
                                            "restart. ");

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

BuildsModel::BuildsModel(Studio &studio)
    : QObject(&studio)
    , m_studio(studio)
{
    // Read on the way, not written back.
    const UserDefaults &defaults = studio.settings().defaults();
    m_previewing = defaults.boolValue(previewQualityKey).value_or(false);
    m_previewTick.setSingleShot(true);
    connect(&m_previewTick, &QTimer::timeout, this, &BuildsModel::livePreviewDue);
    connect(&defaults, &UserDefaults::changed, this, [this](const QString &key) {
        if (key == previewFacetsKey)
            Q_EMIT previewFacetsChanged();
        else if (key == historyLimitKey)
            Q_EMIT historyLimitChanged();
    });
}

std::optional<Run> BuildsModel::preferred(
    const QList<Run> &runs, const std::function<bool(const Run &)> &wanted)
{
    std::optional<Run> shown;
    for (const Run &run : runs) {
        if (!wanted(run))
            continue;
        if (!run.imported)
            return run;
        if (!shown)
            shown = run;
    }
    return shown;
}

void BuildsModel::setRuns(const QList<Run> &runs)
{
    changeField(this, m_runs, runs, &BuildsModel::runsChanged);
}

void BuildsModel::setCurrentRun(const std::optional<Run> &run)
{
    changeField(this, m_currentRun, run, &BuildsModel::currentRunChanged);
}

void BuildsModel::setStatus(const Status &status)
{
    changeField(this, m_status, status, &BuildsModel::statusChanged);
}

void BuildsModel::setLog(const QString &log)
{
    changeField(this, m_log, log, &BuildsModel::logChanged);
}

void BuildsModel::markStale()
{
    if (m_studio.scriptModel().script() && !m_status.is(Status::Case::building)
        && !m_studio.loadingScript())
        setStatus(Status::stale());
}

void BuildsModel::stopBuilding()
{
    m_previewTick.stop();
    cancelBuildTask();
    m_studio.tasks().mesh.cancel();
}

void BuildsModel::clear()
{
    stopBuilding();
    setLog({});
    setRuns({});
    setCurrentRun(std::nullopt);
    showMesh(nullptr, std::nullopt);
    setStatus(Status::idle());
}

void BuildsModel::setPreviewing(bool on)
{
    if (on == m_previewing)
        return;
    changeField(this, m_previewing, on, &BuildsModel::previewingChanged);
    m_studio.settings().writeBool(previewQualityKey, on);
    m_previewTick.stop();
    const ScriptModel &script = m_studio.scriptModel();
    // Switching live preview during a batch takes effect with the next value change after it.
    if (!script.script() || m_studio.batches().isRunning())
        return;
    if (script.sourceDirty())
        markStale();
    else
        build(on);
}

void BuildsModel::showMesh(std::shared_ptr<const StlMesh> mesh, std::optional<MeshColours> colours)
{
    m_mesh = std::move(mesh);
    ++m_meshRevision;
    Q_EMIT meshRevisionChanged();
    m_studio.stageTools().meshReplaced();
    m_colours = std::move(colours);
    ++m_coloursRevision;
    Q_EMIT coloursRevisionChanged();
}

void BuildsModel::commitColours(const MeshColours &colours)
{
    // While a kept build's mesh is being read the stage still shows the build before, so paint
    // made on that mesh would be kept with a build it was not made on.
    if (!m_currentRun || m_studio.tasks().mesh.isRunning())
        return;
    m_colours = colours;
    ++m_coloursRevision;
    Q_EMIT coloursRevisionChanged();
    // Kept at once, so the next launch shows what the stage shows; when that fails the user is
    // told, as the paint would otherwise be gone after a restart without a word.
    try {
        m_studio.store().setColours(colours, *m_currentRun);
        if (m_status.is(Status::Case::failed) && m_status.message.startsWith(paintNotKept))
            setStatus(Status::done());
    } catch (const TolvanError &error) {
        setStatus(Status::failed(paintNotKept + error.message()));
    }
    if (m_mesh)
        thumbnailTask(m_studio.tasks().thumbnail.begin(), *m_currentRun, m_mesh, colours);
    m_studio.services().track(QStringLiteral("paint"));
}

QCoro::Task<> BuildsModel::thumbnailTask(
    TaskSlot::Ticket ticket, Run run, std::shared_ptr<const StlMesh> mesh, MeshColours colours)
{
    const TaskSlot::Frame frame(ticket);
    auto drawing = OffThread::run(
        [mesh, colours] { return MeshScene::thumbnail(mesh, std::optional(colours)); });
    const std::optional<QByteArray> png = co_await std::move(drawing);
    // A later commit draws its own; a build without a new picture keeps its old one.
    if (ticket.isCancelled() || !png)
        co_return;
    bool stored = true;
    try {
        auto storing = OffThread::run(
            [store = m_studio.store(), run, png = *png] { store.setThumbnail(run, png); });
        co_await std::move(storing);
    } catch (const TolvanError &) {
        stored = false;
    }
    if (ticket.isCancelled())
        co_return;
    m_studio.tasks().thumbnail.finish(ticket);
    if (!stored)
        co_return;
    const QString file = m_studio.store().thumbnailURL(run);
    m_studio.library().setThumb(run.scriptPath, file);
    Q_EMIT thumbnailRenewed(file);
}

void BuildsModel::restore(const Run &run)
{
    m_previewTick.stop();
    cancelBuildTask();
    m_studio.tasks().mesh.cancel();
    ScriptModel &script = m_studio.scriptModel();
    script.setValues(script.schema().values(run.values));
    script.scheduleSettingsWrite();
    setCurrentRun(run);
    m_studio.stageTools().setPicks({});
    setStatus(Status::opening());
    meshTask(m_studio.tasks().mesh.begin(), run);
}

QCoro::Task<> BuildsModel::meshTask(TaskSlot::Ticket ticket, Run kept)
{
    const TaskSlot::Frame frame(ticket);
    auto reading
        = OffThread::run([store = m_studio.store(), kept] { return KeptMesh::read(store, kept); });
    KeptMesh shown = co_await std::move(reading);
    if (ticket.isCancelled())
        co_return;
    m_studio.tasks().mesh.finish(ticket);
    // A build that finished meanwhile shows its own run. One still running leaves the stage to
    // the run it names until it ends, so a build that fails keeps the restored run and its mesh
    // together; the status stays the build's.
    if (!m_currentRun || m_currentRun->id != kept.id)
        co_return;
    const bool building = m_status.is(Status::Case::building);
    if (!shown.mesh) {
        showMesh(nullptr, std::nullopt);
        if (!building)
            setStatus(Status::failed(QStringLiteral("This build's mesh is missing.")));
        co_return;
    }
    showMesh(std::move(shown.mesh), std::move(shown.colours));
    // The inspector may hold other values than the build's: those of the values file when a
    // script opens on a build of other values, or a change made while the mesh was read.
    const ScriptModel &script = m_studio.scriptModel();
    if (!building)
        setStatus(script.values() == script.schema().values(kept.values) ? Status::done()
                                                                         : Status::stale());
}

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

    std::optional<KeptBuild> stored;
    try {
        auto storing = OffThread::run(
            [store = m_studio.store(), run, built = *built, png, keep = historyLimit()] {
                return KeptBuild::store(store, run, built, png, keep);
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
