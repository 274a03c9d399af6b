#pragma once

#include "App/Studio/PaintMode.h"

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/PaintRegions.h"
#include "WexaCore/Meshes/PaintSummary.h"
#include "WexaCore/Meshes/PaintTarget.h"
#include "WexaCore/Meshes/RGB.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class BuildsModel;
struct StudioTasks;

// Paint on the stage: the paint bucket's mode and colour, the regions a click fills made off the
// main thread, the strokes that colour the shown build, the paint moved between builds of one
// shape, and the paint the agent's tools ask for. Main thread only; the mesh it paints is the
// builds' shown mesh, and its colours are committed through the builds.
class StagePaint : public QObject
{
    Q_OBJECT
    Q_PROPERTY(PaintMode paintMode READ paintMode WRITE setPaintMode NOTIFY paintModeChanged)
    Q_PROPERTY(RGB paintColour READ paintColour WRITE setPaintColour NOTIFY paintColourChanged)
    Q_PROPERTY(bool paintPreparing READ paintPreparing NOTIFY paintPreparingChanged)
    Q_PROPERTY(bool hasCopiedPaint READ hasCopiedPaint NOTIFY copiedPaintChanged)

public:
    // The paint bucket's built-in colours, the first being the default paint colour.
    static const QList<RGB> &builtInPalette();

    StagePaint(BuildsModel &builds, StudioTasks &tasks, QObject *parent = nullptr);

    // The shown mesh was replaced: its paint regions are gone.
    void meshReplaced();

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
    void paintModeChanged();
    void paintColourChanged();
    void paintPreparingChanged();
    void paintRegionsChanged();
    void copiedPaintChanged();

private:
    void setPaintPreparing(bool preparing);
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

    BuildsModel &m_builds;
    StudioTasks &m_tasks;
    PaintMode m_paintMode = PaintMode::solid;
    RGB m_paintColour {217, 43, 43};
    std::shared_ptr<const PaintRegions> m_paintRegions;
    std::optional<QUuid> m_paintRegionsFor;
    bool m_paintPreparing = false;
    std::optional<CopiedPaint> m_copiedPaint;
};
