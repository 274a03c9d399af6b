/*
 * Checks the session's list of build times, the tab-separated report made from it, and the
 * thumbnail size in the build strip. The tests use fixed numbers and run no build.
 */
#include "TolvanTest.h"

#include "WexaCore/Builds/BuildStrip.h"
#include "WexaCore/Builds/BuildTimer.h"

// Lets a BuildTiming be stored in a test data column and fetched back.
Q_DECLARE_METATYPE(BuildTiming)

class TestBuildTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Of 60 records the first 10 are dropped, and the rest stay oldest first.
    void keepsTheNewestFifty()
    {
        BuildTimer timer;
        QCOMPARE(timer.report(), QStringLiteral("No builds yet this session."));
        for (int i = 1; i <= 60; ++i)
            timer.record({QString::number(i), {}, 0, 0, 0, 0, false});
        QCOMPARE(timer.recent().size(), 50);
        QCOMPARE(timer.recent().first().script, QStringLiteral("11"));
        QCOMPARE(timer.recent().last().script, QStringLiteral("60"));
    }

    void reportRoundsEachColumnAndTheTotal_data()
    {
        QTest::addColumn<BuildTiming>("timing");
        QTest::addColumn<QString>("line");
        QTest::newRow("example") << BuildTiming {"main.scad", {}, 0, 1.2344, 0.0565, 0.0784, false}
                                 << "main.scad\tno\t0\t1234\t57\t78\t1369";
        QTest::newRow("half rounds up")
            << BuildTiming {"a", {}, 0.0005, 0.0004, 0, 0, true} << "a\tyes\t1\t0\t0\t0\t1";
        // Each 0.4 ms rounds to 0, but their sum of 1.6 ms rounds to 2, so the total cannot be
        // added up from the rounded columns.
        QTest::newRow("total from the sum") << BuildTiming {"b", {}, 0.0004, 0.0004, 0.0004, 0.0004,
            false} << "b\tno\t0\t0\t0\t0\t2";
    }

    void reportRoundsEachColumnAndTheTotal()
    {
        QFETCH(BuildTiming, timing);
        QFETCH(QString, line);
        BuildTimer timer;
        timer.record(timing);
        QCOMPARE(timer.report(),
            QStringLiteral("script\tpreview\tparse_ms\topenscad_ms\tmesh_ms\tthumb_ms\ttotal_ms\n")
                + line);
    }

    // The side is the height less 26, but at least 40: 100 gives 74, and 10 or NaN gives 40.
    void thumbnailSide()
    {
        QCOMPARE(BuildStrip::thumbSide(66), 40.0);
        QCOMPARE(BuildStrip::thumbSide(10), 40.0);
        QCOMPARE(BuildStrip::thumbSide(100), 74.0);
        QCOMPARE(BuildStrip::thumbSide(std::nan("")), 40.0);
    }
};

TOLVAN_TEST_MAIN(TestBuildTimer)
#include "tst_buildtimer.moc"
