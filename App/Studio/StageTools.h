#pragma once

#include "App/Studio/StageTool.h"

#include "WexaCore/Meshes/Measure.h"
#include "WexaCore/Meshes/MeasurePoint.h"
#include "WexaCore/Meshes/MeasureUnit.h"
#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/PaintRegions.h"
#include "WexaCore/Meshes/Placement.h"
#include "WexaCore/Meshes/RGB.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QObject>
#include <QPointer>
#include <QUndoStack>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class Studio;

// The state the 3D stage reads and drives: the tool, measuring picks and unit, the part's
// placement with its undo steps, paint with its regions made off the main thread, and framing.
// Main thread only; the mesh it paints is the builds' shown mesh.
class StageTools : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<StageTool> stageTool READ stageTool NOTIFY stageToolChanged)
    Q_PROPERTY(QList<MeasurePoint> picks READ picks WRITE setPicks NOTIFY picksChanged)
    Q_PROPERTY(
        MeasureUnit measureUnit READ measureUnit WRITE setMeasureUnit NOTIFY measureUnitChanged)
    Q_PROPERTY(Placement placement READ placement WRITE setPlacement NOTIFY placementChanged)
    Q_PROPERTY(PaintMode paintMode READ paintMode WRITE setPaintMode NOTIFY paintModeChanged)
    Q_PROPERTY(RGB paintColour READ paintColour WRITE setPaintColour NOTIFY paintColourChanged)
    Q_PROPERTY(bool paintPreparing READ paintPreparing NOTIFY paintPreparingChanged)
    Q_PROPERTY(qint64 framingRevision READ framingRevision NOTIFY framingRevisionChanged)

public:
    // The paint bucket's built-in colours, the first being the default paint colour.
    static const QList<RGB> &builtInPalette();

    explicit StageTools(Studio &studio);

    void readSettings();
    // The open script's stored placement, or none; the tool and picks are put down.
    void install();
    // Puts down the tool and the picks.
    void clear();
    // The shown mesh was replaced: its paint regions are gone.
    void meshReplaced();

    const std::optional<StageTool> &stageTool() const { return m_stageTool; }
    void toggle(StageTool tool);
    const QList<MeasurePoint> &picks() const { return m_picks; }
    void setPicks(const QList<MeasurePoint> &picks);
    void pick(const MeasurePoint &point);
    std::optional<MeasureResult> measurement() const;
    MeasureUnit measureUnit() const { return m_measureUnit; }
    void setMeasureUnit(MeasureUnit unit);

    const Placement &placement() const { return m_placement; }
    // Stored per script at once.
    void setPlacement(const Placement &placement);
    void layOnPlate();
    // The window's undo stack for placement steps; none leaves moves without undo.
    void setUndoStack(QUndoStack *stack) { m_undoStack = stack; }
    void registerPlacementUndo(const Placement &start);

    qint64 framingRevision() const { return m_framingRevision; }
    void frame();

    PaintMode paintMode() const { return m_paintMode; }
    void setPaintMode(PaintMode mode);
    RGB paintColour() const { return m_paintColour; }
    void setPaintColour(RGB colour);
    const std::shared_ptr<const PaintRegions> &paintRegions() const { return m_paintRegions; }
    const std::optional<QUuid> &paintRegionsFor() const { return m_paintRegionsFor; }
    bool paintPreparing() const { return m_paintPreparing; }
    QList<RGB> paintPalette() const;
    void paint(qint64 triangle);
    void fillAllPaint();
    void erasePaint();
    void preparePaint();

Q_SIGNALS:
    void stageToolChanged();
    void picksChanged();
    void measureUnitChanged();
    void placementChanged();
    void paintModeChanged();
    void paintColourChanged();
    void paintPreparingChanged();
    void paintRegionsChanged();
    void framingRevisionChanged();

private:
    void setStageTool(const std::optional<StageTool> &tool);
    void setPaintPreparing(bool preparing);
    QString placementKey() const;
    std::optional<MeshColours> paintableColours(quint16 *slot);
    QCoro::Task<> paintTask(
        TaskSlot::Ticket ticket, std::shared_ptr<const StlMesh> mesh, QUuid run);

    Studio &m_studio;
    std::optional<StageTool> m_stageTool;
    QList<MeasurePoint> m_picks;
    MeasureUnit m_measureUnit = MeasureUnit::millimetres;
    Placement m_placement;
    QPointer<QUndoStack> m_undoStack;
    qint64 m_framingRevision = 0;
    PaintMode m_paintMode = PaintMode::solid;
    RGB m_paintColour {217, 43, 43};
    std::shared_ptr<const PaintRegions> m_paintRegions;
    std::optional<QUuid> m_paintRegionsFor;
    bool m_paintPreparing = false;
};
