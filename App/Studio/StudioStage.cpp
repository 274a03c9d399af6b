// The state the 3D stage reads and drives: the tool, measuring, paint, placement, the mesh on
// the stage and its revision counters.

#include "App/Studio/Studio.h"

#include "App/Studio/PoolResult.h"

#include "WexaCore/Meshes/ColourError.h"
#include "WexaCore/Support/UserDefaults.h"
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QUndoStack>

namespace {

// One step of moving or turning the part: undoing puts back the placement the drag started
// from, redoing the one it ended at.
class PlacementStep : public QUndoCommand
{
public:
    PlacementStep(Studio *studio, Placement start, Placement end)
        : QUndoCommand(QStringLiteral("Move or turn the part"))
        , m_studio(studio)
        , m_start(start)
        , m_end(end)
    { }

    void undo() override
    {
        if (m_studio)
            m_studio->setPlacement(m_start);
    }
    void redo() override
    {
        // The step is pushed after the drag already placed the part.
        if (m_pushed && m_studio)
            m_studio->setPlacement(m_end);
        m_pushed = true;
    }

private:
    QPointer<Studio> m_studio;
    Placement m_start;
    Placement m_end;
    bool m_pushed = false;
};

} // namespace

void Studio::setStageTool(const std::optional<StageTool> &tool)
{
    change(m_stageTool, tool, &Studio::stageToolChanged);
}

void Studio::toggle(StageTool tool)
{
    if (!m_mesh)
        return;
    setStageTool(m_stageTool == tool ? std::nullopt : std::optional<StageTool>(tool));
    if (m_stageTool != StageTool::measure)
        setPicks({});
    if (tool == StageTool::paint)
        preparePaint();
}

void Studio::setPicks(const QList<MeasurePoint> &picks)
{
    change(m_picks, picks, &Studio::picksChanged);
}

void Studio::pick(const MeasurePoint &point)
{
    if (m_stageTool != StageTool::measure)
        return;
    if (m_picks.size() >= 2)
        setPicks({point});
    else
        setPicks(m_picks + QList<MeasurePoint> {point});
}

std::optional<MeasureResult> Studio::measurement() const
{
    if (m_picks.size() != 2)
        return std::nullopt;
    return Measure::between(m_picks[0], m_picks[1]);
}

void Studio::frame()
{
    ++m_framingRevision;
    Q_EMIT framingRevisionChanged();
}

void Studio::setPaintMode(PaintMode mode)
{
    change(m_paintMode, mode, &Studio::paintModeChanged);
}

void Studio::setPaintColour(RGB colour)
{
    change(m_paintColour, colour, &Studio::paintColourChanged);
}

void Studio::setPaintPreparing(bool preparing)
{
    change(m_paintPreparing, preparing, &Studio::paintPreparingChanged);
}

QList<RGB> Studio::paintPalette() const
{
    QList<RGB> palette = m_colours ? m_colours->used() : QList<RGB>();
    for (const RGB &colour : builtInPalette()) {
        if (!palette.contains(colour))
            palette.append(colour);
    }
    return palette;
}

void Studio::showMesh(std::shared_ptr<const StlMesh> mesh, std::optional<MeshColours> colours)
{
    m_mesh = std::move(mesh);
    ++m_meshRevision;
    Q_EMIT meshRevisionChanged();
    m_paintSlot.cancel();
    m_paintRegions.reset();
    m_paintRegionsFor.reset();
    Q_EMIT paintRegionsChanged();
    setPaintPreparing(false);
    m_colours = std::move(colours);
    ++m_coloursRevision;
    Q_EMIT coloursRevisionChanged();
}

// The colours to paint on and the slot of the paint colour in them; none when the mesh has
// no colours and none can be made, or when the palette is full (the status then says so).
std::optional<MeshColours> Studio::paintableColours(quint16 *slot)
{
    std::optional<MeshColours> working = m_colours;
    if (!working) {
        try {
            const qint64 count = m_mesh->triangleCount();
            working.emplace(count, QList<RGB>(),
                std::vector<quint16>(size_t(std::max<qint64>(count, 0)), MeshColours::none));
        } catch (const TolvanError &) {
            return std::nullopt;
        }
    }
    try {
        *slot = working->add(m_paintColour);
    } catch (const TolvanError &error) {
        setStatus(Status::failed(error.message()));
        return std::nullopt;
    }
    return working;
}

void Studio::paint(qint64 triangle)
{
    if (!m_paintRegions || !m_mesh)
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
    commitPaint(*working);
}

void Studio::fillAllPaint()
{
    if (!m_mesh)
        return;
    quint16 slot = MeshColours::none;
    std::optional<MeshColours> working = paintableColours(&slot);
    if (working && working->fillAll(slot) > 0)
        commitPaint(*working);
}

void Studio::erasePaint()
{
    if (!m_colours || !m_colours->hasPaint())
        return;
    MeshColours working = *m_colours;
    working.erase();
    commitPaint(working);
}

// The builds half adds the thumbnail and the usage count; the colours themselves are kept with
// the build here, so a reopened build shows its paint.
void Studio::commitPaint(const MeshColours &colours)
{
    if (!m_currentRun)
        return;
    m_colours = colours;
    ++m_coloursRevision;
    Q_EMIT coloursRevisionChanged();
    try {
        m_store.setColours(colours, *m_currentRun);
    } catch (const TolvanError &) {
        // The stage shows the paint all the same; the next commit tries again.
    }
}

void Studio::preparePaint()
{
    if (!m_mesh || !m_currentRun)
        return;
    if (m_paintRegions && m_paintRegionsFor == m_currentRun->id)
        return;
    m_paintRegionsFor = m_currentRun->id;
    m_paintRegions.reset();
    Q_EMIT paintRegionsChanged();
    setPaintPreparing(true);
    paintTask(m_paintSlot.begin(), m_mesh, m_currentRun->id);
}

void Studio::paintTask(TaskSlot::Ticket ticket, std::shared_ptr<const StlMesh> mesh, QUuid run)
{
    using Regions = std::shared_ptr<const PaintRegions>;
    auto work = QtConcurrent::run([mesh] {
        try {
            return Regions(std::make_shared<PaintRegions>(*mesh));
        } catch (const TolvanError &) {
            return Regions();
        }
    });
    deliverQueued(std::move(work), this, [this, ticket, run](const Regions &regions) {
        if (!m_paintSlot.isCurrent(ticket) || m_paintRegionsFor != run)
            return;
        m_paintSlot.finish(ticket);
        m_paintRegions = regions;
        Q_EMIT paintRegionsChanged();
        setPaintPreparing(false);
    });
}

void Studio::layOnPlate()
{
    const Placement start = m_placement;
    Placement placement = m_placement;
    placement.pitch = 0;
    setPlacement(placement);
    placement.roll = 0;
    setPlacement(placement);
    placement.z = 0;
    setPlacement(placement);
    registerPlacementUndo(start);
}

void Studio::registerPlacementUndo(const Placement &start)
{
    if (m_placement == start || !m_undoStack)
        return;
    m_undoStack->push(new PlacementStep(this, start, m_placement));
}

void Studio::setPreviewing(bool on)
{
    if (on == m_previewing)
        return;
    change(m_previewing, on, &Studio::previewingChanged);
    writeBool(QStringLiteral("previewQuality"), on);
    // Building at the new quality is the builds half's; until then the build shown is stale.
    if (m_script)
        markStale();
}
