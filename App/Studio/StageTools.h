#pragma once

#include "WexaCore/Meshes/Measure.h"
#include "WexaCore/Meshes/MeasurePoint.h"
#include "WexaCore/Meshes/MeasureUnit.h"
#include "WexaCore/Meshes/Placement.h"
#include "WexaCore/Printing/FitResult.h"
#include "WexaCore/Stage/StageTool.h"

#include <QObject>
#include <QPointer>
#include <QUndoStack>

#include <optional>

class BuildsModel;
class ScriptModel;
class ServiceSettings;
class SettingsWriter;
class StagePaint;

// The state the 3D stage reads and drives: the tool, measuring picks and unit, the part's
// placement with its undo steps, its fit on the bed, and framing. Paint is StagePaint's, which
// the paint tool prepares when it is picked. Main thread only.
class StageTools : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<StageTool> stageTool READ stageTool NOTIFY stageToolChanged)
    Q_PROPERTY(QList<MeasurePoint> picks READ picks WRITE setPicks NOTIFY picksChanged)
    Q_PROPERTY(
        MeasureUnit measureUnit READ measureUnit WRITE setMeasureUnit NOTIFY measureUnitChanged)
    Q_PROPERTY(Placement placement READ placement WRITE setPlacement NOTIFY placementChanged)
    Q_PROPERTY(qint64 framingRevision READ framingRevision NOTIFY framingRevisionChanged)

public:
    StageTools(const BuildsModel &builds, StagePaint &paint, const ScriptModel &script,
        const ServiceSettings &services, SettingsWriter &settings, QObject *parent = nullptr);

    void readSettings();
    // The open script's stored placement, or none; the tool, the picks and the placement steps
    // are put down.
    void install();
    // Puts down the tool, the picks and the placement steps: the script they were for is left.
    void clear();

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

Q_SIGNALS:
    void stageToolChanged();
    void picksChanged();
    void measureUnitChanged();
    void placementChanged();
    void framingRevisionChanged();

private:
    // The stage's settings, each kept here only: the unit of measurements, and the placement of
    // each script under the prefix and the script's path.
    static inline const QString measureUnitKey = QStringLiteral("measureUnit");
    static inline const QString placementPrefix = QStringLiteral("placement:");

    void setStageTool(const std::optional<StageTool> &tool);
    QString placementKey() const;

    const BuildsModel &m_builds;
    StagePaint &m_paint;
    const ScriptModel &m_script;
    const ServiceSettings &m_services;
    SettingsWriter &m_settings;
    std::optional<StageTool> m_stageTool;
    QList<MeasurePoint> m_picks;
    MeasureUnit m_measureUnit = MeasureUnit::millimetres;
    Placement m_placement;
    QPointer<QUndoStack> m_undoStack;
    qint64 m_framingRevision = 0;
};
