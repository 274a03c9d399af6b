// Building the saved parameter sets of the open script that have no build yet: each becomes an
// imported card, a coarse build with the set's name and a thumbnail, so the history strip shows
// every saved set without the user building it.

#include "App/Studio/BuildsModel.h"

#include "App/Studio/LibraryModel.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/BuildName.h"
#include "WexaCore/Library/PreviewQuality.h"
#include "WexaCore/Scripts/Defines.h"
#include "WexaCore/Stage/MeshScenePicture.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/OffThread.h"

#include <QDateTime>

QList<ParamImport::Missing> BuildsModel::missingSets() const
{
    const ScriptModel &script = m_studio.scriptModel();
    const std::optional<QString> &source = script.sourceKey();
    const std::optional<QDateTime> modified = script.scriptModified();
    // A set counts as built by a full build of the source (plain key) and by a coarse one (the
    // preview key its imported card carries); either test alone would build again, at every
    // opening, a set whose only build is of the other kind. Each test takes every set, so the
    // limit applies to the sets both leave.
    const int all = std::numeric_limits<int>::max();
    const QList<ParamImport::Missing> unbuilt
        = ParamImport::missing(script.presets(), script.schema(), m_runs, source, modified, all);
    const QList<ParamImport::Missing> uncarded = ParamImport::missing(
        script.presets(), script.schema(), m_runs, previewKey(source), modified, all);
    QList<ParamImport::Missing> sets;
    for (const ParamImport::Missing &set : unbuilt) {
        if (sets.size() == ParamImport::limit)
            break;
        if (uncarded.contains(set))
            sets.append(set);
    }
    return sets;
}

bool BuildsModel::importingSets() const
{
    return m_pendingImport || m_studio.tasks().setImport.isRunning();
}

void BuildsModel::importSets(const QString &script)
{
    m_studio.tasks().setImport.cancel();
    m_pendingImport = script;
    startPendingImport();
}

void BuildsModel::startPendingImport()
{
    if (!m_pendingImport)
        return;
    const ScriptModel &script = m_studio.scriptModel();
    if (script.script() != m_pendingImport) {
        m_pendingImport.reset();
        return;
    }
    // The sets are compared with the key, and the cards keep it; a key made before OpenSCAD's
    // version is known is made again with it, and only that one matches at the next opening.
    if (!script.sourceKey() || m_studio.tasks().version.isRunning())
        return;
    const QString path = *m_pendingImport;
    m_pendingImport.reset();
    QList<ParamImport::Missing> sets = missingSets();
    if (sets.isEmpty())
        return;
    const std::optional<QString> openscad = m_studio.locateOpenSCAD();
    if (!openscad)
        return;
    importTask(m_studio.tasks().setImport.begin(),
        SetOrder {*openscad, path, script.schema(), previewFacets(), std::move(sets)});
}

QCoro::Task<> BuildsModel::importTask(TaskSlot::Ticket ticket, SetOrder order)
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
        if (ticket.isCancelled() || m_studio.scriptModel().script() != order.script)
            co_return;
        if (!built)
            continue;

        const Run card = importedRun(order, set, *built);
        auto drawing = OffThread::run(
            [mesh = std::shared_ptr<const StlMesh>(built->mesh, &built->mesh->mesh),
                colours = built->mesh->colours] { return MeshScene::thumbnail(mesh, colours); });
        const std::optional<QByteArray> png = co_await std::move(drawing);
        if (ticket.isCancelled())
            co_return;
        bool saved = false;
        try {
            auto saving = OffThread::run([store = m_studio.store(), card, built = *built, png] {
                built.saveInto(store, card, png);
            });
            co_await std::move(saving);
            saved = true;
        } catch (const std::exception &) { }
        // A card stored stays in its script's history whatever happened meanwhile.
        if (ticket.isCancelled() || m_studio.scriptModel().script() != order.script)
            co_return;
        if (!saved)
            continue;
        if (png)
            m_studio.library().setThumb(card.scriptPath, m_studio.store().thumbnailURL(card));
        reloadRuns();
        // Restoring would stop a build or a batch the user started; the card then waits in the
        // strip.
        if (!m_currentRun && !m_studio.tasks().build.isRunning()
            && !m_studio.tasks().batch.isRunning())
            restore(card);
    }
    m_studio.tasks().setImport.finish(ticket);
}

Run BuildsModel::importedRun(
    const SetOrder &order, const ParamImport::Missing &set, const MeshBuild &built) const
{
    Run run = built.madeRun(order.script, set.values);
    run.preview = true;
    run.name = BuildName::cleaned(set.name);
    run.sourceHash = previewKey(m_studio.scriptModel().sourceKey());
    run.imported = true;
    return run;
}
