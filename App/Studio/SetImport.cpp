#include "App/Studio/SetImport.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Studio/StudioTasks.h"

#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/BuildName.h"
#include "WexaCore/Library/PreviewQuality.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Scripts/Defines.h"
#include "WexaCore/Stage/MeshScenePicture.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/OffThread.h"

#include <QDateTime>

SetImport::SetImport(const ScriptModel &script, const ScriptParameters &parameters,
    BuildsModel &builds, LibraryModel &library, const RunStore &store, StudioTasks &tasks,
    std::function<std::optional<QString>()> locateOpenSCAD, QObject *parent)
    : QObject(parent)
    , m_script(script)
    , m_parameters(parameters)
    , m_builds(builds)
    , m_library(library)
    , m_store(store)
    , m_tasks(tasks)
    , m_locateOpenSCAD(std::move(locateOpenSCAD))
{
    connect(&script, &ScriptModel::sourceKeyChanged, this, &SetImport::startPending);
}

QList<ParamImport::Missing> SetImport::missing() const
{
    const std::optional<QString> &source = m_script.sourceKey();
    const std::optional<QDateTime> modified = m_script.scriptModified();
    const QList<Run> &runs = m_builds.runs();
    // A set counts as built by a full build of the source (plain key) and by a coarse one (the
    // preview key its imported card carries); either test alone would build again, at every
    // opening, a set whose only build is of the other kind. Each test takes every set, so the
    // limit applies to the sets both leave.
    const int all = std::numeric_limits<int>::max();
    const QList<ParamImport::Missing> unbuilt = ParamImport::missing(
        m_parameters.presets(), m_parameters.schema(), runs, source, modified, all);
    const QList<ParamImport::Missing> uncarded = ParamImport::missing(m_parameters.presets(),
        m_parameters.schema(), runs, m_builds.previewKey(source), modified, all);
    QList<ParamImport::Missing> sets;
    for (const ParamImport::Missing &set : unbuilt) {
        if (sets.size() == ParamImport::limit)
            break;
        if (uncarded.contains(set))
            sets.append(set);
    }
    return sets;
}

bool SetImport::importing() const
{
    return m_pending || m_tasks.setImport.isRunning();
}

void SetImport::start(const QString &script)
{
    m_tasks.setImport.cancel();
    m_pending = script;
    startPending();
}

void SetImport::stop()
{
    m_pending.reset();
    m_tasks.setImport.cancel();
}

void SetImport::startPending()
{
    if (!m_pending)
        return;
    if (m_script.script() != m_pending) {
        m_pending.reset();
        return;
    }
    // The sets are compared with the key, and the cards keep it; a key made before OpenSCAD's
    // version is known is made again with it, and only that one matches at the next opening.
    if (!m_script.sourceKey() || m_tasks.version.isRunning())
        return;
    const QString path = *m_pending;
    m_pending.reset();
    QList<ParamImport::Missing> sets = missing();
    if (sets.isEmpty())
        return;
    const std::optional<QString> openscad = m_locateOpenSCAD();
    if (!openscad)
        return;
    importTask(m_tasks.setImport.begin(),
        SetOrder {
            *openscad, path, m_parameters.schema(), m_builds.previewFacets(), std::move(sets)});
}

QCoro::Task<> SetImport::importTask(TaskSlot::Ticket ticket, SetOrder order)
{
    const TaskSlot::Frame frame(ticket);
    const OpenSCAD openscad(order.openscad);
    const QStringList quality = PreviewQuality(order.facets).defines();
    for (const ParamImport::Missing &set : std::as_const(order.sets)) {
        if (ticket.isCancelled())
            co_return;
        QStringList defines;
        try {
            defines = Defines::make(order.schema, set.values) + quality;
        } catch (const TolvanError &) {
            continue;
        }
        std::optional<MeshBuild> built;
        try {
            auto building = MeshBuild::run(
                openscad, order.script, defines, OpenSCAD::buildTimeout, ticket.cancel);
            built = co_await std::move(building);
        } catch (const std::exception &) {
            // A set that cannot be built is left out without a word.
        }
        if (ticket.isCancelled() || m_script.script() != order.script)
            co_return;
        if (!built)
            continue;

        const Run card = importedRun(order, set, *built);
        auto drawing = OffThread::run(
            [mesh = std::shared_ptr<const StlMesh>(built->mesh, &built->mesh->mesh),
                colours = built->mesh->colours] {
                return MeshScenePicture::thumbnail(mesh, colours);
            });
        const std::optional<QByteArray> png = co_await std::move(drawing);
        if (ticket.isCancelled())
            co_return;
        bool saved = false;
        try {
            auto saving = OffThread::run(
                [store = m_store, card, built = *built, png] { built.saveInto(store, card, png); });
            co_await std::move(saving);
            saved = true;
        } catch (const std::exception &) { }
        // A card stored stays in its script's history whatever happened meanwhile.
        if (ticket.isCancelled() || m_script.script() != order.script)
            co_return;
        if (!saved)
            continue;
        if (png)
            m_library.setThumb(card.scriptPath, m_store.thumbnailURL(card));
        m_builds.reloadRuns();
        // Restoring would stop a build or a batch the user started; the card then waits in the
        // strip.
        if (!m_builds.currentRun() && !m_tasks.build.isRunning() && !m_tasks.batch.isRunning())
            m_builds.restore(card);
    }
    m_tasks.setImport.finish(ticket);
}

Run SetImport::importedRun(
    const SetOrder &order, const ParamImport::Missing &set, const MeshBuild &built) const
{
    Run run = built.madeRun(order.script, set.values);
    run.preview = true;
    run.name = BuildName::cleaned(set.name);
    run.sourceHash = m_builds.previewKey(m_script.sourceKey());
    run.imported = true;
    return run;
}
