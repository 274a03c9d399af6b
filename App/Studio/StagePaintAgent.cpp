// The paint the agent's tools ask for: a report of the shown build's solids and colours, paint
// on a target, and erasing hand paint. The regions are made once per build and shared with the
// paint bucket; a refusal names what the agent should do instead.

#include "App/Studio/StageTools.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Meshes/PaintSummaryBuilder.h"
#include "WexaCore/Support/ModelError.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace {

// The triangles a target names, ascending and each once. Throws ModelError for a solid that is
// not there.
std::vector<qint64> trianglesOf(const PaintTarget &target, const MeshColours &colours,
    const std::vector<std::vector<qint64>> &solids)
{
    const qint64 count = colours.triangleCount();
    std::vector<qint64> picked;
    if (const auto *listed = std::get_if<PaintTargets::Solids>(&target)) {
        // Every index is checked before a triangle is gathered, so one bad index refuses the whole
        // target. With 3 solids, 0 to 2 pass, while 3 and -1 are refused.
        for (const qint64 index : listed->indices) {
            if (index < 0 || index >= qint64(solids.size()))
                throw ModelError::refused(QStringLiteral("There is no solid %1. paint_report "
                                                         "lists %2.")
                                              .arg(index)
                                              .arg(solids.size()));
        }
        for (const qint64 index : listed->indices)
            picked.insert(picked.end(), solids[size_t(index)].begin(), solids[size_t(index)].end());
        // unique drops only neighbouring repeats, so the sort has to come first. If solid 1 holds
        // triangles 4 and 5 and is listed twice, 4 5 4 5 becomes 4 4 5 5 and then 4 5.
        std::sort(picked.begin(), picked.end());
        picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
        return picked;
    }
    const auto *replaced = std::get_if<PaintTargets::Replace>(&target);
    const bool unpainted = std::holds_alternative<PaintTargets::Unpainted>(target);
    for (qint64 triangle = 0; triangle < count; ++triangle) {
        // Replace compares the colour a triangle has now, Unpainted looks only at its hand paint
        // slot, and a target of neither kind takes the whole mesh. The loop runs upwards, so this
        // list needs no sort.
        const bool wanted = replaced ? colours.colourAt(triangle) == replaced->colour
            : unpainted              ? colours.paint()[size_t(triangle)] == MeshColours::none
                                     : true;
        if (wanted)
            picked.push_back(triangle);
    }
    return picked;
}

} // namespace

// Regions are kept with the id of the run they were made for and are reused only while that run is
// the current one. A null result means there is nothing to work on, and the callers turn it into a
// refusal.
QCoro::Task<std::shared_ptr<const PaintRegions>> StageTools::currentPaintRegions()
{
    using Regions = std::shared_ptr<const PaintRegions>;
    const BuildsModel &builds = m_studio.builds();
    const std::optional<Run> &current = builds.currentRun();
    // QCoro moves from what co_return names, so the kept regions go back as a copy.
    if (m_paintRegions && current && m_paintRegionsFor == current->id) {
        Regions kept = m_paintRegions;
        co_return kept;
    }
    if (!builds.mesh() || !current)
        co_return Regions();
    // The id is copied because current refers to the builds' own value, which can change during
    // the wait.
    const QUuid noted = current->id;
    QPointer<StageTools> self(this);
    auto preparing = regionsOf(builds.mesh());
    Regions regions = co_await std::move(preparing);
    if (!self)
        co_return Regions();
    // The current run is read afresh: regions made for a build that is no longer shown must not be
    // stored under the new one.
    const std::optional<Run> &now = m_studio.builds().currentRun();
    if (!now || now->id != noted)
        co_return Regions();
    // Null regions are stored as well, but the reuse test above needs non-null ones, so the next
    // call tries again.
    m_paintRegions = regions;
    m_paintRegionsFor = noted;
    Q_EMIT paintRegionsChanged();
    co_return regions;
}

QCoro::Task<PaintSummary> StageTools::paintSummary()
{
    if (!m_studio.builds().mesh())
        throw ModelError::refused(QStringLiteral("No model is open. Call load_model first."));
    QPointer<StageTools> self(this);
    auto finding = currentPaintRegions();
    const std::shared_ptr<const PaintRegions> regions = co_await std::move(finding);
    // The mesh is tested again because it may have gone during the wait. The test of self comes
    // first, since m_studio is a member of this object.
    if (!self || !regions || !m_studio.builds().mesh())
        throw ModelError::refused(
            QStringLiteral("This mesh cannot be read into solids. It may be empty or more than "
                           "%1 triangles.")
                .arg(QLocale().toString(PaintRegions::maxTriangles)));
    co_return PaintSummaryBuilder::summary(
        *m_studio.builds().mesh(), m_studio.builds().colours(), regions->solids());
}

QCoro::Task<PaintSummary> StageTools::applyPaint(RGB colour, PaintTarget target)
{
    const QString noModel = QStringLiteral("No model is open, or its mesh cannot be read into "
                                           "solids.");
    if (!m_studio.builds().mesh())
        throw ModelError::refused(noModel);
    QPointer<StageTools> self(this);
    auto finding = currentPaintRegions();
    const std::shared_ptr<const PaintRegions> regions = co_await std::move(finding);
    if (!self || !regions || !m_studio.builds().mesh())
        throw ModelError::refused(noModel);
    BuildsModel &builds = m_studio.builds();
    // This shared pointer keeps the mesh alive for the summary at the end, whatever the commit
    // does to the builds.
    const std::shared_ptr<const StlMesh> mesh = builds.mesh();
    std::optional<MeshColours> working = builds.colours();
    if (!working)
        working = blankColours(mesh->triangleCount());
    if (!working)
        throw ModelError::refused(QStringLiteral("This build has no triangle list to paint."));
    const std::vector<std::vector<qint64>> solids = regions->solids();
    // The target is resolved against the colours as they were before this stroke, so Replace
    // matches the old colour.
    const std::vector<qint64> triangles = trianglesOf(target, *working, solids);
    if (triangles.empty())
        throw ModelError::refused(QStringLiteral("That target has no triangles to paint."));
    // A full palette throws here, before the commit, so the shown build keeps its colours: all
    // changes so far are in the local copy.
    const quint16 slot = working->add(colour);
    working->paint(triangles, slot);
    builds.commitColours(*working);
    co_return PaintSummaryBuilder::summary(*mesh, working, solids);
}

// This is a plain function that cannot wait for regions to be made, so it relies on those kept by
// an earlier call.
PaintSummary StageTools::erasePaintColours()
{
    BuildsModel &builds = m_studio.builds();
    if (!builds.mesh() || !m_paintRegions)
        throw ModelError::refused(
            QStringLiteral("Call paint_report first, so the solids are known."));
    // Without hand paint nothing is committed, and the caller still gets a summary.
    if (builds.colours() && builds.colours()->hasPaint()) {
        MeshColours working = *builds.colours();
        working.erase();
        builds.commitColours(working);
    }
    return PaintSummaryBuilder::summary(*builds.mesh(), builds.colours(), m_paintRegions->solids());
}
