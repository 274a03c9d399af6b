// The stage's tool, measuring and placement with its undo steps.

#include "App/Studio/StageTools.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/ChangeField.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Studio/SettingsWriter.h"
#include "App/Studio/StagePaint.h"

#include "WexaCore/Printing/FitCheck.h"
#include "WexaCore/Support/UserDefaults.h"

namespace {

// One step of moving or turning the part: undoing puts back the placement the drag started
// from, redoing the one it ended at.
class PlacementStep : public QUndoCommand
{
public:
    PlacementStep(StageTools *stage, Placement start, Placement end)
        : QUndoCommand(QStringLiteral("Move or turn the part"))
        , m_stage(stage)
        , m_start(start)
        , m_end(end)
    { }

    // Undo goes through setPlacement, so the restored placement is also signalled and stored under
    // the open script's key, just like a drag.
    void undo() override
    {
        if (m_stage)
            m_stage->setPlacement(m_start);
    }
    void redo() override
    {
        // The step is pushed after the drag already placed the part.
        if (m_pushed && m_stage)
            m_stage->setPlacement(m_end);
        // QUndoStack::push calls redo itself, so the first call only raises this flag; a later
        // redo, after an undo, applies the end placement.
        m_pushed = true;
    }

private:
    // Becomes null when the stage is destroyed, since the undo stack belongs to the window and may
    // still hold steps then.
    QPointer<StageTools> m_stage;
    Placement m_start;
    Placement m_end;
    bool m_pushed = false;
};

} // namespace

// Only binds the references: Studio declares its builds and services after the stage, so neither
// is constructed yet and nothing may be called on them here.
StageTools::StageTools(const BuildsModel &builds, StagePaint &paint, const ScriptModel &script,
    const ServiceSettings &services, SettingsWriter &settings, QObject *parent)
    : QObject(parent)
    , m_builds(builds)
    , m_paint(paint)
    , m_script(script)
    , m_services(services)
    , m_settings(settings)
{ }

void StageTools::readSettings()
{
    // A missing or unknown text falls back to millimetres, and setMeasureUnit writes the settled
    // unit back.
    setMeasureUnit(
        m_settings.defaults().stringValue(measureUnitKey) == QStringLiteral("centimetres")
            ? MeasureUnit::centimetres
            : MeasureUnit::millimetres);
}

void StageTools::install()
{
    // The script model must already hold the new script, because both the lookup and the write
    // back in setPlacement build their key from its path.
    Placement placement;
    if (const auto stored = m_settings.defaults().jsonValue(placementKey());
        stored && stored->isObject())
        placement = Placement::fromJson(stored->toObject()).value_or(Placement::identity());
    setPlacement(placement);
    clear();
}

void StageTools::clear()
{
    setStageTool(std::nullopt);
    setPicks({});
    // A step writes the placement of whatever script is open, so none outlives its script.
    if (m_undoStack)
        m_undoStack->clear();
}

void StageTools::setStageTool(const std::optional<StageTool> &tool)
{
    changeField(this, m_stageTool, tool, &StageTools::stageToolChanged);
}

void StageTools::toggle(StageTool tool)
{
    if (!m_builds.mesh())
        return;
    // Toggling the tool in hand puts it down: measure then measure ends with none, measure then
    // rotate ends with rotate.
    setStageTool(m_stageTool == tool ? std::nullopt : std::optional<StageTool>(tool));
    if (m_stageTool != StageTool::measure)
        setPicks({});
    if (tool == StageTool::paint)
        m_paint.preparePaint();
}

void StageTools::setPicks(const QList<MeasurePoint> &picks)
{
    changeField(this, m_picks, picks, &StageTools::picksChanged);
}

void StageTools::pick(const MeasurePoint &point)
{
    if (m_stageTool != StageTool::measure)
        return;
    // A third pick starts over: with A and B held, picking C leaves only C, and measurement() is
    // empty until a fourth.
    if (m_picks.size() >= 2)
        setPicks({point});
    else
        setPicks(m_picks + QList<MeasurePoint> {point});
}

std::optional<MeasureResult> StageTools::measurement() const
{
    if (m_picks.size() != 2)
        return std::nullopt;
    return Measure::between(m_picks[0], m_picks[1]);
}

void StageTools::setMeasureUnit(MeasureUnit unit)
{
    changeField(this, m_measureUnit, unit, &StageTools::measureUnitChanged);
    m_settings.writeString(measureUnitKey, MeasureUnits::text(unit));
}

QString StageTools::placementKey() const
{
    return placementPrefix + m_script.script().value_or(QString());
}

void StageTools::setPlacement(const Placement &placement)
{
    changeField(this, m_placement, placement, &StageTools::placementChanged);
    // Without an open script the placement changes in memory only, as the key would be the bare
    // prefix.
    if (m_script.script())
        m_settings.writeJson(placementKey(), placement.toJson());
}

void StageTools::layOnPlate()
{
    // Copied before the first change, so the three assignments below undo as one step.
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

void StageTools::registerPlacementUndo(const Placement &start)
{
    // A drag that ends where it began adds no step.
    if (m_placement == start || !m_undoStack)
        return;
    m_undoStack->push(new PlacementStep(this, start, m_placement));
}

FitResult StageTools::fit() const
{
    const std::shared_ptr<const StlMesh> &mesh = m_builds.mesh();
    const std::optional<Printer> printer = m_services.printers().printer();
    if (!mesh || !printer)
        return FitResult::none();
    // The mesh's own size, without the placement, so turning the part does not alter the verdict.
    const StlMesh::Point size = mesh->size();
    return FitCheck::check({size[0], size[1], size[2]}, printer->bed, m_services.wexaLimit());
}

void StageTools::frame()
{
    // A counter rather than a flag, so asking twice gives two distinct values, such as 1 then 2.
    ++m_framingRevision;
    Q_EMIT framingRevisionChanged();
}
