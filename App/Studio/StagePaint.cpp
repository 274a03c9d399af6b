// Paint on the stage: the regions a click fills, made off the main thread, and the strokes that
// colour the shown build.

#include "App/Studio/StageTools.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/ChangeField.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Meshes/ColourError.h"
#include "WexaCore/Support/OffThread.h"

void StageTools::setPaintMode(PaintMode mode)
{
    changeField(this, m_paintMode, mode, &StageTools::paintModeChanged);
}

void StageTools::setPaintColour(RGB colour)
{
    changeField(this, m_paintColour, colour, &StageTools::paintColourChanged);
}

void StageTools::setPaintPreparing(bool preparing)
{
    changeField(this, m_paintPreparing, preparing, &StageTools::paintPreparingChanged);
}

QList<RGB> StageTools::paintPalette() const
{
    const std::optional<MeshColours> &colours = m_studio.builds().colours();
    QList<RGB> palette = colours ? colours->used() : QList<RGB>();
    for (const RGB &colour : builtInPalette()) {
        if (!palette.contains(colour))
            palette.append(colour);
    }
    return palette;
}

void StageTools::meshReplaced()
{
    m_studio.tasks().paint.cancel();
    m_paintRegions.reset();
    m_paintRegionsFor.reset();
    Q_EMIT paintRegionsChanged();
    setPaintPreparing(false);
}

// The colours to paint on and the slot of the paint colour in them; none when the mesh has
// no colours and none can be made, or when the palette is full (the status then says so).
std::optional<MeshColours> StageTools::paintableColours(quint16 *slot)
{
    BuildsModel &builds = m_studio.builds();
    std::optional<MeshColours> working = builds.colours();
    if (!working)
        working = blankColours(builds.mesh()->triangleCount());
    if (!working)
        return std::nullopt;
    try {
        *slot = working->add(m_paintColour);
    } catch (const TolvanError &error) {
        builds.setStatus(BuildsModel::Status::failed(error.message()));
        return std::nullopt;
    }
    return working;
}

void StageTools::paint(qint64 triangle)
{
    if (!m_paintRegions || !m_studio.builds().mesh())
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
    m_studio.builds().commitColours(*working);
}

void StageTools::fillAllPaint()
{
    if (!m_studio.builds().mesh())
        return;
    quint16 slot = MeshColours::none;
    std::optional<MeshColours> working = paintableColours(&slot);
    if (working && working->fillAll(slot) > 0)
        m_studio.builds().commitColours(*working);
}

void StageTools::erasePaint()
{
    const std::optional<MeshColours> &colours = m_studio.builds().colours();
    if (!colours || !colours->hasPaint())
        return;
    MeshColours working = *colours;
    working.erase();
    m_studio.builds().commitColours(working);
}

void StageTools::preparePaint()
{
    const BuildsModel &builds = m_studio.builds();
    if (!builds.mesh() || !builds.currentRun())
        return;
    const QUuid run = builds.currentRun()->id;
    if (m_paintRegions && m_paintRegionsFor == run)
        return;
    m_paintRegionsFor = run;
    m_paintRegions.reset();
    Q_EMIT paintRegionsChanged();
    setPaintPreparing(true);
    paintTask(m_studio.tasks().paint.begin(), builds.mesh(), run);
}

std::optional<MeshColours> StageTools::blankColours(qint64 triangles)
{
    try {
        return MeshColours(triangles, QList<RGB>(),
            std::vector<quint16>(size_t(std::max<qint64>(triangles, 0)), MeshColours::none));
    } catch (const TolvanError &) {
        return std::nullopt;
    }
}

QCoro::Task<std::shared_ptr<const PaintRegions>> StageTools::regionsOf(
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

QCoro::Task<> StageTools::paintTask(
    TaskSlot::Ticket ticket, std::shared_ptr<const StlMesh> mesh, QUuid run)
{
    const TaskSlot::Frame frame(ticket);
    auto preparing = regionsOf(mesh);
    const std::shared_ptr<const PaintRegions> regions = co_await std::move(preparing);
    if (ticket.isCancelled() || m_paintRegionsFor != run)
        co_return;
    m_studio.tasks().paint.finish(ticket);
    m_paintRegions = regions;
    Q_EMIT paintRegionsChanged();
    setPaintPreparing(false);
}
