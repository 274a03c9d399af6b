// The toolbar's status pill and its log popover, following the real window model.

#include "WidgetTest.h"

#include "../Studio/StudioFixture.h"

#include "App/Window/LogView.h"
#include "App/Window/StatusPill.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

// The status and its tone travel as columns of the data tables, which hold QVariants, so both
// types are declared as meta-types here at global scope.
Q_DECLARE_METATYPE(StudioStatus)
Q_DECLARE_METATYPE(StatusLook::Tone)

namespace {

using StudioTest::Home;

// The status and what stands beside it on the model.
void put(Studio &studio, const StudioStatus &status, const QString &plate, double duration)
{
    // The plate and the run are set before the status, so that what the status is shown with is
    // already in place when it arrives. An empty plate and a negative duration stand for none; 0
    // would be a real duration.
    studio.builds().setPlateProgress(plate.isEmpty() ? std::nullopt : std::optional(plate));
    if (duration >= 0) {
        Run run;
        run.id = QUuid::createUuid();
        run.duration = duration;
        studio.builds().setCurrentRun(run);
    } else {
        studio.builds().setCurrentRun(std::nullopt);
    }
    studio.builds().setStatus(status);
}

// Every tone is listed and there is no default, so a compiler can warn when one is added. The
// inherited tone has no colour of its own and leaves the switch for the plain text colour.
QColor toneColour(StatusLook::Tone tone)
{
    switch (tone) {
    case StatusLook::Tone::success:
        return Theme::Colors::success;
    case StatusLook::Tone::warning:
        return Theme::Colors::warning;
    case StatusLook::Tone::danger:
        return Theme::Colors::danger;
    case StatusLook::Tone::inherited:
        break;
    }
    return Theme::Colors::text;
}

// Whether the pill's painted mark holds pixels of the colour (thin strokes are smoothed into
// the background, so near enough counts).
bool paints(StatusPill &pill, const QColor &colour)
{
    // grab() renders the pill into an image without it being on screen. Only the 22 leftmost
    // columns are searched, so text further right cannot pass for the mark. A pixel counts when
    // red, green and blue each differ by less than 24.
    const QImage image = pill.grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < 6 + 16; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 24
                && std::abs(pixel.green() - colour.green()) < 24
                && std::abs(pixel.blue() - colour.blue()) < 24)
                return true;
        }
    }
    return false;
}

} // namespace

// The pill is checked at three depths: with a live model, down to the painted pixels; through
// StatusLook::of() alone for the batch counts, which needs no model or widget; and by clicks on a
// shown pill whose popover has to follow the model while it is open.
class TestStatusPill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty symbol marks the states without a mark, opening and building, and skips the search
    // for its pixels. The time appears only beside done and with one decimal, so 0.42 gives 0.4 s
    // and 12.96 gives 13.0 s, while the 3.0 of the building row and the 1.0 of the stale row stay
    // unseen. A failure puts its message in the help text and leaves the pill's text empty.
    void followsTheStatus_data()
    {
        QTest::addColumn<StudioStatus>("status");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<StatusLook::Tone>("tone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        using Tone = StatusLook::Tone;
        QTest::newRow("idle") << StudioStatus::idle() << QString() << -1.0 << "circle.dotted"
                              << Tone::inherited << QString() << "Log";
        QTest::newRow("opening") << StudioStatus::opening() << QString() << -1.0 << QString()
                                 << Tone::inherited << QString() << "Opening\u2026";
        QTest::newRow("building") << StudioStatus::building() << QString() << 3.0 << QString()
                                  << Tone::inherited << QString() << "Log";
        QTest::newRow("building a plate") << StudioStatus::building() << "Plate 2 of 3" << -1.0
                                          << QString() << Tone::inherited << "Plate 2 of 3"
                                          << "Log";
        QTest::newRow("done, rounded down") << StudioStatus::done() << QString() << 0.42
                                            << "checkmark.circle.fill" << Tone::success << "0.4 s"
                                            << "Log";
        QTest::newRow("done, rounded up") << StudioStatus::done() << QString() << 12.96
                                          << "checkmark.circle.fill" << Tone::success << "13.0 s"
                                          << "Log";
        QTest::newRow("done without a build on the stage")
            << StudioStatus::done() << QString() << -1.0 << "checkmark.circle.fill" << Tone::success
            << QString() << "Log";
        QTest::newRow("stale") << StudioStatus::stale() << QString() << 1.0
                               << "circle.lefthalf.filled" << Tone::warning << "Changed"
                               << "Log";
        QTest::newRow("failed") << StudioStatus::failed("Cannot build \u201Cbox.scad\u201D.")
                                << QString() << 2.0 << "xmark.octagon.fill" << Tone::danger
                                << QString() << "Cannot build \u201Cbox.scad\u201D.";
    }
    void followsTheStatus()
    {
        QFETCH(StudioStatus, status);
        QFETCH(QString, plate);
        QFETCH(double, duration);
        QFETCH(QString, symbol);
        QFETCH(StatusLook::Tone, tone);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        Home home;
        home.skipSamples();
        Studio studio(home.environment());
        StatusPill pill(studio.builds(), studio.batches(), studio.openscad());
        pill.resize(pill.sizeHint());
        put(studio, status, plate, duration);
        QCOMPARE(pill.look().symbol, symbol);
        QCOMPARE(pill.look().tone, tone);
        QCOMPARE(pill.look().text, text);
        QCOMPARE(pill.toolTip(), toolTip);
        // The new text changes the size hint, so the pill is resized again before its pixels are
        // searched.
        pill.resize(pill.sizeHint());
        if (!symbol.isEmpty())
            QVERIFY2(paints(pill, toneColour(tone)), "the mark is not drawn in its tone");
        // The text fits beside the mark.
        QVERIFY(
            pill.sizeHint().width() >= QFontMetrics(pill.font()).horizontalAdvance(text) + 16 + 12);
    }

    void countsTheBatch_data()
    {
        QTest::addColumn<StudioStatus>("status");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        // The pill names the piece being built, one more than those done and not above the total:
        // 2 done of 6 reads 3 of 6, and 6 done stays at 6 of 6. The help text counts finished
        // pieces, hence its 2 of 6 for the same batch.
        const QString twoOfSix = QStringLiteral("Batch: 2 of 6 built. Click for the log.");
        QTest::newRow("the third of six being built")
            << StudioStatus::building() << QString() << 2 << 6 << "3 of 6" << twoOfSix;
        QTest::newRow("the last one done, the batch still set")
            << StudioStatus::building() << QString() << 6 << 6 << "6 of 6"
            << "Batch: 6 of 6 built. Click for the log.";
        QTest::newRow("a plate of a piece") << StudioStatus::building() << "Plate 1 of 2" << 2 << 6
                                            << "Plate 1 of 2 3 of 6" << twoOfSix;
        // The help text has an order of precedence: a failure's message comes before the batch,
        // and the batch before the text for opening. In the pill itself neither of these two
        // states shows the count.
        QTest::newRow("a failure wins the help text")
            << StudioStatus::failed("Cannot build \u201Cbox.scad\u201D.") << QString() << 2 << 6
            << QString() << "Cannot build \u201Cbox.scad\u201D.";
        QTest::newRow("the batch wins over opening")
            << StudioStatus::opening() << QString() << 0 << 3 << QString()
            << "Batch: 0 of 3 built. Click for the log.";
        QTest::newRow("a piece done shows its time")
            << StudioStatus::done() << QString() << 1 << 3 << "0.5 s"
            << "Batch: 1 of 3 built. Click for the log.";
    }
    void countsTheBatch()
    {
        QFETCH(StudioStatus, status);
        QFETCH(QString, plate);
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        BatchProgress batch;
        batch.done = done;
        batch.total = total;
        // Each row passes a duration of 0.5, but only the done row expects to see it, so the other
        // rows also check that the time is left out.
        const StatusLook look = StatusLook::of(
            status, plate.isEmpty() ? std::nullopt : std::optional(plate), 0.5, batch);
        QCOMPARE(look.text, text);
        QCOMPARE(look.toolTip, toolTip);
    }

    // An empty log reads as a dash. The set-up row needs two things at once, a missing OpenSCAD
    // and a failure: the wrong path alone leaves it hidden while the status is idle.
    void logFollowsTheModel_data()
    {
        QTest::addColumn<StudioStatus>("status");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("openscad");
        QTest::addColumn<bool>("failureShown");
        QTest::addColumn<QString>("logShown");
        QTest::addColumn<bool>("setupShown");
        const QString missing = QStringLiteral("/nowhere/openscad");
        const QString found = StudioTest::openscad;
        QTest::newRow("empty log")
            << StudioStatus::done() << QString() << found << false << "\u2014" << false;
        QTest::newRow("log as plain text")
            << StudioStatus::done() << "ECHO: \"<b>wide</b>\"\n&amp;" << found << false
            << "ECHO: \"<b>wide</b>\"\n&amp;" << false;
        QTest::newRow("failure") << StudioStatus::failed("Cannot read <i>part</i>.") << "line 1"
                                 << found << true << "line 1" << false;
        QTest::newRow("missing OpenSCAD without a failure")
            << StudioStatus::idle() << QString() << missing << false << "\u2014" << false;
        QTest::newRow("missing OpenSCAD with the failure")
            << StudioStatus::failed("OpenSCAD is not installed.") << QString() << missing << true
            << "\u2014" << true;
    }
    void logFollowsTheModel()
    {
        QFETCH(StudioStatus, status);
        QFETCH(QString, log);
        QFETCH(QString, openscad);
        QFETCH(bool, failureShown);
        QFETCH(QString, logShown);
        QFETCH(bool, setupShown);
        Home home;
        home.skipSamples();
        Studio studio(home.environment(openscad));
        StatusPill pill(studio.builds(), studio.batches(), studio.openscad());
        pill.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pill));
        QTest::mouseClick(&pill, Qt::LeftButton);
        QVERIFY(pill.showsLog());
        auto *view = pill.popover()->findChild<LogView *>();
        QVERIFY(view);
        // Changes while the popover is open show in place.
        studio.builds().setLog(log);
        studio.builds().setStatus(status);
        QCOMPARE(view->failure().isVisible(), failureShown);
        // One row's message holds markup, which has to be shown letter by letter and not turned
        // into italics. The log is compared the same way, with its tags and entity unchanged.
        QCOMPARE(view->failure().textFormat(), Qt::PlainText);
        if (failureShown)
            QCOMPARE(view->failure().text(), status.message);
        QCOMPARE(view->logText().toPlainText(), logShown);
        QVERIFY(view->logText().isReadOnly());
        QCOMPARE(view->setupRow().isVisible(), setupShown);
        QCOMPARE(view->size(), QSize(520, 320));
        // The row's tag, with its spaces turned into hyphens, keeps the pictures apart: the first
        // row writes log-empty-log.
        QVERIFY(WidgetTest::screenshot(*pill.popover(),
            QStringLiteral("log-")
                + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        // A second click closes it.
        pill.popover()->close();
        // Closing the popover directly, without a click on the pill, must also reset showsLog(),
        // so that the next click opens the log again.
        QVERIFY(!pill.showsLog());
        QTest::mouseClick(&pill, Qt::LeftButton);
        QVERIFY(pill.showsLog());
    }

    void screenshotOfThePill()
    {
        Home home;
        home.skipSamples();
        Studio studio(home.environment());
        StatusPill pill(studio.builds(), studio.batches(), studio.openscad());
        // The run and status come before the resize, because the size hint depends on the text
        // they give the pill.
        put(studio, StudioStatus::done(), QString(), 1.25);
        pill.resize(pill.sizeHint());
        QVERIFY(WidgetTest::screenshot(pill, QStringLiteral("statuspill-done")));
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestStatusPill)
#include "tst_statuspill.moc"
