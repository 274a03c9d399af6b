// The live stage view under a real X server with Mesa's software OpenGL: what it draws, how the
// camera follows named views, drags and the wheel, when it rebuilds and keeps the camera, which
// grid it shows, and what counts as a click.

#include "WidgetTest.h"

#include "../Meshes/BoxMesh.h"
#include "StagePicture.h"
#include "StageViewInput.h"

#include "App/Stage/PreviewView.h"
#include "App/Stage/ViewCube.h"

#include "WexaCore/Stage/MeshScene.h"

#include <QSignalSpy>

#include <cmath>

using namespace StageViewInput;

namespace {

constexpr RGB red {220, 30, 30};

std::shared_ptr<const StlMesh> cube(float side = 20)
{
    return std::make_shared<const StlMesh>(BoxMesh::box({0, 0, 0}, {side, side, side}));
}

PreviewState shown(std::shared_ptr<const StlMesh> mesh)
{
    PreviewState state;
    state.mesh = std::move(mesh);
    state.key = QUuid::createUuid();
    state.revision = 1;
    state.framing = QStringLiteral("/tmp/part.scad");
    state.bed = QList<double> {220, 220, 250};
    return state;
}

MeshColours allRed(const StlMesh &mesh)
{
    return MeshColours(
        mesh.triangleCount(), {red}, std::vector<quint16>(size_t(mesh.triangleCount()), 0));
}

bool near(Vec3 a, Vec3 b, double tolerance = 1e-6)
{
    return (a - b).length() <= tolerance * std::max(1.0, b.length());
}

QString text(Vec3 v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x).arg(v.y).arg(v.z);
}

} // namespace

class PreviewViewTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PreviewView> m_view;

    PreviewView &view() { return *m_view; }
    QPointF centre() { return QPointF(m_view->width() / 2.0, m_view->height() / 2.0); }

private Q_SLOTS:
    void init()
    {
        m_view = std::make_unique<PreviewView>();
        m_view->resize(480, 360);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup() { m_view.reset(); }

    void drawsThePartOnTheBackground()
    {
        PreviewState state = shown(cube());
        state.colours = allRed(*state.mesh);
        view().setState(state);
        QVERIFY(StagePicture::waitFor(view()));
        const QImage frame = view().grab().toImage();
        QVERIFY(!frame.isNull());
        const QColor middle = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        QVERIFY2(middle.red() > 2 * middle.green() && middle.red() > 2 * middle.blue()
                && middle.red() > 60,
            qPrintable(middle.name()));
        const QColor background = Theme::Colors::bg;
        for (const QPoint corner : {QPoint(1, 1), QPoint(frame.width() - 2, 1),
                 QPoint(1, frame.height() - 2), QPoint(frame.width() - 2, frame.height() - 2)}) {
            QCOMPARE(frame.pixelColor(corner).name(), background.name());
        }
        QVERIFY(WidgetTest::screenshot(view(), QStringLiteral("stage-part")));
    }

    void rotateRingsStayOnTheStage_data()
    {
        QTest::addColumn<Vec3>("size");
        QTest::newRow("a box 20 × 10 × 5 mm") << Vec3 {20, 10, 5};
        QTest::newRow("a tray 120 × 80 × 20 mm") << Vec3 {120, 80, 20};
        QTest::newRow("a cube of 20 mm") << Vec3 {20, 20, 20};
    }
    // With the rotate tool, every ring of the part framed as it opens lies on the stage.
    void rotateRingsStayOnTheStage()
    {
        QFETCH(Vec3, size);
        PreviewState state = shown(std::make_shared<const StlMesh>(
            BoxMesh::box({0, 0, 0}, {float(size.x), float(size.y), float(size.z)})));
        state.tool = StageTool::rotate;
        view().setState(state);
        QVERIFY(StagePicture::waitFor(view()));
        const std::optional<Gizmo> &gizmo = view().stage().gizmo();
        QVERIFY(gizmo && gizmo->rotateShown);
        const ViewProjection projection = view().viewProjection();
        const QRectF stage(QPointF(0, 0), projection.size());
        int rings = 0;
        for (const Gizmo::Handle &handle : gizmo->handles) {
            if (!gizmo->isShown(handle))
                continue;
            QCOMPARE(handle.group(), Gizmo::Group::rotate);
            ++rings;
            const Mat4 toScene = StageScene::world() * gizmo->handleToModel(handle);
            const std::vector<float> &points = handle.shape->positions();
            QRectF reach;
            for (size_t i = 0; i + 2 < points.size(); i += 3) {
                const std::optional<Vec3> seen
                    = projection.project(toScene.map({points[i], points[i + 1], points[i + 2]}));
                QVERIFY(seen);
                reach = reach.united(QRectF(QPointF(seen->x, seen->y), QSizeF(0.01, 0.01)));
            }
            QVERIFY2(stage.contains(reach),
                qPrintable(handle.name()
                    + QStringLiteral(" spans %1, %2 to %3, %4 on a stage of %5 × %6")
                          .arg(reach.left())
                          .arg(reach.top())
                          .arg(reach.right())
                          .arg(reach.bottom())
                          .arg(stage.width())
                          .arg(stage.height())));
        }
        QCOMPARE(rings, 3);
        QVERIFY(WidgetTest::screenshot(
            view(), QStringLiteral("stage-rings-%1x%2x%3").arg(size.x).arg(size.y).arg(size.z)));
    }

    void emptyStageShowsOnlyTheBackground()
    {
        view().setState(PreviewState {});
        QVERIFY(StagePicture::waitFor(view()));
        const QImage frame = view().grab().toImage();
        const QColor background = Theme::Colors::bg;
        QCOMPARE(frame.pixelColor(frame.width() / 2, frame.height() / 2).name(), background.name());
        QVERIFY(!view().stage().scene());
    }

    void namedViews_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Vec3>("direction");
        QTest::addColumn<Vec3>("up");
        QTest::newRow("top") << "top" << Vec3 {0, 1, 0} << Vec3 {0, 0, -1};
        QTest::newRow("bottom") << "bottom" << Vec3 {0, -1, 0} << Vec3 {0, 0, 1};
        QTest::newRow("front") << "front" << Vec3 {0, 0, 1} << Vec3 {0, 1, 0};
        QTest::newRow("back") << "back" << Vec3 {0, 0, -1} << Vec3 {0, 1, 0};
        QTest::newRow("right") << "right" << Vec3 {1, 0, 0} << Vec3 {0, 1, 0};
        QTest::newRow("side") << "side" << Vec3 {1, 0, 0} << Vec3 {0, 1, 0};
        QTest::newRow("left") << "left" << Vec3 {-1, 0, 0} << Vec3 {0, 1, 0};
        QTest::newRow("iso") << "iso" << Vec3 {1.2, 1, 1.6} / std::sqrt(5.0) << Vec3 {0, 1, 0};
    }

    void namedViews()
    {
        QFETCH(QString, name);
        QFETCH(Vec3, direction);
        QFETCH(Vec3, up);
        ViewControl control;
        view().setControl(&control);
        view().setState(shown(cube()));
        // The user's zoom and turn are discarded.
        wheel(view(), centre(), 3);
        drag(view(), centre(), centre() + QPointF(60, 25));
        control.perform(ViewControl::Face {name});
        const Camera camera = view().camera();
        const Camera expected = MeshScene::camera(*view().state().mesh, name);
        QVERIFY2(near(camera.forward(), -direction), qPrintable(text(camera.forward())));
        QVERIFY2(near(camera.position, expected.position), qPrintable(text(camera.position)));
        QVERIFY(near(camera.target, expected.target));
        // The picture's up is the named view's, square to the line of sight.
        const Vec3 f = camera.forward();
        const Vec3 pictureUp = (up - f * up.dot(f)).normalized();
        QVERIFY2(near(camera.view().mapVector(pictureUp), {0, 1, 0}), qPrintable(text(camera.up)));
    }

    void cubeFacesTurnTheCamera_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<Vec3>("direction");
        QTest::newRow("top") << QPointF(28, 18.5) << Vec3 {0, 1, 0};
        QTest::newRow("front") << QPointF(20, 33) << Vec3 {0, 0, 1};
        QTest::newRow("right") << QPointF(36, 33) << Vec3 {1, 0, 0};
    }

    void cubeFacesTurnTheCamera()
    {
        QFETCH(QPointF, at);
        QFETCH(Vec3, direction);
        ViewControl control;
        view().setControl(&control);
        ViewCube viewCube(&control, &view());
        viewCube.move(view().width() - ViewCube::side - 8, 8);
        viewCube.show();
        view().setState(shown(cube()));
        click(viewCube, at);
        QVERIFY2(near(view().camera().forward(), -direction),
            qPrintable(text(view().camera().forward())));
        QVERIFY(StagePicture::waitFor(view()));
        QVERIFY(WidgetTest::screenshot(
            view(), QStringLiteral("stage-cube-") + QTest::currentDataTag()));
    }

    void actionsWithoutAMeshDoNothing()
    {
        ViewControl control;
        view().setControl(&control);
        view().setState(PreviewState {});
        const Camera before = view().camera();
        control.perform(ViewControl::Face {QStringLiteral("top")});
        QCOMPARE(view().camera(), before);
    }

    void orbitActionTurnsAboutTheUpAxis()
    {
        ViewControl control;
        view().setControl(&control);
        view().setState(shown(cube()));
        control.perform(ViewControl::Face {QStringLiteral("front")});
        control.perform(ViewControl::Orbit {-180, 0});
        // Half a degree a point: 90 degrees round to the right side.
        QVERIFY2(near(view().camera().forward(), {-1, 0, 0}),
            qPrintable(text(view().camera().forward())));
        control.perform(ViewControl::Orbit {0, 500});
        // Never past straight above.
        QVERIFY2(near(view().camera().forward(), {0, -1, 0}),
            qPrintable(text(view().camera().forward())));
    }

    void dragOrbitsAndWheelZooms()
    {
        view().setState(shown(cube()));
        const Camera start = view().camera();
        QSignalSpy picks(&view(), &PreviewView::picked);
        drag(view(), centre(), centre() + QPointF(40, 0));
        const Camera turned = view().camera();
        // 40 points to the right turn the camera 20 degrees about the scene's up axis, at the
        // same distance and height.
        QVERIFY(std::abs(turned.distance() - start.distance()) < 1e-6);
        QVERIFY(std::abs(turned.position.y - start.position.y) < 1e-6);
        const Vec3 a = (start.position - start.target), b = (turned.position - turned.target);
        const double angle = std::atan2(a.x * b.z - a.z * b.x, a.x * b.x + a.z * b.z) * 180 / M_PI;
        QVERIFY2(std::abs(angle - 20) < 1e-6, qPrintable(QString::number(angle)));
        QCOMPARE(picks.count(), 0);

        const double before = view().camera().distance();
        wheel(view(), centre(), 2);
        QVERIFY(std::abs(view().camera().distance() - before * 0.85 * 0.85) < 1e-6);
        wheel(view(), centre(), -2);
        QVERIFY(std::abs(view().camera().distance() - before) < 1e-6);
    }

    void rightDragPans()
    {
        view().setState(shown(cube()));
        const Camera start = view().camera();
        drag(view(), centre(), centre() + QPointF(50, 0), 5, Qt::RightButton);
        const Camera panned = view().camera();
        QVERIFY(std::abs(panned.distance() - start.distance()) < 1e-6);
        QVERIFY(near(panned.forward(), start.forward()));
        // The target moved to the left in the picture, so the scene follows the pointer right.
        const Vec3 right = start.up.cross(start.position - start.target).normalized();
        QVERIFY((panned.target - start.target).dot(right) < -1);
    }

    // While the view moves it shows quick frames, of less detail than the full picture of the
    // same camera; once it stops, that full picture, the same as a still view draws.
    void movingViewShowsQuickFramesThenTheFullPicture_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("painted");
        QTest::newRow("orbit drag") << "orbit" << false;
        QTest::newRow("pan drag") << "pan" << false;
        QTest::newRow("wheel turn") << "wheel" << false;
        QTest::newRow("view cube's orbit") << "cube" << false;
        // The colour groups draw from their own corner lists.
        QTest::newRow("orbit drag, painted part") << "orbit" << true;
    }

    void movingViewShowsQuickFramesThenTheFullPicture()
    {
        QFETCH(QString, gesture);
        QFETCH(bool, painted);
        ViewControl control;
        view().setControl(&control);
        PreviewState state = shown(cube());
        if (painted) {
            // The top red, the rest without a colour.
            std::vector<quint16> slots(12, MeshColours::none);
            slots[2] = slots[3] = 0;
            state.colours = MeshColours(12, {red}, slots);
        }
        view().setState(state);
        QVERIFY(StagePicture::waitFor(view()));
        const Qt::MouseButton button = gesture == "pan" ? Qt::RightButton : Qt::LeftButton;
        if (gesture == "orbit" || gesture == "pan") {
            press(view(), centre(), button);
            move(view(), centre() + QPointF(30, 10), button);
        } else if (gesture == "wheel") {
            wheel(view(), centre(), 1);
        } else {
            control.perform(ViewControl::Orbit {30, 10});
        }
        QVERIFY(StagePicture::waitFor(view()));
        const QImage quick = view().grab().toImage();
        const Camera camera = view().camera();
        if (gesture == "orbit" || gesture == "pan") {
            // Let go at rest, so the turntable throws nothing.
            QTest::qWait(int(TurntableCamera::throwWindowMs) + 20);
            release(view(), centre() + QPointF(30, 10), button);
        }
        QTRY_VERIFY(StagePicture::waitFor(view()) && view().grab().toImage() != quick);
        const QImage full = view().grab().toImage();
        QCOMPARE(view().camera(), camera);
        // The same part in the same light and colours in the middle of its top, front and right
        // faces (scene coordinates: the 20 mm cube stands centred on the Y axis).
        for (const Vec3 face : {Vec3 {0, 20, 0}, Vec3 {0, 10, 10}, Vec3 {10, 10, 0}}) {
            const std::optional<Vec3> seen = view().viewProjection().project(face);
            QVERIFY(seen);
            const QPoint at = QPointF(seen->x, seen->y).toPoint() * view().devicePixelRatio();
            const QColor a = quick.pixelColor(at);
            const QColor b = full.pixelColor(at);
            QVERIFY2(std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
                    && std::abs(a.blue() - b.blue()) <= 2,
                qPrintable(a.name() + " against " + b.name()));
        }
        view().setState(view().state());
        QVERIFY(StagePicture::waitFor(view()));
        QVERIFY(view().grab().toImage() == full);
    }

    void inertiaKeepsTurningAfterAQuickRelease()
    {
        view().setState(shown(cube()));
        press(view(), centre());
        // A move a frame, as a drag on the screen comes; the release right after the last.
        for (int i = 1; i <= 5; ++i) {
            if (i > 1)
                QVERIFY(StagePicture::waitFor(view()));
            move(view(), centre() + QPointF(10 * i, 0));
        }
        release(view(), centre() + QPointF(50, 0));
        const Camera released = view().camera();
        QVERIFY(QTest::qWaitFor(
            [&] { return !near(view().camera().position, released.position); }, 5000));
        // It slows to a stop: a camera that no tick (one each 16 ms while it turns) moves for
        // 100 ms has stopped.
        const auto movesWithin = [this](int ms) {
            const Camera before = view().camera();
            return QTest::qWaitFor(
                [&] { return !near(view().camera().position, before.position); }, ms);
        };
        QVERIFY(QTest::qWaitFor([&] { return !movesWithin(100); }, 5000));
    }

    void rebuildsKeepOrResetTheCamera()
    {
        PreviewState state = shown(cube());
        view().setState(state);
        view().grab();
        QCOMPARE(view().meshUploads(), 1);
        drag(view(), centre(), centre() + QPointF(30, 10));
        const Camera moved = view().camera();

        // Placement, tool and picks alone rebuild nothing; frames upload nothing.
        state.tool = StageTool::move;
        state.placement.x = 5;
        view().setState(state);
        view().grab();
        view().grab();
        QCOMPARE(view().meshUploads(), 1);

        // Another bed, another build of the same script: rebuilt, the camera kept.
        state.bed = QList<double> {150, 150, 150};
        view().setState(state);
        view().grab();
        QCOMPARE(view().meshUploads(), 2);
        QCOMPARE(view().camera(), moved);
        state.key = QUuid::createUuid();
        state.revision = 2;
        view().setState(state);
        view().grab();
        QCOMPARE(view().meshUploads(), 3);
        QCOMPARE(view().camera(), moved);

        // A raised framing revision alone: no rebuild, the iso camera back.
        const Camera iso = MeshScene::camera(*state.mesh, QStringLiteral("iso"));
        state.framingRevision = 1;
        view().setState(state);
        view().grab();
        QCOMPARE(view().meshUploads(), 3);
        QVERIFY(near(view().camera().position, iso.position));

        // Another script: rebuilt with the iso camera.
        drag(view(), centre(), centre() + QPointF(30, 10));
        state.framing = QStringLiteral("/tmp/other.scad");
        state.revision = 3;
        view().setState(state);
        QVERIFY(near(view().camera().position, iso.position));

        // Another script whose first build is still being read: the stage keeps the mesh it
        // had, under the new build's key and a new framing request, until the script's own mesh
        // comes, which is framed even though the user has turned the camera meanwhile.
        state.framing = QStringLiteral("/tmp/tall.scad");
        state.key = QUuid::createUuid();
        state.framingRevision = 2;
        view().setState(state);
        drag(view(), centre(), centre() + QPointF(30, 10));
        state.mesh = std::make_shared<const StlMesh>(BoxMesh::box({0, 0, 0}, {4, 4, 90}));
        state.revision = 4;
        view().setState(state);
        const Camera tall = MeshScene::camera(*state.mesh, QStringLiteral("iso"));
        QVERIFY2(near(view().camera().position, tall.position),
            qPrintable(text(view().camera().position) + " " + text(tall.position)));
        // Its next build keeps the camera again.
        drag(view(), centre(), centre() + QPointF(30, 10));
        const Camera turned = view().camera();
        state.revision = 5;
        view().setState(state);
        QCOMPARE(view().camera(), turned);
    }

    void aMeshTakenAwayAndBack()
    {
        PreviewState state = shown(cube());
        state.tool = StageTool::measure;
        view().setState(state);
        QCOMPARE(view().meshUploads(), 1);
        QSignalSpy picks(&view(), &PreviewView::picked);
        PreviewState empty = state;
        empty.mesh = nullptr;
        empty.revision = 2;
        view().setState(empty);
        QVERIFY(!view().stage().scene());
        QVERIFY(StagePicture::waitFor(view()));
        const QImage frame = view().grab().toImage();
        const QColor background = Theme::Colors::bg;
        QCOMPARE(frame.pixelColor(frame.width() / 2, frame.height() / 2).name(), background.name());
        // Without a part a click is dropped at once, not kept for a tree to come.
        click(view(), centre());
        QCOMPARE(picks.count(), 0);
        state.revision = 3;
        view().setState(state);
        QVERIFY(view().stage().scene());
        QCOMPARE(view().meshUploads(), 2);
        click(view(), centre());
        QVERIFY(picks.count() == 1 || picks.wait(5000));
        // The new part's tree is built and its click picked: nothing of the dropped click is
        // left to come.
        QCOMPARE(picks.count(), 1);
    }

    void gridFollowsTheZoom()
    {
        // A part of 1 mm, so the camera comes close enough to the scene's origin for the finest
        // grid.
        view().setState(shown(cube(1)));
        view().grab();
        const std::optional<double> atStart = view().shownGridSpacing();
        QVERIFY(atStart);
        for (int i = 0; i < 60; ++i)
            wheel(view(), centre(), -1);
        view().grab();
        // Zoomed far out the largest grid of a 220 mm bed shows.
        QCOMPARE(view().shownGridSpacing(), std::optional<double>(200));
        for (int i = 0; i < 100; ++i)
            wheel(view(), centre(), 1);
        view().grab();
        QCOMPARE(view().shownGridSpacing(), std::optional<double>(0.1));

        PreviewState small = shown(cube());
        small.bed = QList<double> {150, 150, 150};
        small.framing = QStringLiteral("/tmp/small-bed.scad");
        view().setState(small);
        for (int i = 0; i < 40; ++i)
            wheel(view(), centre(), -1);
        view().grab();
        QCOMPARE(view().shownGridSpacing(), std::optional<double>(100));
    }

    void clicksPickButDragsAndDoubleClicksDoNot()
    {
        PreviewState state = shown(cube());
        state.tool = StageTool::measure;
        view().setState(state);
        QSignalSpy picks(&view(), &PreviewView::picked);
        press(view(), centre());
        move(view(), centre() + QPointF(3, 0));
        release(view(), centre() + QPointF(3, 0));
        QVERIFY(picks.wait(5000));
        QCOMPARE(picks.count(), 1);
        const auto pick = picks.takeFirst().at(0).value<MeasurePoint>();
        // The pick is on the part's surface, in scene coordinates (the cube spans 0 to 20 up).
        QVERIFY(pick.position[1] >= -1e-3 && pick.position[1] <= 20 + 1e-3);

        // The tree is built now, so a click picks, or does not, before it returns.
        press(view(), centre());
        move(view(), centre() + QPointF(4, 0));
        release(view(), centre() + QPointF(4, 0));
        doubleClick(view(), centre());
        // Only the double click's first click picks.
        QCOMPARE(picks.count(), 1);

        // A click that misses the part picks nothing.
        click(view(), QPointF(3, 3));
        QCOMPARE(picks.count(), 1);
    }

    void paintClickNamesTheTriangle()
    {
        PreviewState state = shown(cube());
        state.tool = StageTool::paint;
        view().setState(state);
        ViewControl control;
        view().setControl(&control);
        control.perform(ViewControl::Face {QStringLiteral("top")});
        QSignalSpy paints(&view(), &PreviewView::painted);
        click(view(), centre());
        QVERIFY(paints.count() == 1 || paints.wait(5000));
        // Seen from the top, the middle of the view is on the cube's top face: triangle 2 or 3
        // of the box (its corners all at z = 20).
        const qint64 triangle = paints.at(0).at(0).toLongLong();
        const float *p = state.mesh->positions().data() + triangle * 9;
        QCOMPARE(p[2], 20.f);
        QCOMPARE(p[5], 20.f);
        QCOMPARE(p[8], 20.f);
    }
};

TOLVAN_WIDGET_TEST_MAIN(PreviewViewTest)

#include "tst_previewview.moc"
