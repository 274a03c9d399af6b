// The builds of the open script: the shown build, its choice, its values, and its mesh and
// colours read off the main thread; the requests to build it, answered by a kept build that
// stands for the request or else by a build of OpenSCAD (BuildRun's); the paint kept with the
// shown build and its thumbnail drawn again; and the live preview that follows value changes.

#include "App/Studio/BuildsModel.h"

#include "App/Studio/BatchModel.h"
#include "App/Studio/ChangeField.h"
#include "App/Studio/KeptMesh.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Studio/SettingsWriter.h"
#include "App/Studio/StagePaint.h"
#include "App/Studio/StageTools.h"
#include "App/Studio/StudioTasks.h"

#include "WexaCore/Library/BuildReuse.h"
#include "WexaCore/Library/PreviewQuality.h"
#include "WexaCore/Library/SourceKey.h"
#include "WexaCore/Scripts/ScadCheck.h"
#include "WexaCore/Stage/MeshScenePicture.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QPointer>

#include <utility>

#include <qcoro/qcorosignal.h>

namespace {

const QString paintNotKept = QStringLiteral("The paint could not be kept and will be gone after a "
                                            "restart. ");

} // namespace

BuildsModel::BuildsModel(SettingsWriter &settings, const ScriptModel &script,
    ScriptParameters &parameters, StageTools &stage, StagePaint &paint, BatchModel &batches,
    LibraryModel &library, ServiceSettings &services, const RunStore &store, StudioTasks &tasks,
    std::function<bool()> loading, std::function<std::optional<QString>()> locateOpenSCAD,
    std::function<QString()> openscadNotFound, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_script(script)
    , m_parameters(parameters)
    , m_stage(stage)
    , m_paint(paint)
    , m_batches(batches)
    , m_library(library)
    , m_services(services)
    , m_store(store)
    , m_tasks(tasks)
    , m_loading(std::move(loading))
    , m_locateOpenSCAD(std::move(locateOpenSCAD))
    , m_openscadNotFound(std::move(openscadNotFound))
    , m_buildRun(*this, m_buildTimer, script, stage, library, services, store, tasks)
{
    // Read on the way, not written back.
    const UserDefaults &defaults = settings.defaults();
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

QList<ScadFinding> BuildsModel::logFindings() const
{
    return ScadCheck::fromLog(m_log);
}

void BuildsModel::markStale()
{
    if (m_script.script() && !m_status.is(Status::Case::building) && !m_loading())
        setStatus(Status::stale());
}

void BuildsModel::stopBuilding()
{
    m_previewTick.stop();
    cancelBuildTask();
    m_tasks.mesh.cancel();
}

void BuildsModel::clear()
{
    stopBuilding();
    m_pendingValues.reset();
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
    m_settings.writeBool(previewQualityKey, on);
    m_previewTick.stop();
    // Switching live preview during a batch takes effect with the next value change after it.
    if (!m_script.script() || m_batches.isRunning())
        return;
    if (m_script.sourceDirty())
        markStale();
    else
        build(on);
}

void BuildsModel::showMesh(std::shared_ptr<const StlMesh> mesh, std::optional<MeshColours> colours)
{
    m_mesh = std::move(mesh);
    ++m_meshRevision;
    Q_EMIT meshRevisionChanged();
    m_paint.meshReplaced();
    m_colours = std::move(colours);
    ++m_coloursRevision;
    Q_EMIT coloursRevisionChanged();
}

void BuildsModel::commitColours(const MeshColours &colours)
{
    // While a kept build's mesh is being read the stage still shows the build before, so paint
    // made on that mesh would be kept with a build it was not made on.
    if (!m_currentRun || m_tasks.mesh.isRunning())
        return;
    m_colours = colours;
    ++m_coloursRevision;
    Q_EMIT coloursRevisionChanged();
    // Kept at once, so the next launch shows what the stage shows; when that fails the user is
    // told, as the paint would otherwise be gone after a restart without a word.
    try {
        m_store.setColours(colours, *m_currentRun);
        if (m_status.is(Status::Case::failed) && m_status.message.startsWith(paintNotKept))
            setStatus(Status::done());
    } catch (const TolvanError &error) {
        setStatus(Status::failed(paintNotKept + error.message()));
    }
    if (m_mesh)
        thumbnailTask(m_tasks.thumbnail.begin(), *m_currentRun, m_mesh, colours);
    m_services.track(QStringLiteral("paint"));
}

QCoro::Task<> BuildsModel::thumbnailTask(
    TaskSlot::Ticket ticket, Run run, std::shared_ptr<const StlMesh> mesh, MeshColours colours)
{
    const TaskSlot::Frame frame(ticket);
    auto drawing = OffThread::run(
        [mesh, colours] { return MeshScenePicture::thumbnail(mesh, std::optional(colours)); });
    const std::optional<QByteArray> png = co_await std::move(drawing);
    // A later commit draws its own; a build without a new picture keeps its old one.
    if (ticket.isCancelled() || !png)
        co_return;
    bool stored = true;
    try {
        auto storing
            = OffThread::run([store = m_store, run, png = *png] { store.setThumbnail(run, png); });
        co_await std::move(storing);
    } catch (const TolvanError &) {
        stored = false;
    }
    if (ticket.isCancelled())
        co_return;
    m_tasks.thumbnail.finish(ticket);
    if (!stored)
        co_return;
    const QString file = m_store.thumbnailURL(run);
    m_library.setThumb(run.scriptPath, file);
    Q_EMIT thumbnailRenewed(file);
}

void BuildsModel::restore(const Run &run)
{
    m_previewTick.stop();
    cancelBuildTask();
    m_tasks.mesh.cancel();
    m_pendingValues.reset();
    m_restoreProblem.reset();
    // A long value not in memory is read back from the history's files with the mesh.
    if (const std::optional<ParamValues> known = RunStore::valuesInMemory(run))
        setRestoredValues(*known, {});
    else
        m_pendingValues = PendingValues {run, m_parameters.values()};
    setCurrentRun(run);
    m_stage.setPicks({});
    setStatus(Status::opening());
    meshTask(m_tasks.mesh.begin(), run);
}

void BuildsModel::setRestoredValues(const ParamValues &values, const QStringList &problems)
{
    // A value that cannot be read back is left at the script's default and said once the mesh
    // shows; the rest of the build is restored.
    m_parameters.setValues(m_parameters.schema().values(values));
    m_restoreProblem = problems.isEmpty()
        ? std::nullopt
        : std::optional<QString>(problems.join(QLatin1Char(' '))
            + QStringLiteral(" The script's default stands in for it; the rest of the build "
                             "is shown."));
    m_parameters.scheduleSettingsWrite();
}

void BuildsModel::settlePendingValues()
{
    const std::optional<PendingValues> pending = std::exchange(m_pendingValues, std::nullopt);
    if (!pending || !m_currentRun || m_currentRun->id != pending->run.id
        || m_parameters.values() != pending->shown)
        return;
    QStringList problems;
    const ParamValues values = m_store.values(pending->run, &problems);
    setRestoredValues(values, problems);
}

QCoro::Task<> BuildsModel::meshTask(TaskSlot::Ticket ticket, Run kept)
{
    const TaskSlot::Frame frame(ticket);
    struct Read
    {
        KeptMesh mesh;
        std::optional<ParamValues> values;
        QStringList problems;
    };
    const bool valuesToo = m_pendingValues && m_pendingValues->run.id == kept.id;
    auto reading = OffThread::run([store = m_store, kept, valuesToo] {
        Read read {KeptMesh::read(store, kept), std::nullopt, {}};
        if (valuesToo)
            read.values = store.values(kept, &read.problems);
        return read;
    });
    Read read = co_await std::move(reading);
    KeptMesh &shown = read.mesh;
    if (ticket.isCancelled())
        co_return;
    m_tasks.mesh.finish(ticket);
    // A build that finished meanwhile shows its own run. One still running leaves the stage to
    // the run it names until it ends, so a build that fails keeps the restored run and its mesh
    // together; the status stays the build's.
    if (!m_currentRun || m_currentRun->id != kept.id)
        co_return;
    // The values read with the mesh, unless the inspector's were changed meanwhile.
    if (read.values && m_pendingValues && m_pendingValues->run.id == kept.id) {
        if (m_parameters.values() == m_pendingValues->shown)
            setRestoredValues(*read.values, read.problems);
        m_pendingValues.reset();
    }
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
    if (building)
        co_return;
    if (m_restoreProblem)
        setStatus(Status::failed(*m_restoreProblem));
    else
        setStatus(kept.hasValues(m_parameters.schema(), m_parameters.values()) ? Status::done()
                                                                               : Status::stale());
}

void BuildsModel::buildFinal()
{
    if (!m_batches.isRunning())
        build(false);
}

void BuildsModel::build(std::optional<bool> preview, std::optional<QString> name)
{
    if (!m_script.script())
        return;
    m_batches.stop();
    // A build asked for while a restored build's values are read is a build of those values.
    settlePendingValues();
    const bool coarse = preview.value_or(m_previewing);
    std::optional<QString> key = m_script.sourceKey();
    std::optional<Run> kept;
    if (coarse) {
        key = previewKey(key);
        kept
            = PreviewReuse::existing(m_parameters.values(), key, m_script.scriptModified(), m_runs);
    } else {
        m_previewTick.stop();
        kept = BuildReuse::existing(
            m_parameters.values(), false, key, m_script.scriptModified(), m_runs);
    }
    if (kept) {
        restore(*kept);
        return;
    }
    // A kept build's mesh still being read goes on: it belongs to the run the stage names.
    cancelBuildTask();

    const std::optional<QString> openscad = m_locateOpenSCAD();
    if (!openscad) {
        reportMissingOpenSCAD();
        return;
    }
    setStatus(Status::building());
    m_buildRun.run(beginBuildTask(),
        BuildRun::Order {*openscad, *m_script.script(), m_parameters.schema(),
            m_parameters.values(),
            coarse ? PreviewQuality(previewFacets()).defines() : QStringList {}, coarse, key,
            name});
}

QCoro::Task<> BuildsModel::buildAndWait()
{
    build(false);
    // The build it started, else the read of the mesh of the kept build that stands for the
    // values: the caller reads the window once the build it names is on the stage.
    const bool building = m_tasks.build.isRunning();
    if (!building && !m_tasks.mesh.isRunning())
        co_return;
    const QPointer<TaskSlot> slot = building ? &m_tasks.build : &m_tasks.mesh;
    const quint64 started = slot->generation();
    quint64 ended = 0;
    do {
        auto ending = qCoro(slot.get(), &TaskSlot::ended);
        ended = co_await std::move(ending);
    } while (slot && ended != started);
}

TaskSlot::Ticket BuildsModel::beginBuildTask()
{
    setPlateProgress(std::nullopt);
    return m_tasks.build.begin();
}

void BuildsModel::cancelBuildTask()
{
    setPlateProgress(std::nullopt);
    m_tasks.build.cancel();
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
    return historyKeep(m_settings.defaults().intValue(historyLimitKey));
}

void BuildsModel::setHistoryLimit(int builds)
{
    m_settings.writeInt(historyLimitKey, builds);
}

int BuildsModel::previewFacets() const
{
    const qint64 stored = m_settings.defaults().intValue(previewFacetsKey).value_or(0);
    if (stored == 0)
        return PreviewQuality::defaultFacets;
    return int(std::clamp<qint64>(stored, PreviewQuality::minFacets, PreviewQuality::maxFacets));
}

void BuildsModel::setPreviewFacets(int facets)
{
    m_settings.writeInt(previewFacetsKey, facets);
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
    setStatus(Status::failed(m_openscadNotFound()));
}

void BuildsModel::yieldToBatch()
{
    m_previewTick.stop();
    cancelBuildTask();
}

// A preview would overtake a running batch like any build request; the batch's values win.
void BuildsModel::scheduleLivePreview()
{
    if (!m_previewing || !m_script.script() || m_script.sourceDirty() || m_batches.isRunning())
        return;
    m_previewTick.start(livePreviewDelayMs);
}

void BuildsModel::livePreviewDue()
{
    if (!m_previewing || !m_script.script() || m_script.sourceDirty() || m_batches.isRunning())
        return;
    if (valuesDirty())
        build(true);
}

bool BuildsModel::valuesDirty() const
{
    if (!m_script.script())
        return false;
    return !m_currentRun || !m_currentRun->hasValues(m_parameters.values());
}

void BuildsModel::reloadRuns()
{
    const std::optional<QString> &script = m_script.script();
    if (script)
        applyRuns(m_store.list(*script));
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
