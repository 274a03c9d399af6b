// The batch overlay: the panel's counts and clocks for progress records at given moments, and
// the overlay over a window while a real batch runs, with a clock the test sets: it covers the
// window, swallows clicks and Escape, ticks every second, and shows the cancelling state.

#include "Studio/StudioFixture.h"
#include "WidgetTest.h"

#include "App/History/BatchOverlay.h"
#include "App/History/BatchPanel.h"

#include "WexaCore/Builds/BatchPlan.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using StudioTest::Home;

namespace {

// Both parameters have a slider range. The sphere's facet count follows detail, so a high detail
// makes the minkowski sum costly and keeps each piece building while the overlay is being checked.
QString roundedBox()
{
    return QStringLiteral("width = 20; // [10:100]\n"
                          "detail = 16; // [8:400]\n"
                          "minkowski() { cube([width, 10, 5]); sphere(2, $fn = detail); }\n");
}

} // namespace

// The first test hands made-up progress to a bare panel, so its texts depend on the row alone. The
// second runs a real batch and checks the overlay's link to the batch model, the window under it
// and the clock.
class TestBatchOverlay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void panel_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<double>("secondsIn");
        QTest::addColumn<std::optional<double>>("estimate");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<QString>("left");
        // Without a finished piece or an earlier average there is no pace to multiply, so the
        // remaining time stays in words.
        QTest::newRow("first piece, nothing known")
            << 0 << 12 << 5.0 << std::optional<double>() << "0 of 12 built"
            << "0:05"
            << "estimating…";
        // The average is multiplied by all unfinished pieces: 12 × 40 s is 480 s, or 8:00. The 20
        // s already spent on the current piece are not taken off.
        QTest::newRow("first piece, earlier builds")
            << 0 << 12 << 20.0 << std::optional<double>(40) << "0 of 12 built"
            << "0:20"
            << "8:00";
        // Three pieces in 90 s give a pace of 30 s, and the 9 left need 270 s, or 4:30. The passed
        // average of 40 s would have given 6:00, so the batch's own pace wins here.
        QTest::newRow("own pace after three")
            << 3 << 12 << 90.0 << std::optional<double>(40) << "3 of 12 built"
            << "1:30"
            << "4:30";
        // With no average, one finished piece is enough for a pace: 3723 s for the one piece left.
        // From an hour on, the text gains an hours part.
        QTest::newRow("over an hour")
            << 1 << 2 << 3723.0 << std::optional<double>() << "1 of 2 built"
            << "1:02:03"
            << "1:02:03";
        // A moment before the start counts as zero elapsed instead of a negative time. The
        // estimate is unaffected: 4 × 10 s is 0:40.
        QTest::newRow("clock set back")
            << 0 << 4 << -30.0 << std::optional<double>(10) << "0 of 4 built"
            << "0:00"
            << "0:40";
        QTest::newRow("all built") << 5 << 5 << 50.0 << std::optional<double>(3) << "5 of 5 built"
                                   << "0:50"
                                   << "0:00";
    }

    void panel()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(double, secondsIn);
        QFETCH(std::optional<double>, estimate);
        const QDateTime started = QDateTime::fromSecsSinceEpoch(1700000000);
        BatchPanel panel;
        // The second argument is the moment the panel takes as now, so 90.0 becomes 90000 ms after
        // the start and nothing has to wait.
        panel.showProgress(BatchProgress {done, total, started, estimate, false},
            started.addMSecs(qint64(secondsIn * 1000)));
        QTEST(panel.counts()->text(), "counts");
        QTEST(panel.elapsed()->text(), "elapsed");
        QTEST(panel.left()->text(), "left");
        QVERIFY(panel.cancelButton()->isEnabled());
        // The panel is never shown in this test, so isVisible() would be false for every child.
        // isHidden() tells whether the label itself was hidden.
        QVERIFY(panel.stopping()->isHidden());
    }

    void coversTheWindowWhileABatchRuns()
    {
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Rounded"), roundedBox());
        std::unique_ptr<Studio> studio = home.start();
        QVERIFY(StudioTest::openedAndBuilt(*studio, script));

        QWidget window;
        window.resize(720, 480);
        auto *under = new QPushButton(QStringLiteral("Under"), &window);
        under->setGeometry(20, 20, 120, 32);
        QSignalSpy clicks(under, &QPushButton::clicked);
        // Created after the button, the overlay stacks above it among the window's children.
        auto *overlay = new BatchOverlay(studio->batches(), &window);
        QDateTime now = QDateTime::currentDateTime();
        // The lambda holds a reference, so each later assignment to now moves the overlay's clock.
        overlay->setClock([&now] { return now; });
        QVERIFY(WidgetTest::activate(window));

        // No batch: no overlay, and clicks reach the window.
        QVERIFY(overlay->isHidden());
        QTest::mouseClick(under, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);

        ParamValues base = studio->parameters().values();
        base.insert(QStringLiteral("detail"), ParamValue::number(160));
        studio->batchRun().run(BatchPlan(
            {{QStringLiteral("width"),
                {ParamValue::number(10), ParamValue::number(20), ParamValue::number(30)}}},
            base));
        QVERIFY(studio->batches().progress());
        // The moments below are counted from the batch's own start, which makes the expected clock
        // texts exact.
        const QDateTime started = studio->batches().progress()->started;
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->geometry(), window.rect());
        BatchPanel *panel = overlay->panel();
        now = started.addSecs(75);
        overlay->refresh();
        QCOMPARE(panel->counts()->text(), QStringLiteral("0 of 3 built"));
        QCOMPARE(panel->elapsed()->text(), QStringLiteral("1:15"));
        // The first piece of a new script's first batch: no full build to estimate from.
        QCOMPARE(panel->left()->text(), QStringLiteral("estimating…"));

        // The clocks move on their own every second.
        now = started.addSecs(3723);
        // There is no refresh() here: only the overlay's own ticking can bring the new time, and
        // three seconds leave room for a late tick.
        QTRY_COMPARE_WITH_TIMEOUT(panel->elapsed()->text(), QStringLiteral("1:02:03"), 3000);

        // Clicks and Escape reach nothing under it.
        QTest::mouseClick(&window, Qt::LeftButton, {}, under->geometry().center());
        QTest::keyClick(overlay, Qt::Key_Escape);
        QCOMPARE(clicks.count(), 1);
        // Escape must not end the batch either, so its progress is still there.
        QVERIFY(studio->batches().progress());
        now = started.addSecs(42);
        overlay->refresh();
        QVERIFY(WidgetTest::screenshot(window, QStringLiteral("batch-overlay")));

        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        // Cancelling does not clear the progress at once. It stays, marked as cancelling, until
        // the batch has stopped, and the overlay stays with it.
        QVERIFY(studio->batches().progress()->cancelling);
        QVERIFY(panel->stopping()->isVisible());
        QVERIFY(!panel->cancelButton()->isEnabled());
        QVERIFY(WidgetTest::screenshot(window, QStringLiteral("batch-overlay-cancelling")));

        QVERIFY(QTest::qWaitFor(
            [&] { return !studio->batches().progress(); }, StudioTest::buildWaitMs));
        QVERIFY(overlay->isHidden());
        QTest::mouseClick(under, Qt::LeftButton);
        // The second click arrives, so the hidden overlay no longer takes the mouse.
        QCOMPARE(clicks.count(), 2);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file.
TOLVAN_WIDGET_TEST_MAIN(TestBatchOverlay)
#include "tst_batchoverlay.moc"
