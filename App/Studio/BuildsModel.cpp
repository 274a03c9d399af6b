// The shown build: its choice, its values, and its mesh and colours read off the main thread.

#include "App/Studio/BuildsModel.h"

#include "App/Studio/ChangeField.h"
#include "App/Studio/KeptMesh.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/SettingsWriter.h"
#include "App/Studio/StageTools.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Stage/MeshScenePicture.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/UserDefaults.h"

namespace {

const QString paintNotKept = QStringLiteral("The paint could not be kept and will be gone after a "
                                            "restart. ");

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
    connect(&studio.scriptModel(), &ScriptModel::sourceKeyChanged, this,
        &BuildsModel::startPendingImport);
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
    m_pendingImport.reset();
    m_studio.tasks().setImport.cancel();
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
