#pragma once

#include "App/Studio/PaintMode.h"

#include "WexaCore/Meshes/Measure.h"
#include "WexaCore/Meshes/MeasurePoint.h"
#include "WexaCore/Meshes/MeasureUnit.h"
#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/PaintRegions.h"
#include "WexaCore/Meshes/PaintSummary.h"
#include "WexaCore/Meshes/PaintTarget.h"
#include "WexaCore/Meshes/Placement.h"
#include "WexaCore/Meshes/RGB.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Printing/FitResult.h"
#include "WexaCore/Stage/StageTool.h"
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
    Q_PROPERTY(bool hasCopiedPaint READ hasCopiedPaint NOTIFY copiedPaintChanged)
    Q_PROPERTY(qint64 framingRevision READ framingRevision NOTIFY framingRevisionChanged)

public:
    // The paint bucket's built-in colours, the first being the default paint colour.
    static const QList<RGB> &builtInPalette();

    explicit StageTools(Studio &studio);

    void readSettings();
    // The open script's stored placement, or none; the tool, the picks and the placement steps
    // are put down.
    void install();
    // Puts down the tool, the picks and the placement steps: the script they were for is left.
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

    // How the shown mesh fits the current printer's bed, with the arrange-limit warning when it is
    // switched on; nothing to report without a mesh or a current printer. Follows the mesh, the
    // printers and the switch, so it changes with their signals.
    FitResult fit() const;

    qint64 framingRevision() const { return m_framingRevision; }
    void frame();

    PaintMode paintMode() const { return m_paintMode; }
    void setPaintMode(PaintMode mode);
    RGB paintColour() const { return m_paintColour; }
    void setPaintColour(RGB colour);
    const std::shared_ptr<const PaintRegions> &paintRegions() const { return m_paintRegions; }
    bool paintPreparing() const { return m_paintPreparing; }
    QList<RGB> paintPalette() const;
    void paint(qint64 triangle);
    void fillAllPaint();
    void erasePaint();
    void preparePaint();

    // --- Moving paint between builds of one shape
    // The hand paint copied from a build with the mesh it was made on; kept across builds and
    // scripts until the next copy.
    struct CopiedPaint
    {
        MeshColours colours;
        std::shared_ptr<const StlMesh> mesh;
    };
    const std::optional<CopiedPaint> &copiedPaint() const { return m_copiedPaint; }
    bool hasCopiedPaint() const { return m_copiedPaint.has_value(); }
    // Copies the shown build's hand paint; without any, an earlier copy stays.
    void copyPaint();
    // Puts the copied paint on the shown build when it has the copy's shape; a build of another
    // shape, or paint that does not fit, is reported in the status.
    void pastePaint();

    // --- Paint for the agent's tools
    // Their refusals are ModelError::refused with the sentence the agent is shown; a full palette
    // throws the colour model's own error. The regions are made off the main thread when the
    // shown build has none yet.
    QCoro::Task<PaintSummary> paintSummary();
    QCoro::Task<PaintSummary> applyPaint(RGB colour, PaintTarget target);
    // Needs the regions of an earlier report or paint.
    PaintSummary erasePaintColours();

Q_SIGNALS:
    void stageToolChanged();
    void picksChanged();
    void measureUnitChanged();
    void placementChanged();
    void paintModeChanged();
    void paintColourChanged();
    void paintPreparingChanged();
    void paintRegionsChanged();
    void copiedPaintChanged();
    void framingRevisionChanged();

private:
    // The stage's settings, each kept here only: the unit of measurements, and the placement of
    // each script under the prefix and the script's path.
    static inline const QString measureUnitKey = QStringLiteral("measureUnit");
    static inline const QString placementPrefix = QStringLiteral("placement:");

    void setStageTool(const std::optional<StageTool> &tool);
    void setPaintPreparing(bool preparing);
    QString placementKey() const;
    std::optional<MeshColours> paintableColours(quint16 *slot);
    QCoro::Task<> paintTask(
        TaskSlot::Ticket ticket, std::shared_ptr<const StlMesh> mesh, QUuid run);
    // The shown build's regions, made when missing; none without a build or for a mesh that
    // cannot be read into solids, or when the build changed while they were made.
    QCoro::Task<std::shared_ptr<const PaintRegions>> currentPaintRegions();
    // Colours with no script colour and no paint for a mesh of `triangles`; none for a count the
    // colour model refuses.
    static std::optional<MeshColours> blankColours(qint64 triangles);
    // The regions of a mesh, made off the main thread; none for a mesh that has no solids.
    static QCoro::Task<std::shared_ptr<const PaintRegions>> regionsOf(
        std::shared_ptr<const StlMesh> mesh);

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
    std::optional<CopiedPaint> m_copiedPaint;
};
