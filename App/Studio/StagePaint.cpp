// Paint on the stage: the regions a click fills, made off the main thread, and the strokes that
// colour the shown build. The agent's tools ask for a report of the shown build's solids and
// colours, paint on a target, and erasing hand paint; the regions are made once per build and
// shared with the paint bucket, and a refusal names what the agent should do instead. Hand paint
// moves from one build to another of the same shape as a copy kept with its mesh, and a paste
// that checks the shape corner by corner before it takes the paint over.

#include "App/Studio/StagePaint.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/ChangeField.h"
#include "App/Studio/StudioTasks.h"

#include "WexaCore/Meshes/ColourError.h"
#include "WexaCore/Meshes/PaintSummaryBuilder.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/OffThread.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace {

// How far apart two corners may lie, in millimetres, and still be the same corner: builds made
// with other values of a script can move corners by rounding without changing the shape.
constexpr float sameCorner = 0.001f;

// The triangles a target names, ascending and each once. Throws ModelError for a solid that is
// not there.
std::vector<qint64> trianglesOf(const PaintTarget &target, const MeshColours &colours,
    const std::vector<std::vector<qint64>> &solids)
{
    const qint64 count = colours.triangleCount();
    std::vector<qint64> picked;
    if (const auto *listed = std::get_if<PaintTargets::Solids>(&target)) {
        for (const qint64 index : listed->indices) {
            if (index < 0 || index >= qint64(solids.size()))
                throw ModelError::refused(QStringLiteral("There is no solid %1. paint_report "
                                                         "lists %2.")
                                              .arg(index)
                                              .arg(solids.size()));
        }
        for (const qint64 index : listed->indices)
            picked.insert(picked.end(), solids[size_t(index)].begin(), solids[size_t(index)].end());
        std::sort(picked.begin(), picked.end());
        picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
        return picked;
    }
    const auto *replaced = std::get_if<PaintTargets::Replace>(&target);
    const bool unpainted = std::holds_alternative<PaintTargets::Unpainted>(target);
    for (qint64 triangle = 0; triangle < count; ++triangle) {
        const bool wanted = replaced ? colours.colourAt(triangle) == replaced->colour
            : unpainted              ? colours.paint()[size_t(triangle)] == MeshColours::none
                                     : true;
        if (wanted)
            picked.push_back(triangle);
    }
    return picked;
}

} // namespace

const QList<RGB> &StagePaint::builtInPalette()
{
    static const QList<RGB> palette = {{217, 43, 43}, {232, 138, 46}, {227, 197, 44}, {62, 168, 90},
        {46, 158, 176}, {59, 111, 208}, {138, 84, 200}, {242, 242, 242}};
    return palette;
}

StagePaint::StagePaint(BuildsModel &builds, StudioTasks &tasks, QObject *parent)
    : QObject(parent)
    , m_builds(builds)
    , m_tasks(tasks)
{ }

void StagePaint::setPaintMode(PaintMode mode)
{
    changeField(this, m_paintMode, mode, &StagePaint::paintModeChanged);
}

void StagePaint::setPaintColour(RGB colour)
{
    changeField(this, m_paintColour, colour, &StagePaint::paintColourChanged);
}

void StagePaint::setPaintPreparing(bool preparing)
{
    changeField(this, m_paintPreparing, preparing, &StagePaint::paintPreparingChanged);
}

QList<RGB> StagePaint::paintPalette() const
{
    const std::optional<MeshColours> &colours = m_builds.colours();
    QList<RGB> palette = colours ? colours->used() : QList<RGB>();
    for (const RGB &colour : builtInPalette()) {
        if (!palette.contains(colour))
            palette.append(colour);
    }
    return palette;
}

void StagePaint::meshReplaced()
{
    m_tasks.paint.cancel();
    m_paintRegions.reset();
    m_paintRegionsFor.reset();
    Q_EMIT paintRegionsChanged();
    setPaintPreparing(false);
}

// The colours to paint on and the slot of the paint colour in them; none when the mesh has
// no colours and none can be made, or when the palette is full (the status then says so).
std::optional<MeshColours> StagePaint::paintableColours(quint16 *slot)
{
    std::optional<MeshColours> working = m_builds.colours();
    if (!working)
        working = blankColours(m_builds.mesh()->triangleCount());
    if (!working)
        return std::nullopt;
    try {
        *slot = working->add(m_paintColour);
    } catch (const TolvanError &error) {
        m_builds.setStatus(BuildsModel::Status::failed(error.message()));
        return std::nullopt;
    }
    return working;
}

void StagePaint::paint(qint64 triangle)
{
    if (!m_paintRegions || !m_builds.mesh())
        return;
    const std::vector<qint64> region = m_paintMode == PaintMode::surface
        ? m_paintRegions->surface(triangle)
        : m_paintRegions->solid(triangle);
    if (region.empty())
        return;
    quint16 slot = MeshColours::none;
    std::optional<MeshColours> working = paintableColours(&slot);
    if (!working)
        return;
    working->paint(region, slot);
    m_builds.commitColours(*working);
}

void StagePaint::fillAllPaint()
{
    if (!m_builds.mesh())
        return;
    quint16 slot = MeshColours::none;
    std::optional<MeshColours> working = paintableColours(&slot);
    if (working && working->fillAll(slot) > 0)
        m_builds.commitColours(*working);
}

void StagePaint::erasePaint()
{
    const std::optional<MeshColours> &colours = m_builds.colours();
    if (!colours || !colours->hasPaint())
        return;
    MeshColours working = *colours;
    working.erase();
    m_builds.commitColours(working);
}

void StagePaint::preparePaint()
{
    if (!m_builds.mesh() || !m_builds.currentRun())
        return;
    const QUuid run = m_builds.currentRun()->id;
    if (m_paintRegions && m_paintRegionsFor == run)
        return;
    m_paintRegionsFor = run;
    m_paintRegions.reset();
    Q_EMIT paintRegionsChanged();
    setPaintPreparing(true);
    paintTask(m_tasks.paint.begin(), m_builds.mesh(), run);
}

std::optional<MeshColours> StagePaint::blankColours(qint64 triangles)
{
    try {
        return MeshColours(triangles, QList<RGB>(),
            std::vector<quint16>(size_t(std::max<qint64>(triangles, 0)), MeshColours::none));
    } catch (const TolvanError &) {
        return std::nullopt;
    }
}

QCoro::Task<std::shared_ptr<const PaintRegions>> StagePaint::regionsOf(
    std::shared_ptr<const StlMesh> mesh)
{
    using Regions = std::shared_ptr<const PaintRegions>;
    return OffThread::run([mesh] {
        try {
            return Regions(std::make_shared<PaintRegions>(*mesh));
        } catch (const TolvanError &) {
            return Regions();
        }
    });
}

QCoro::Task<> StagePaint::paintTask(
    TaskSlot::Ticket ticket, std::shared_ptr<const StlMesh> mesh, QUuid run)
{
    const TaskSlot::Frame frame(ticket);
    auto preparing = regionsOf(mesh);
    const std::shared_ptr<const PaintRegions> regions = co_await std::move(preparing);
    if (ticket.isCancelled() || m_paintRegionsFor != run)
        co_return;
    m_tasks.paint.finish(ticket);
    m_paintRegions = regions;
    Q_EMIT paintRegionsChanged();
    setPaintPreparing(false);
}

QCoro::Task<std::shared_ptr<const PaintRegions>> StagePaint::currentPaintRegions()
{
    using Regions = std::shared_ptr<const PaintRegions>;
    const std::optional<Run> &current = m_builds.currentRun();
    // QCoro moves from what co_return names, so the kept regions go back as a copy.
    if (m_paintRegions && current && m_paintRegionsFor == current->id) {
        Regions kept = m_paintRegions;
        co_return kept;
    }
    if (!m_builds.mesh() || !current)
        co_return Regions();
    const QUuid noted = current->id;
    QPointer<StagePaint> self(this);
    auto preparing = regionsOf(m_builds.mesh());
    Regions regions = co_await std::move(preparing);
    if (!self)
        co_return Regions();
    const std::optional<Run> &now = m_builds.currentRun();
    if (!now || now->id != noted)
        co_return Regions();
    m_paintRegions = regions;
    m_paintRegionsFor = noted;
    Q_EMIT paintRegionsChanged();
    co_return regions;
}

QCoro::Task<PaintSummary> StagePaint::paintSummary()
{
    if (!m_builds.mesh())
        throw ModelError::refused(QStringLiteral("No model is open. Call load_model first."));
    QPointer<StagePaint> self(this);
    auto finding = currentPaintRegions();
    const std::shared_ptr<const PaintRegions> regions = co_await std::move(finding);
    if (!self || !regions || !m_builds.mesh())
        throw ModelError::refused(
            QStringLiteral("This mesh cannot be read into solids. It may be empty or more than "
                           "%1 triangles.")
                .arg(QLocale().toString(PaintRegions::maxTriangles)));
    co_return PaintSummaryBuilder::summary(*m_builds.mesh(), m_builds.colours(), regions->solids());
}

QCoro::Task<PaintSummary> StagePaint::applyPaint(RGB colour, PaintTarget target)
{
    const QString noModel = QStringLiteral("No model is open, or its mesh cannot be read into "
                                           "solids.");
    if (!m_builds.mesh())
        throw ModelError::refused(noModel);
    QPointer<StagePaint> self(this);
    auto finding = currentPaintRegions();
    const std::shared_ptr<const PaintRegions> regions = co_await std::move(finding);
    if (!self || !regions || !m_builds.mesh())
        throw ModelError::refused(noModel);
    const std::shared_ptr<const StlMesh> mesh = m_builds.mesh();
    std::optional<MeshColours> working = m_builds.colours();
    if (!working)
        working = blankColours(mesh->triangleCount());
    if (!working)
        throw ModelError::refused(QStringLiteral("This build has no triangle list to paint."));
    const std::vector<std::vector<qint64>> solids = regions->solids();
    const std::vector<qint64> triangles = trianglesOf(target, *working, solids);
    if (triangles.empty())
        throw ModelError::refused(QStringLiteral("That target has no triangles to paint."));
    const quint16 slot = working->add(colour);
    working->paint(triangles, slot);
    m_builds.commitColours(*working);
    co_return PaintSummaryBuilder::summary(*mesh, working, solids);
}

PaintSummary StagePaint::erasePaintColours()
{
    if (!m_builds.mesh() || !m_paintRegions)
        throw ModelError::refused(
            QStringLiteral("Call paint_report first, so the solids are known."));
    if (m_builds.colours() && m_builds.colours()->hasPaint()) {
        MeshColours working = *m_builds.colours();
        working.erase();
        m_builds.commitColours(working);
    }
    return PaintSummaryBuilder::summary(
        *m_builds.mesh(), m_builds.colours(), m_paintRegions->solids());
}

void StagePaint::copyPaint()
{
    const std::optional<MeshColours> &colours = m_builds.colours();
    if (!m_builds.mesh() || !colours || !colours->hasPaint())
        return;
    m_copiedPaint = CopiedPaint {*colours, m_builds.mesh()};
    Q_EMIT copiedPaintChanged();
}

void StagePaint::pastePaint()
{
    const std::shared_ptr<const StlMesh> &shown = m_builds.mesh();
    if (!m_copiedPaint || !shown)
        return;
    const StlMesh &copied = *m_copiedPaint->mesh;
    if (!MeshColours::sameGeometry(copied, *shown, sameCorner)) {
        // Counts that agree say nothing of why the paint does not fit, so then the shape is
        // named instead.
        const QString origin = copied.triangleCount() == shown->triangleCount()
            ? QStringLiteral("That paint came from a build of another shape.")
            : QStringLiteral("That paint came from a %1-triangle build and this one has %2.")
                  .arg(copied.triangleCount())
                  .arg(shown->triangleCount());
        m_builds.setStatus(BuildsModel::Status::failed(
            origin + QStringLiteral(" Paint moves only between builds of the same shape.")));
        return;
    }
    std::optional<MeshColours> working = m_builds.colours();
    if (!working)
        working = blankColours(shown->triangleCount());
    if (!working)
        return;
    qint64 changed = 0;
    try {
        changed = working->takePaint(m_copiedPaint->colours);
    } catch (const ColourError &error) {
        m_builds.setStatus(BuildsModel::Status::failed(error.message()));
        return;
    }
    if (changed > 0)
        m_builds.commitColours(*working);
}
