/*
 * Turns states, theme changes and input into requests to the render thread, and paints the newest
 * picture that comes back. setState() rebuilds the scene if needed and passes placement and tool
 * to m_stage; the camera and the stage's bounds then give the one projection used for drawing,
 * dragging and picking. refresh() leads to requestFrame(), which adds the scene or the marks only
 * when their dirty flag is set. Clicks are resolved against a triangle tree that buildTree()
 * delivers later, so an early click waits for it.
 */
#include "App/Stage/PreviewView.h"

#include "App/Theme/Theme.h"

#include "WexaCore/Stage/MeshScene.h"
#include "WexaCore/Stage/StagePick.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

RGB rgb(const QColor &colour)
{
    return {quint8(colour.red()), quint8(colour.green()), quint8(colour.blue())};
}

StagePalette stagePalette()
{
    StagePalette palette;
    palette.borderStrong = rgb(Theme::Colors::borderStrong);
    palette.borderSubtle = rgb(Theme::Colors::borderSubtle);
    palette.danger = rgb(Theme::Colors::danger);
    palette.accent = rgb(Theme::accent());
    return palette;
}

} // namespace

PreviewView::PreviewView(QWidget *parent)
    : QWidget(parent)
{
    // Every paint covers the whole view with the picture or the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    // The view shows the render thread's pictures with a painter, so the window stays a plain
    // raster window: a GL widget would make Qt compose the whole window through OpenGL. The
    // thread is made with the view, so the driver loads while the window is made, not once it
    // is on screen.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    m_renderThread = std::make_unique<StageRenderThread>(format, this);
    // A queued connection runs update() on the view's own thread, where widgets have to be
    // handled, whichever thread emits the signal.
    connect(m_renderThread.get(), &StageRenderThread::pictureReady, this,
        qOverload<>(&PreviewView::update), Qt::QueuedConnection);
    connect(&m_camera, &TurntableCamera::changed, this, [this] { refresh(); });
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] { settle(); });
}

PreviewView::~PreviewView() = default;

void PreviewView::setState(const PreviewState &next)
{
    // Has to run before the rebuild and before m_state is replaced, as it records the mesh and
    // revision shown under the old framing.
    if (next.framing != m_framing) {
        m_framing = next.framing;
        m_frameFirstMesh = true;
        m_meshBefore = m_state.mesh;
        m_revisionBefore = m_revision;
    }
    if (needsRebuild(next)) {
        // A rebuild takes in the framing revision itself, so this branch serves a request for the
        // default view that comes without any reason to rebuild.
        rebuild(next);
    } else if (next.framingRevision != m_framingRevision) {
        m_framingRevision = next.framingRevision;
        showView(QStringLiteral("iso"));
    }
    m_stage.setPlacement(next.placement);
    m_stage.setTool(next.tool);
    const bool picksChanged = next.picks != m_state.picks || next.accent != m_state.accent;
    m_state = next;
    if (picksChanged)
        showMarks();
    refresh();
}

// The mesh pointer is not compared: another mesh counts only through the key or the revision, so
// whoever fills the state has to raise the revision with it. The last test keeps an empty stage
// rebuilding with each state until a scene exists.
bool PreviewView::needsRebuild(const PreviewState &next) const
{
    return !m_built || next.key != m_key || next.revision != m_revision
        || next.colourRevision != m_colourRevision || next.bed != m_bed || next.over != m_over
        || !m_stage.scene();
}

void PreviewView::rebuild(const PreviewState &next)
{
    m_key = next.key;
    m_revision = next.revision;
    m_colourRevision = next.colourRevision;
    m_bed = next.bed;
    m_over = next.over;
    m_built = true;

    // The user's orbit, zoom and pan survive a rebuild of the same framing; a framing asked for
    // again, a first scene and the first mesh of another framing are framed anew.
    bool frame = !m_stage.scene() || m_framingRevision != next.framingRevision;
    // If the old mesh was shown at revision 7, a state with the new framing but the same mesh and
    // 7 keeps the camera, and the one that brings 8 is framed. The weak pointer does not keep the
    // old mesh alive; once that is freed, lock() gives null, which differs from any mesh.
    if (m_frameFirstMesh && next.mesh
        && (next.mesh != m_meshBefore.lock() || next.revision != m_revisionBefore)) {
        frame = true;
        m_frameFirstMesh = false;
        m_meshBefore.reset();
    }
    std::optional<StageScene> scene;
    m_scenePalette = stagePalette();
    if (next.mesh) {
        scene = MeshScene::make(
            next.mesh, next.colours, next.bed, next.over, QStringLiteral("iso"), m_scenePalette);
    }
    m_framingRevision = next.framingRevision;

    m_gridSpacings.clear();
    if (scene && scene->plate) {
        for (const StageScene::Grid &grid : scene->plate->grids)
            m_gridSpacings.push_back(grid.spacing);
        // chooseGrid() searches this list with lower_bound and takes its last entry as the
        // coarsest, so it has to be ascending.
        std::stable_sort(m_gridSpacings.begin(), m_gridSpacings.end());
    }
    m_shownSpacing = 0;
    // The copy has to be made before the move below gives the scene to m_stage. The renderer
    // shares this const copy.
    m_uploadScene = scene ? std::make_shared<const StageScene>(*scene) : nullptr;
    m_stage.setScene(std::move(scene));
    m_sceneDirty = true;
    // showView() frames the mesh of the scene in m_stage, so it can only run after setScene().
    if (frame)
        showView(QStringLiteral("iso"));

    // New colours or another bed keep the mesh, and with it its tree, built or on the way.
    if (next.mesh != m_treeMesh) {
        m_treeMesh = next.mesh;
        m_tree.reset();
        // A click waiting for the old mesh's tree would otherwise be picked on the new part.
        m_pendingClick.reset();
        if (next.mesh)
            buildTree(m_treeSlot.begin(), next.mesh);
        else
            m_treeSlot.cancel();
    }
    // The new scene has no marks yet.
    m_state.picks = next.picks;
    m_state.accent = next.accent;
    showMarks();
}

void PreviewView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        followTheme();
}

// A palette event that leaves the scene's colours equal costs only a new picture. Otherwise the
// last state is built again, and as its mesh and framing are unchanged, the camera and the tree
// stay.
void PreviewView::followTheme()
{
    // The scene bakes the theme's colours into the part and the bed; the background is read
    // with each picture. Both show at once rather than with the next move of the camera.
    if (m_built && stagePalette() != m_scenePalette)
        rebuild(m_state);
    refresh();
}

void PreviewView::showMarks()
{
    // Without a mesh, picks or a scene the marks stay empty, and the flag is raised all the same
    // so that the next request carries their removal.
    m_marks.reset();
    if (m_state.mesh && !m_state.picks.isEmpty() && m_stage.scene()) {
        const QColor accent = m_state.accent.isValid() ? m_state.accent : Theme::accent();
        m_marks = MeasureMark::of(m_state.picks, *m_state.mesh, rgb(accent));
    }
    m_marksDirty = true;
}

// The ticket and the mesh are taken by value because the coroutine outlives the call that starts
// it; references could dangle after co_await.
QCoro::Task<> PreviewView::buildTree(TaskSlot::Ticket ticket, std::shared_ptr<const StlMesh> mesh)
{
    auto building = TriangleTree::buildOffThread(mesh);
    std::shared_ptr<const TriangleTree> tree = co_await std::move(building);
    // A cancelled ticket means a newer build, or the view is gone: touch nothing of it.
    if (ticket.isCancelled())
        co_return;
    m_treeSlot.finish(ticket);
    m_tree = std::move(tree);
    // The waiting click is taken out before it is handled, and it is picked with the camera and
    // tool of this moment, not those of the press.
    if (const std::optional<QPointF> pending = std::exchange(m_pendingClick, std::nullopt))
        click(*pending);
}

void PreviewView::setControl(ViewControl *control)
{
    m_control = control;
    if (control)
        control->setPerform(this, [this](const ViewControl::Action &action) { perform(action); });
}

void PreviewView::perform(const ViewControl::Action &action)
{
    if (const auto *orbit = std::get_if<ViewControl::Orbit>(&action)) {
        // The cube's drag orbits step by step and says nothing of its end.
        m_settle.start();
        m_camera.orbit(orbit->x, orbit->y);
        return;
    }
    showView(std::get<ViewControl::Face>(action).view);
}

void PreviewView::showView(const QString &view)
{
    const std::optional<StageScene> &scene = m_stage.scene();
    if (!scene || !scene->mesh)
        return;
    // A view of 800 by 400 gives 2; the cast avoids an integer division, and a view without height
    // uses 1 instead of dividing by zero.
    const double aspect = height() > 0 ? double(width()) / height() : 1;
    m_camera.setCamera(MeshScene::camera(*scene->mesh, view, aspect));
}

ViewProjection PreviewView::viewProjection() const
{
    return ViewProjection(m_camera.camera(), QSizeF(size()), m_stage.bounds());
}

std::optional<double> PreviewView::shownGridSpacing() const
{
    if (m_gridSpacings.empty() || m_shownSpacing <= 0)
        return std::nullopt;
    return m_shownSpacing;
}

// First finds the spacing that suits the zoom, then the plate's nearest grid that is no finer. At
// 0.5 units per point a cell needs 12 units to span 24 points; if the first listed spacing that
// wide is 20 and the plate has 10 and 50, 50 is shown.
void PreviewView::chooseGrid()
{
    if (m_gridSpacings.empty() || height() <= 1)
        return;
    const double units = viewProjection().unitsPerPoint();
    std::optional<double> target;
    for (const double spacing : MeshScene::gridSpacings) {
        if (spacing / units >= gridCellPoints) {
            target = spacing;
            break;
        }
    }
    // The coarsest grid stands when no listed spacing is wide enough or the target exceeds all the
    // plate has.
    double chosen = m_gridSpacings.back();
    if (target) {
        const auto fits = std::lower_bound(m_gridSpacings.begin(), m_gridSpacings.end(), *target);
        if (fits != m_gridSpacings.end())
            chosen = *fits;
    }
    m_shownSpacing = chosen;
}

void PreviewView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    requestFrame();
}

void PreviewView::refresh()
{
    requestFrame();
    update();
}

bool PreviewView::moving() const
{
    return m_gesture != Gesture::none || m_camera.coasting() || m_settle.isActive();
}

void PreviewView::settle()
{
    // With a button held still the timer runs out, but the gesture keeps moving() true and the
    // full picture waits for the release. Once it is asked for, m_movingAsked is false, so a later
    // call asks for nothing.
    if (m_movingAsked && !moving())
        refresh();
}

void PreviewView::requestFrame()
{
    chooseGrid();
    // Read before the timer restarts: the other way round, the running timer would make each frame
    // count as moving and the full picture would ask for quick ones without end.
    m_movingAsked = moving();
    if (m_movingAsked)
        m_settle.start();
    const std::optional<StageScene> &scene = m_stage.scene();
    StageRenderThread::Request request;
    if (scene) {
        request.frame.view = viewProjection();
        request.frame.meshToScene = scene->meshToScene();
    }
    request.frame.gizmo = m_stage.gizmo();
    request.frame.gridSpacing = shownGridSpacing();
    request.frame.background = Theme::Colors::bg;
    // The picture is made in device pixels: 800 by 600 points at a ratio of 2 asks for 1600 by
    // 1200.
    request.frame.pixels = size() * devicePixelRatio();
    request.frame.moving = m_movingAsked;
    // The flag drops once the request holds the scene, so camera moves do not upload it again. An
    // empty scene is passed on too, as a null pointer.
    if (m_sceneDirty) {
        request.uploadScene = true;
        request.scene = m_uploadScene;
        if (m_uploadScene && m_uploadScene->mesh)
            ++m_meshUploads;
        m_sceneDirty = false;
    }
    if (m_marksDirty) {
        request.uploadMarks = true;
        request.marks = m_marks;
        m_marksDirty = false;
    }
    m_renderThread->submit(std::move(request));
}

void PreviewView::paintEvent(QPaintEvent *)
{
    if (std::optional<StageRenderThread::Picture> picture = m_renderThread->takeNewest())
        m_picture = std::move(picture->image);
    QPainter painter(this);
    if (m_picture.isNull()) {
        painter.fillRect(rect(), Theme::Colors::bg);
        return;
    }
    // Until the picture of a new size arrives, the last one is stretched over the view.
    const QSize pixels = size() * devicePixelRatio();
    // With the ratio set, one pixel of the picture falls on one pixel of the screen and no
    // smoothing is needed.
    if (m_picture.size() == pixels) {
        m_picture.setDevicePixelRatio(devicePixelRatio());
        painter.drawImage(QPoint(0, 0), m_picture);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_picture);
    }
}

void PreviewView::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    m_lastPoint = point;
    if (event->button() == Qt::LeftButton) {
        // The gizmo is offered the press first. Only a press it does not take starts an orbit and
        // sets m_down, which a click needs.
        if (m_stage.scene() && m_stage.beginDrag(point, viewProjection())) {
            m_camera.stop();
            m_gesture = Gesture::gizmo;
        } else {
            m_down = point;
            m_camera.press();
            m_gesture = Gesture::orbit;
        }
    } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        m_camera.stop();
        m_gesture = Gesture::pan;
    }
    event->accept();
}

void PreviewView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    const QPointF travel = point - m_lastPoint;
    m_lastPoint = point;
    switch (m_gesture) {
    case Gesture::gizmo:
        if (const std::optional<Placement> moved = m_stage.moveDrag(point, viewProjection())) {
            refresh();
            Q_EMIT placementMoved(*moved);
        }
        break;
    case Gesture::orbit:
        m_camera.drag(travel);
        break;
    case Gesture::pan:
        m_camera.pan(travel, height());
        break;
    case Gesture::none:
        break;
    }
    event->accept();
}

void PreviewView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    // The gesture's state is cleared before any signal goes out, so a slot that calls back into
    // the view finds no drag under way.
    const Gesture gesture = std::exchange(m_gesture, Gesture::none);
    const std::optional<QPointF> down = std::exchange(m_down, std::nullopt);
    const bool doubleClick = std::exchange(m_doubleClick, false);
    if (gesture == Gesture::gizmo) {
        if (const std::optional<Placement> start = m_stage.endDrag())
            Q_EMIT placementEnded(*start);
    } else if (gesture == Gesture::orbit) {
        m_camera.release();
        // Only the end points count: 2 across and 2 down is 2.83 and a click, 3 across and 1 down
        // is 3.16 and not. A drag that returns to its start is a click as well.
        if (down && std::hypot(point.x() - down->x(), point.y() - down->y()) <= clickDistance
            && !doubleClick)
            click(point);
    }
    // Letting go ends the move at once, unless the inertia carries it on.
    m_settle.stop();
    settle();
    event->accept();
}

void PreviewView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends this in place of the second press; its release must not pick.
    mousePressEvent(event);
    m_doubleClick = true;
}

void PreviewView::wheelEvent(QWheelEvent *event)
{
    // Started before the camera changes, so that a frame asked for by that change already counts
    // as moving.
    m_settle.start();
    // Qt reports wheel turns in eighths of a degree, so a usual notch of 15 degrees is 120 and one
    // step; a finer turn of 30 gives 0.25.
    m_camera.dolly(event->angleDelta().y() / 120.0);
    event->accept();
}

void PreviewView::click(QPointF point)
{
    const std::optional<StageScene> &scene = m_stage.scene();
    if (!scene || !scene->mesh)
        return;
    const std::optional<StageTool> tool = m_state.tool;
    // An empty tool differs from both values, so a click without a tool ends here too.
    if (tool != StageTool::measure && tool != StageTool::paint)
        return;
    if (!m_tree) {
        // There is room for one waiting click, so a later one replaces it. buildTree() calls
        // click() again when the tree is there.
        m_pendingClick = point;
        return;
    }
    const ViewProjection view = viewProjection();
    if (tool == StageTool::measure) {
        if (const std::optional<MeasurePoint> pick
            = StagePick::measure(*scene, *m_tree, view, point))
            Q_EMIT picked(*pick);
    } else if (const std::optional<qint64> triangle
        = StagePick::paint(*scene, *m_tree, view, point)) {
        Q_EMIT painted(*triangle);
    }
}
