// The stage's tool bars, badge, switch and card act on the window model and show what it holds:
// a real part built by OpenSCAD, its paint regions made by the model, real widgets clicked.

#include "StageFixture.h"
#include "StagePicture.h"
#include "WidgetTest.h"

#include "App/Stage/BuildProgress.h"
#include "App/Stage/Empty.h"
#include "App/Stage/IncludeWarning.h"
#include "App/Stage/MeasureBar.h"
#include "App/Stage/PaintBar.h"
#include "App/Stage/PaintSwatch.h"
#include "App/Stage/PillButton.h"
#include "App/Stage/PlacementBar.h"
#include "App/Stage/PreviewSwitch.h"
#include "App/Stage/PreviewView.h"
#include "App/Stage/SegmentedPicker.h"
#include "App/Stage/SizeBadge.h"
#include "App/Stage/Stage.h"
#include "App/Stage/StageText.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>

using StudioTest::Home;

// Tests that need a part make their own home and studio through built(), so a tool, paint or
// placement left by one test does not reach the next.
class StageBarsTest : public QObject
{
    Q_OBJECT

private:
    // A window model with the box built and shown.
    std::unique_ptr<Studio> built(Home &home)
    {
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
        auto studio = home.start();
        StudioTest::started(*studio);
        // An empty pointer tells the test that the set-up failed, and its QVERIFY then stops it.
        // The mesh is asked for as well, since the bars work on the shown part.
        if (!StudioTest::openedAndBuilt(*studio, script) || !studio->builds().mesh())
            return {};
        return studio;
    }

private Q_SLOTS:
    void paintBar()
    {
        Home home;
        std::unique_ptr<Studio> studio = built(home);
        QVERIFY(studio);
        StageTools &tools = studio->stageTools();
        StagePaint &paint = studio->stagePaint();
        // The tool is taken up before the bar is made, as in the stage, where the bar appears in
        // answer to the tool.
        tools.toggle(StageTool::paint);
        PaintBar bar(studio->stagePaint(), studio->builds());
        QVERIFY(WidgetTest::activate(bar));
        // Being shown prepares the regions of the shown build.
        QVERIFY(QTest::qWaitFor([&] { return bar.content() == PaintBar::Content::tools; }, 20000));
        QVERIFY(paint.paintRegions());
        QList<PaintSwatch *> swatches = bar.swatches();
        QCOMPARE(swatches.size(), paint.paintPalette().size());
        // Exactly one swatch is outlined, the one with the current paint colour.
        QCOMPARE(std::count_if(swatches.begin(), swatches.end(),
                     [](PaintSwatch *s) { return s->isCurrent(); }),
            1);
        // Any swatch but the current one will do, since clicking the current one would change
        // nothing and prove nothing.
        PaintSwatch *other = nullptr;
        for (PaintSwatch *swatch : swatches) {
            if (!swatch->isCurrent())
                other = swatch;
        }
        QVERIFY(other);
        // Copied before the click: the bar makes its swatches again afterwards, so the pointer may
        // not be used any more.
        const RGB picked = other->colour();
        QTest::mouseClick(other, Qt::LeftButton);
        QCOMPARE(paint.paintColour(), picked);
        // The swatches are made again, the picked one now outlined.
        bool outlined = false;
        for (PaintSwatch *swatch : bar.swatches())
            outlined = outlined || (swatch->isCurrent() && swatch->colour() == picked);
        QVERIFY(outlined);

        QTest::mouseClick(bar.mode()->option(1), Qt::LeftButton);
        QCOMPARE(paint.paintMode(), PaintMode::surface);
        QTest::mouseClick(bar.mode()->option(0), Qt::LeftButton);
        QCOMPARE(paint.paintMode(), PaintMode::solid);

        // There is nothing to erase yet. The eraser follows whether the build has paint, on after
        // the fill and off again after erasing.
        QVERIFY(!bar.eraser()->isEnabled());
        QTest::mouseClick(bar.fillAll(), Qt::LeftButton);
        QVERIFY(studio->builds().colours());
        QVERIFY(studio->builds().colours()->hasPaint());
        // Filling paints the whole part, so its first triangle stands for the rest and has the
        // picked colour.
        QCOMPARE(studio->builds().colours()->colourAt(0), picked);
        QVERIFY(bar.eraser()->isEnabled());
        QVERIFY(WidgetTest::screenshot(bar, QStringLiteral("stage-paintbar")));
        QTest::mouseClick(bar.eraser(), Qt::LeftButton);
        // The colours are still there after erasing; it is only the paint that is gone.
        QVERIFY(!studio->builds().colours()->hasPaint());
        QVERIFY(!bar.eraser()->isEnabled());

        // The colour well's chooser sets any colour.
        QTest::mouseClick(bar.well(), Qt::LeftButton);
        QVERIFY(bar.chooser());
        // The colour is set on the dialog directly and accepted, so no clicks in the dialog are
        // needed. It matches no swatch, so none may stay outlined afterwards.
        bar.chooser()->setCurrentColor(QColor(0x12, 0x34, 0x56));
        bar.chooser()->accept();
        QCOMPARE(paint.paintColour(), RGB(0x12, 0x34, 0x56));
        for (PaintSwatch *swatch : bar.swatches())
            QVERIFY(!swatch->isCurrent());
    }

    // The paint bar opened for the first time, while the build's parts are still read, takes
    // its full size inside the stage once its tools show.
    void paintBarOpensAtItsFullSize()
    {
        Home home;
        std::unique_ptr<Studio> studio = built(home);
        QVERIFY(studio);
        // Made after the studio and so destroyed before it, as it works on the studio's models.
        // The last argument is a function, so the stage can ask again later whether OpenSCAD is
        // missing.
        Stage stage(studio->scriptModel(), studio->builds(), studio->stageTools(),
            studio->stagePaint(), studio->services(), studio->exports(),
            [&] { return studio->openscad().missing(); });
        stage.resize(900, 600);
        QVERIFY(WidgetTest::activate(stage));
        // The tool is taken up only once the stage is on screen, so the bar comes into a column
        // already laid out and then has to grow when its content changes to the tools.
        studio->stageTools().toggle(StageTool::paint);
        PaintBar *bar = stage.paintBar();
        QVERIFY(bar);
        QVERIFY(QTest::qWaitFor([&] { return bar->content() == PaintBar::Content::tools; }, 20000));
        // Whole and inside the stage, in the column that holds it.
        QVERIFY(QTest::qWaitFor([&] {
            // Asked anew at each poll, as the wanted size changes with the content. The bar is
            // then checked twice, in the stage's coordinates and in its column's: a widget is
            // clipped by its parent, so a bar inside the stage could still be cut off by a column
            // that is too small.
            const QSize wanted = bar->sizeHint();
            const QRect onStage(bar->mapTo(&stage, QPoint(0, 0)), bar->size());
            const QRect inColumn(bar->pos(), bar->size());
            return bar->width() >= wanted.width() && bar->height() >= wanted.height()
                && stage.rect().contains(onStage) && bar->parentWidget()->rect().contains(inColumn);
        }));
        QVERIFY(StagePicture::waitFor(*stage.view()));
        QVERIFY(WidgetTest::screenshot(stage, QStringLiteral("stage-paint-first")));
    }

    void placementBar()
    {
        Home home;
        std::unique_ptr<Studio> studio = built(home);
        QVERIFY(studio);
        StageTools &tools = studio->stageTools();
        // Moved and turned about the vertical axis only, so the part still lies on the plate.
        // There is something to reset but nothing to lay down.
        Placement turned;
        turned.x = 5;
        turned.yaw = 30;
        tools.setPlacement(turned);
        PlacementBar bar(studio->stageTools());
        QVERIFY(WidgetTest::activate(bar));
        QVERIFY(!bar.layOnPlate()->isVisible());
        QVERIFY(bar.reset()->isVisible());
        // Lifted by 3 and tipped by 20, so the part has left the plate and the second button is
        // offered.
        Placement lifted = turned;
        lifted.z = 3;
        lifted.pitch = 20;
        tools.setPlacement(lifted);
        QVERIFY(bar.layOnPlate()->isVisible());
        QVERIFY(WidgetTest::screenshot(bar, QStringLiteral("stage-placementbar")));
        QTest::mouseClick(bar.layOnPlate(), Qt::LeftButton);
        // Down on the plate, keeping the turn about the vertical axis.
        QCOMPARE(tools.placement().pitch, 0.0);
        QCOMPARE(tools.placement().z, 0.0);
        QCOMPARE(tools.placement().yaw, lifted.yaw);
        QCOMPARE(tools.placement().x, lifted.x);
        QVERIFY(!bar.layOnPlate()->isVisible());
        QTest::mouseClick(bar.reset(), Qt::LeftButton);
        // Unlike laying on the plate, the reset also takes back the shift and the turn.
        QCOMPARE(tools.placement(), Placement::identity());
    }

    void measureBar()
    {
        Home home;
        std::unique_ptr<Studio> studio = built(home);
        QVERIFY(studio);
        StageTools &tools = studio->stageTools();
        tools.toggle(StageTool::measure);
        MeasureBar bar(studio->stageTools());
        QVERIFY(WidgetTest::activate(bar));
        QCOMPARE(bar.readOut(), QStringLiteral("Click the first point"));
        QVERIFY(!bar.clear()->isEnabled());
        // The points lie 12.5 apart along x, which gives a read-out of 12.5 mm. Their kinds
        // differ, so the text between them has to name both, in the order picked.
        const MeasurePoint a({0, 0, 0}, {0, 0, 1}, PickKind::point);
        const MeasurePoint b({12.5, 0, 0}, {0, 0, 1}, PickKind::face);
        tools.pick(a);
        QCOMPARE(bar.readOut(), QStringLiteral("Click the second point"));
        tools.pick(b);
        QCOMPARE(bar.readOut(), QStringLiteral("12.5 mm"));
        QCOMPARE(bar.between(), QStringLiteral("point to face"));
        QVERIFY(WidgetTest::screenshot(bar, QStringLiteral("stage-measurebar")));
        QTest::mouseClick(bar.unit()->option(1), Qt::LeftButton);
        QCOMPARE(tools.measureUnit(), MeasureUnit::centimetres);
        // The same two picks shown in the other unit, 12.5 / 10; changing the unit does not clear
        // them.
        QCOMPARE(bar.readOut(), QStringLiteral("1.25 cm"));
        // A third pick starts a new pair.
        tools.pick(a);
        // The earlier pair is dropped and the new pick becomes the first of the next one. A single
        // pick is already enough to enable the clear button.
        QCOMPARE(bar.readOut(), QStringLiteral("Click the second point"));
        QVERIFY(bar.clear()->isEnabled());
        QTest::mouseClick(bar.clear(), Qt::LeftButton);
        QVERIFY(tools.picks().isEmpty());
        QCOMPARE(bar.readOut(), QStringLiteral("Click the first point"));
    }

    // The column of bars in the stage follows the tool and the placement.
    void toolColumn()
    {
        Home home;
        std::unique_ptr<Studio> studio = built(home);
        QVERIFY(studio);
        Stage stage(studio->scriptModel(), studio->builds(), studio->stageTools(),
            studio->stagePaint(), studio->services(), studio->exports(),
            [&] { return studio->openscad().missing(); });
        stage.resize(900, 600);
        QVERIFY(WidgetTest::activate(stage));
        StageTools &tools = studio->stageTools();
        // The bars are missing here, not just hidden: each is there only while the stage needs it,
        // so a pointer to one should be fetched again after the tool or placement changes.
        QVERIFY(!stage.paintBar() && !stage.measureBar() && !stage.placementBar());
        tools.toggle(StageTool::paint);
        QVERIFY(stage.paintBar());
        // Taking up another tool puts down the one before, so the two bars are not shown together.
        tools.toggle(StageTool::measure);
        QVERIFY(!stage.paintBar());
        QVERIFY(stage.measureBar());
        Placement moved;
        moved.x = 4;
        tools.setPlacement(moved);
        // The placement bar depends on the part having been moved, not on a tool of its own, so it
        // can stand beside the measure bar.
        QVERIFY(stage.placementBar());
        tools.toggle(StageTool::measure);
        // Moved and the tool put down: the placement bar stays.
        QVERIFY(!stage.measureBar());
        QVERIFY(stage.placementBar());
        // The column stands in the bottom right corner, the switch last.
        QVERIFY(stage.placementBar()->mapTo(&stage, QPoint(0, 0)).y()
            < stage.previewSwitch()->mapTo(&stage, QPoint(0, 0)).y());
        // The switch lies deeper in the widget tree, so its corner is mapped to the stage.
        // bottomRight() is the last pixel inside, which for a stage of 900 × 600 is 899, 599.
        const QPoint corner
            = stage.previewSwitch()->mapTo(&stage, stage.previewSwitch()->rect().bottomRight());
        QCOMPARE(corner, QPoint(stage.width() - 1, stage.height() - 1));
        QVERIFY(StagePicture::waitFor(*stage.view()));
        QVERIFY(WidgetTest::screenshot(stage, QStringLiteral("stage-placed")));
        QTest::mouseClick(stage.placementBar()->reset(), Qt::LeftButton);
        // Back at the identity there is nothing left to reset, so the bar goes away.
        QVERIFY(!stage.placementBar());
        studio->closeScript();
        // Asks whether the switch is hidden as seen from the stage, whatever the state of the
        // window around it.
        QVERIFY(!stage.previewSwitch()->isVisibleTo(&stage));
    }

    void previewSwitch_data()
    {
        // A stored value of −1 stands for none stored.
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<int>("facets");
        QTest::newRow("absent") << qint64(-1) << 24;
        // The facets are kept between 3 and 64, so 2 becomes 3 and 100 becomes 64. A stored zero
        // is not raised to 3 but counts as no value and gives the default of 24.
        QTest::newRow("zero") << qint64(0) << 24;
        QTest::newRow("below") << qint64(2) << 3;
        QTest::newRow("above") << qint64(100) << 64;
        QTest::newRow("within") << qint64(12) << 12;
    }

    void previewSwitch()
    {
        QFETCH(qint64, stored);
        QFETCH(int, facets);
        Home home;
        home.skipSamples();
        // Written before the studio starts, so the value is there when the studio first reads its
        // settings.
        if (stored >= 0)
            home.defaults().setInt(QStringLiteral("previewFacets"), stored);
        auto studio = home.start();
        StudioTest::started(*studio);
        PreviewSwitch toggle(studio->builds());
        QVERIFY(WidgetTest::activate(toggle));
        // The tooltip names the facets even while the switch is off, so the limits show without a
        // build.
        QCOMPARE(toggle.toolTip(), PreviewSwitch::help(false, facets));
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.rect().center());
        QCOMPARE(studio->builds().previewing(), true);
        QCOMPARE(toggle.face().symbol, QStringLiteral("bolt.fill"));
        QCOMPARE(toggle.toolTip(),
            QStringLiteral("Coarse, %1 facets. Every value change rebuilds it at once. It cannot "
                           "be exported. Click to build the full piece again.")
                .arg(facets));
        QCOMPARE(toggle.accessibleDescription(), QStringLiteral("on"));
        QVERIFY(WidgetTest::screenshot(toggle, QStringLiteral("stage-previewswitch-on")));
        // The inset around the face takes no clicks.
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(2, 2));
        // A click just inside the widget's corner misses the face; had it counted, previewing
        // would be off now.
        QCOMPARE(studio->builds().previewing(), true);
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.rect().center());
        QCOMPARE(studio->builds().previewing(), false);
        QCOMPARE(toggle.face().symbol, QStringLiteral("bolt"));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("expected");
        // Each side has one decimal, so 20 becomes 20.0.
        QTest::newRow("size") << StageText::size({20, 35.5, 12}) << "20.0 × 35.5 × 12.0 mm";
        QTest::newRow("million triangles") << StageText::triangles(1000000) << "1000000 △";
        QTest::newRow("one include") << IncludeWarning::text(1) << "1 include missing";
        QTest::newRow("two includes") << IncludeWarning::text(2) << "2 includes missing";
        // Seconds are cut off, not rounded: 400 ms is 0 s and 61900 ms is 61 s, with no change to
        // minutes. A negative time, as from a clock set back, shows as 0 s.
        QTest::newRow("elapsed 0.4 s") << BuildProgress::elapsedText(400) << "0 s";
        QTest::newRow("elapsed 61.9 s") << BuildProgress::elapsedText(61900) << "61 s";
        QTest::newRow("elapsed negative") << BuildProgress::elapsedText(-5000) << "0 s";
    }

    void texts()
    {
        QFETCH(QString, made);
        QFETCH(QString, expected);
        QCOMPARE(made, expected);
    }

    void sweep_data()
    {
        QTest::addColumn<qreal>("phase");
        QTest::addColumn<qreal>("left");
        QTest::newRow("start") << 0.0 << 0.0;
        QTest::newRow("end") << 1.0 << 126.0;
    }

    // On the 180-point track the segment is 72 points, at 0 or 126.
    void sweep()
    {
        QFETCH(qreal, phase);
        QFETCH(qreal, left);
        const QRectF segment = BuildProgress::segment(BuildProgress::trackWidth, phase);
        // The segment is two fifths of the track. QCOMPARE allows for small rounding differences
        // between floating-point numbers, so the product need not be exact.
        QCOMPARE(segment.width(), 72.0);
        QCOMPARE(segment.left(), left);
    }

    void buildProgressCard()
    {
        BuildProgress card;
        QVERIFY(WidgetTest::activate(card));
        // Holds only if the card is shown in under a second, since its clock is already running.
        QCOMPARE(card.shownElapsed(), QStringLiteral("0 s"));
        // The card's own clock moves it on after a second.
        QTRY_COMPARE_WITH_TIMEOUT(card.shownElapsed(), QStringLiteral("1 s"), 5000);
        QVERIFY(WidgetTest::screenshot(card, QStringLiteral("stage-buildprogress")));
    }

    void includeList()
    {
        // One name with a folder and one without; both must be listed as the script wrote them.
        IncludeWarning warning({QStringLiteral("BOSL2/std.scad"), QStringLiteral("parts.scad")});
        QVERIFY(WidgetTest::activate(warning));
        QVERIFY(!warning.isShown());
        QTest::mouseClick(&warning, Qt::LeftButton);
        QVERIFY(warning.isShown());
        QStringList lines;
        for (QLabel *label : warning.list()->findChildren<QLabel *>())
            lines << label->text();
        // The labels come in the order they were added to the list, so this also fixes the order
        // of the heading, the missing files and the advice.
        QCOMPARE(lines,
            QStringList({QStringLiteral("Not next to the script, nor in a library folder:"),
                QStringLiteral("BOSL2/std.scad"), QStringLiteral("parts.scad"),
                QStringLiteral("Install them in a folder of OPENSCADPATH, in "
                               "~/.local/share/OpenSCAD/libraries or in the libraries folder "
                               "installed with OpenSCAD, or keep them next to the script.")}));
        QCOMPARE(warning.list()->width(), 520);
        QVERIFY(WidgetTest::screenshot(*warning.list(), QStringLiteral("stage-includelist")));
        // A second click closes it, and the next opens it anew.
        QTest::mouseClick(&warning, Qt::LeftButton);
        // Closing may take a moment, hence the wait. The next click must find the list closed, or
        // it would close it rather than open it.
        QTRY_VERIFY(!warning.isShown());
        QTest::mouseClick(&warning, Qt::LeftButton);
        QVERIFY(warning.isShown());
        // Closed from the list's side this time, without a click on the warning, which must still
        // notice that its list is gone.
        warning.list()->close();
        QTRY_VERIFY(!warning.isShown());
    }

    void sizeBadgeAndEmpty()
    {
        SizeBadge badge;
        // Set before the badge is shown, so it comes up with its texts already in place.
        badge.setPart({20, 12.5, 8}, 12480);
        QVERIFY(WidgetTest::activate(badge));
        QCOMPARE(badge.sizeText(), QStringLiteral("20.0 × 12.5 × 8.0 mm"));
        QCOMPARE(badge.trianglesText(), QStringLiteral("12480 △"));
        QVERIFY(WidgetTest::screenshot(badge, QStringLiteral("stage-sizebadge")));

        const QString longTitle = QStringLiteral(
            "Cannot build “a very long script name that goes on.scad”. OpenSCAD stopped with an "
            "error in line 12 of the file it was given, and this sentence goes on further.");
        Empty empty(QStringLiteral("exclamationmark.triangle"), longTitle, nullptr);
        empty.resize(800, 400);
        QVERIFY(WidgetTest::activate(empty));
        // Takes the first label found as the title, so a label added before it would be checked in
        // its place.
        auto *title = empty.findChild<QLabel *>();
        QVERIFY(title);
        // The card is 800 wide, yet the title keeps to 360 and wraps: being taller than one line
        // of its font shows that the long text was broken and not cut off.
        QVERIFY(title->width() <= 360);
        QVERIFY(title->height() > title->fontMetrics().height());
    }
};

TOLVAN_WIDGET_TEST_MAIN(StageBarsTest)
#include "tst_stagebars.moc"
