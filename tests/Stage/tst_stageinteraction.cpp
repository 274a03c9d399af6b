// The stage view on a real build: a part that the real OpenSCAD builds, shown and driven by
// mouse events on the widget, with the view's picks, paint clicks and gizmo drags handed to the
// window model as the stage hands them.

#include "WidgetTest.h"

#include "../Studio/StudioFixture.h"
#include "StagePicture.h"
#include "StageViewInput.h"

#include "App/Stage/PreviewView.h"

#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Stage/GizmoControl.h"

#include <QSignalSpy>

#include <cmath>

using namespace StageViewInput;

namespace {

// A box of 20 × 10 × 5 mm with its corner at the origin.
const QString boxScript = QStringLiteral("cube([20, 10, 5]);\n");

// The view state of what the window model shows, as the stage fills it.
PreviewState stateOf(Studio &studio)
{
    const BuildsModel &builds = studio.builds();
    const StageTools &tools = studio.stageTools();
    PreviewState state;
    state.mesh = builds.mesh();
    if (builds.currentRun())
        state.key = builds.currentRun()->id;
    state.revision = builds.meshRevision();
    state.colours = builds.colours();
    state.colourRevision = builds.coloursRevision();
    state.framing = studio.scriptModel().script();
    state.bed = QList<double> {220, 220, 250};
    state.tool = tools.stageTool();
    state.picks = tools.picks();
    state.framingRevision = tools.framingRevision();
    state.placement = tools.placement();
    return state;
}

// Keeps the view on the window model's state and hands the view's reports back to it.
void bind(PreviewView &view, Studio &studio)
{
    const auto refresh = [&view, &studio] { view.setState(stateOf(studio)); };
    BuildsModel *builds = &studio.builds();
    StageTools *tools = &studio.stageTools();
    QObject::connect(builds, &BuildsModel::meshRevisionChanged, &view, refresh);
    QObject::connect(builds, &BuildsModel::coloursRevisionChanged, &view, refresh);
    QObject::connect(tools, &StageTools::stageToolChanged, &view, refresh);
    QObject::connect(tools, &StageTools::picksChanged, &view, refresh);
    QObject::connect(tools, &StageTools::placementChanged, &view, refresh);
    QObject::connect(tools, &StageTools::framingRevisionChanged, &view, refresh);
    QObject::connect(&view, &PreviewView::picked, tools, &StageTools::pick);
    QObject::connect(&view, &PreviewView::painted, &studio.stagePaint(), &StagePaint::paint);
    QObject::connect(&view, &PreviewView::placementMoved, tools, &StageTools::setPlacement);
    QObject::connect(
        &view, &PreviewView::placementEnded, tools, &StageTools::registerPlacementUndo);
    refresh();
}

// A point of the mesh's own frame where the view shows it.
QPointF onScreen(const PreviewView &view, Vec3 meshPoint)
{
    const Vec3 scene = view.stage().scene()->meshToScene().map(meshPoint);
    const std::optional<Vec3> at = view.viewProjection().project(scene);
    return at ? QPointF(at->x, at->y) : QPointF(-1, -1);
}

} // namespace

class StageInteractionTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StudioTest::Home> m_home;
    std::unique_ptr<Studio> m_studio;
    std::unique_ptr<PreviewView> m_view;

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<StudioTest::Home>();
        m_home->skipSamples();
        const QString script = m_home->project(QStringLiteral("Box"), boxScript);
        m_studio = m_home->start();
        QVERIFY(StudioTest::started(*m_studio));
        QVERIFY(StudioTest::openedAndBuilt(*m_studio, script));
        QVERIFY(m_studio->builds().mesh());
        m_view = std::make_unique<PreviewView>();
        m_view->resize(640, 480);
        bind(*m_view, *m_studio);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup()
    {
        m_view.reset();
        m_studio.reset();
        m_home.reset();
    }

    void measuresAnEdgeOfTheBox()
    {
        StageTools &tools = m_studio->stageTools();
        tools.toggle(StageTool::measure);
        QCOMPARE(m_view->state().tool, std::optional(StageTool::measure));
        QSignalSpy picks(m_view.get(), &PreviewView::picked);
        // The two top corners at the front, clicked a little off: each snaps to its corner.
        click(*m_view, onScreen(*m_view, {0, 0, 5}) + QPointF(2, 2));
        QVERIFY(picks.count() == 1 || picks.wait(5000));
        click(*m_view, onScreen(*m_view, {20, 0, 5}) + QPointF(-2, 2));
        QVERIFY(picks.count() == 2 || picks.wait(5000));
        QCOMPARE(tools.picks().size(), 2);
        QCOMPARE(tools.picks().at(0).kind, PickKind::point);
        QCOMPARE(tools.picks().at(1).kind, PickKind::point);
        const std::optional<MeasureResult> measured = tools.measurement();
        QVERIFY(measured);
        QVERIFY2(std::abs(measured->millimetres - 20) < 1e-4,
            qPrintable(QString::number(measured->millimetres)));
        // The marks: a sphere on each pick and the line between them.
        QVERIFY(m_view->measureMark());
        QCOMPARE(m_view->measureMark()->centres.size(), size_t(2));
        QVERIFY(m_view->measureMark()->line);
        QVERIFY(StagePicture::waitFor(*m_view));
        QVERIFY(WidgetTest::screenshot(*m_view, QStringLiteral("stage-measure")));
    }

    void paintsTheFaceUnderAClick()
    {
        StageTools &tools = m_studio->stageTools();
        StagePaint &paint = m_studio->stagePaint();
        paint.setPaintMode(PaintMode::surface);
        tools.toggle(StageTool::paint);
        QVERIFY(QTest::qWaitFor([&] { return !paint.paintPreparing(); }, 10000));
        const qint64 revision = m_studio->builds().coloursRevision();
        const QPointF top = onScreen(*m_view, {10, 5, 5});
        click(*m_view, top);
        QVERIFY(
            QTest::qWaitFor([&] { return m_studio->builds().coloursRevision() > revision; }, 5000));
        const std::optional<MeshColours> colours = m_studio->builds().colours();
        QVERIFY(colours && colours->hasPaint());
        // The top face's two triangles took the paint colour, nothing else did.
        const std::vector<float> &p = m_studio->builds().mesh()->positions();
        for (qint64 t = 0; t < colours->triangleCount(); ++t) {
            const bool onTop = p[size_t(t) * 9 + 2] == 5 && p[size_t(t) * 9 + 5] == 5
                && p[size_t(t) * 9 + 8] == 5;
            QCOMPARE(colours->colourAt(t) == std::optional(paint.paintColour()), onTop);
        }
        // Stored with the build, and drawn.
        const std::optional<MeshColours> stored
            = m_studio->store().colours(*m_studio->builds().currentRun(), colours->triangleCount());
        QCOMPARE(stored, colours);
        QVERIFY(StagePicture::waitFor(*m_view));
        const QImage frame = m_view->grab().toImage();
        const QColor drawn = frame.pixelColor(top.toPoint() * frame.devicePixelRatio());
        QVERIFY2(drawn.red() > 2 * drawn.green() && drawn.red() > 2 * drawn.blue(),
            qPrintable(drawn.name()));
        QVERIFY(WidgetTest::screenshot(*m_view, QStringLiteral("stage-painted")));
    }

    void draggingTheXArrowMovesThePart()
    {
        StageTools &tools = m_studio->stageTools();
        tools.toggle(StageTool::move);
        QVERIFY(m_view->stage().gizmo() && m_view->stage().gizmo()->moveShown);
        QVERIFY(StagePicture::waitFor(*m_view));
        QVERIFY(WidgetTest::screenshot(*m_view, QStringLiteral("stage-gizmo-move")));
        const Gizmo &gizmo = *m_view->stage().gizmo();
        const Vec3 pivot = m_view->stage().pivot();
        const ViewProjection view = m_view->viewProjection();
        const auto screen = [&](Vec3 model) {
            const Vec3 at = *view.project(GizmoControl::rootPoint(model));
            return QPointF(at.x, at.y);
        };
        // The arrow shows this many points per millimetre along its screen direction.
        const QPointF along = screen(pivot + Vec3 {1, 0, 0}) - screen(pivot);
        const double pointsPerMillimetre = std::hypot(along.x(), along.y());
        const QPointF direction = along / pointsPerMillimetre;
        const QPointF grab = screen(pivot + Vec3 {gizmo.length * 0.5, 0, 0});
        const Camera camera = m_view->camera();

        QSignalSpy steps(m_view.get(), &PreviewView::placementMoved);
        QSignalSpy ends(m_view.get(), &PreviewView::placementEnded);
        const Placement start = tools.placement();
        // 100 points along the arrow and 30 across it: only the travel along it counts.
        const QPointF across(-direction.y(), direction.x());
        drag(*m_view, grab, grab + direction * 100 + across * 30, 10);
        QCOMPARE(steps.count(), 10);
        QCOMPARE(ends.count(), 1);
        QCOMPARE(ends.at(0).at(0).value<Placement>(), start);
        const double expected = 100 / pointsPerMillimetre;
        QVERIFY2(std::abs(tools.placement().x - expected) < 1e-6 * expected,
            qPrintable(QString::number(tools.placement().x)));
        QCOMPARE(tools.placement().y, start.y);
        QCOMPARE(tools.placement().z, start.z);
        // The camera stood still, the part and the gizmo moved.
        QCOMPARE(m_view->camera(), camera);
        QVERIFY(std::abs(m_view->stage().scene()->part.at(0, 3) - expected) < 1e-6 * expected);
        QVERIFY(std::abs(m_view->stage().pivot().x - expected) < 1e-4);
        QVERIFY(StagePicture::waitFor(*m_view));
        QVERIFY(WidgetTest::screenshot(*m_view, QStringLiteral("stage-gizmo-moved")));
    }

    void draggingTheYawRingTurnsThePart()
    {
        StageTools &tools = m_studio->stageTools();
        tools.toggle(StageTool::rotate);
        QVERIFY(m_view->stage().gizmo() && m_view->stage().gizmo()->rotateShown);
        QVERIFY(StagePicture::waitFor(*m_view));
        QVERIFY(WidgetTest::screenshot(*m_view, QStringLiteral("stage-gizmo-rotate")));
        const double radius = m_view->stage().gizmo()->ringRadius;
        const Vec3 pivot = m_view->stage().pivot();
        const ViewProjection view = m_view->viewProjection();
        // Points of the yaw ring, by their angle about Z from +X, in degrees.
        const auto ring = [&](double degrees) {
            const double a = degrees * M_PI / 180;
            const Vec3 at = *view.project(GizmoControl::rootPoint(
                pivot + Vec3 {radius * std::cos(a), radius * std::sin(a), 0}));
            return QPointF(at.x, at.y);
        };
        const Placement start = tools.placement();
        const double z = m_view->stage().scene()->part.at(2, 3);
        QSignalSpy ends(m_view.get(), &PreviewView::placementEnded);
        // From the front right of the ring a quarter turn round to the back right, counter-
        // clockwise seen from above.
        press(*m_view, ring(-45));
        for (int step = 1; step <= 9; ++step)
            move(*m_view, ring(-45 + step * 10));
        release(*m_view, ring(45));
        QCOMPARE(ends.count(), 1);
        QVERIFY2(std::abs(tools.placement().yaw - (start.yaw + 90)) < 1e-3,
            qPrintable(QString::number(tools.placement().yaw)));
        QCOMPARE(tools.placement().pitch, start.pitch);
        QCOMPARE(tools.placement().roll, start.roll);
        // A turn about Z never lifts the part.
        QVERIFY(std::abs(m_view->stage().scene()->part.at(2, 3) - z) < 1e-9);
        QVERIFY(StagePicture::waitFor(*m_view));
        QVERIFY(WidgetTest::screenshot(*m_view, QStringLiteral("stage-gizmo-turned")));
    }

    void measureToolNeverGrabsAHandle()
    {
        StageTools &tools = m_studio->stageTools();
        tools.toggle(StageTool::move);
        const Gizmo &gizmo = *m_view->stage().gizmo();
        const ViewProjection view = m_view->viewProjection();
        const Vec3 tip = *view.project(
            GizmoControl::rootPoint(m_view->stage().pivot() + Vec3 {gizmo.length * 0.5, 0, 0}));
        tools.toggle(StageTool::measure);
        QSignalSpy steps(m_view.get(), &PreviewView::placementMoved);
        const Camera camera = m_view->camera();
        drag(*m_view, QPointF(tip.x, tip.y), QPointF(tip.x + 80, tip.y), 8);
        QCOMPARE(steps.count(), 0);
        // The press orbited instead.
        QVERIFY(!(m_view->camera() == camera));
    }
};

TOLVAN_WIDGET_TEST_MAIN(StageInteractionTest)

#include "tst_stageinteraction.moc"
