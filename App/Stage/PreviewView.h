#pragma once

#include "App/Stage/PreviewState.h"
#include "App/Stage/StageRenderThread.h"
#include "App/Stage/TurntableCamera.h"
#include "App/Stage/ViewControl.h"

#include "WexaCore/Stage/GizmoControl.h"
#include "WexaCore/Stage/MeasureMark.h"
#include "WexaCore/Stage/StagePalette.h"
#include "WexaCore/Stage/TriangleTree.h"
#include "WexaCore/Stage/ViewProjection.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QImage>
#include <QPointer>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

// The live 3D view of the stage: the scene of the shown build on the printer's bed, drawn by the
// stage's own OpenGL renderer on a thread of its own (the view shows its finished pictures), with a
// turntable camera (orbit, wheel zoom, pan with the right or middle button, inertia), the bed grid
// whose spacing suits the zoom, the measure marks, and the move and turn gizmo of the active tool.
//
// The stage fills it with setState() on every change of what it reads from the window model; the
// view rebuilds (and uploads) its scene only when the build, its mesh or colours, the bed or the
// fit change, and keeps the user's camera across rebuilds while the framing stays the same. It
// never changes the window model: picks, paint clicks and gizmo drags come out as signals. A
// click is a press and release of the left button at most clickDistance points apart, and not
// the release of a double click; a press on a shown gizmo handle drags the handle and never
// moves the camera. While the view moves (a drag of the camera or a gizmo handle, the inertia
// after one, a wheel turn or the cube's orbit) the renderer draws quick frames of less detail;
// once it stops, the full picture. Main thread only.
class PreviewView : public QWidget
{
    Q_OBJECT

public:
    // The longest pointer travel, in points, of a press and release that counts as a click.
    static constexpr double clickDistance = 3;
    // The bed grid shown is the finest whose cells are at least this many points across.
    static constexpr double gridCellPoints = 24;
    // The view counts as moving until this long after its last moving frame, in ms: a wheel
    // turn has no end of its own, and a drag's moves come closer together than this.
    static constexpr int settleMs = 100;

    explicit PreviewView(QWidget *parent = nullptr);
    ~PreviewView() override;

    void setState(const PreviewState &state);
    const PreviewState &state() const { return m_state; }
    // The view carries out the control's named views and orbit steps from now on.
    void setControl(ViewControl *control);
    // Shows a named view of the part at the default distance, or turns the camera.
    void perform(const ViewControl::Action &action);

    // What the view shows now: the camera, the mapping of the scene to the view's points, the
    // scene with the part placed (none without a mesh) and the gizmo.
    Camera camera() const { return m_camera.camera(); }
    ViewProjection viewProjection() const;
    const GizmoControl &stage() const { return m_stage; }
    // The spacing of the bed grid drawn; none without a grid.
    std::optional<double> shownGridSpacing() const;
    const std::optional<MeasureMark> &measureMark() const { return m_marks; }
    // How often the part was handed to the renderer for upload.
    int meshUploads() const { return m_meshUploads; }

Q_SIGNALS:
    // A measuring click on the part (measure tool).
    void picked(const MeasurePoint &point);
    // A paint click on a triangle of the mesh (paint tool).
    void painted(qint64 triangle);
    // Every step of a gizmo drag, with the placement it gives.
    void placementMoved(const Placement &placement);
    // The end of a gizmo drag, once, with the placement the drag started from.
    void placementEnded(const Placement &start);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Gesture { none, orbit, pan, gizmo };

    bool needsRebuild(const PreviewState &next) const;
    void rebuild(const PreviewState &next);
    // Another appearance or accent: the scene in its colours and a new picture.
    void followTheme();
    void showMarks();
    // The named view of the shown part, framed for the view's size as it is now.
    void showView(const QString &view);
    void chooseGrid();
    // Asks the render thread for a picture of the state now. Painting never waits for it: the
    // picture's arrival paints again, so a huge mesh never stalls the window.
    void requestFrame();
    // A new picture, and the next paint.
    void refresh();
    // Whether the view moves now, so its frames are drawn quickly.
    bool moving() const;
    // Once the view has stopped moving, the full picture in place of the last quick frame.
    void settle();
    void click(QPointF point);
    QCoro::Task<> buildTree(TaskSlot::Ticket ticket, std::shared_ptr<const StlMesh> mesh);

    PreviewState m_state;
    // What the scene was last built from; the revisions start at −1 so the first state builds.
    std::optional<QUuid> m_key;
    qint64 m_revision = -1;
    qint64 m_colourRevision = -1;
    qint64 m_framingRevision = -1;
    std::optional<QString> m_framing;
    // Another framing (a newly opened script) is framed on its first mesh: until then the stage
    // may still show the mesh it had before (same mesh, same revision), which it is not for.
    bool m_frameFirstMesh = true;
    std::weak_ptr<const StlMesh> m_meshBefore;
    qint64 m_revisionBefore = -1;
    std::optional<QList<double>> m_bed;
    bool m_over = false;
    bool m_built = false;
    // The theme's colours the scene was last built in.
    StagePalette m_scenePalette;

    // The scene on show with the part placed, its gizmo, the tool and the placement.
    GizmoControl m_stage;
    TurntableCamera m_camera;
    std::optional<MeasureMark> m_marks;
    // The plate's grid spacings, ascending, and the one shown (0: none decided yet).
    std::vector<double> m_gridSpacings;
    double m_shownSpacing = 0;

    // The triangle tree of the shown mesh, built off the main thread after each rebuild; a click
    // that comes before it is done is picked when it is.
    std::shared_ptr<const StlMesh> m_treeMesh;
    std::shared_ptr<const TriangleTree> m_tree;
    TaskSlot m_treeSlot;
    std::optional<QPointF> m_pendingClick;

    // The scene as the renderer uploads it; made at each rebuild.
    std::shared_ptr<const StageScene> m_uploadScene;
    // A child of the view, made and freed with it.
    std::unique_ptr<StageRenderThread> m_renderThread;
    // The render thread's newest picture, shown until the next one arrives.
    QImage m_picture;
    // Runs from each moving frame asked for until the view counts as stopped.
    QTimer m_settle;
    // The last frame asked for was a quick one.
    bool m_movingAsked = false;
    bool m_sceneDirty = true;
    bool m_marksDirty = true;
    int m_meshUploads = 0;

    QPointer<ViewControl> m_control;

    Gesture m_gesture = Gesture::none;
    std::optional<QPointF> m_down;
    QPointF m_lastPoint;
    bool m_doubleClick = false;
};
