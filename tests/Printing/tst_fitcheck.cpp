/*
 * Checks the fit verdict for a part size against a printer bed, and the rounding of the excess
 * lengths it prints. The rows of check_data feed check(), which builds a whole FitResult from the
 * expected columns and compares it in one step, so a new field of the result is covered as soon as
 * its equality includes it. A row states two separate outcomes: the bed message, which decides
 * whether the part fits, and the arrange limit message, which is a warning. excessText() then
 * tests the number format used in those sentences by itself.
 */
#include "TolvanTest.h"

#include "WexaCore/Printing/FitCheck.h"

#include <limits>

namespace QTest {
// Lets a failed QCOMPARE print both results. QTest releases the returned text with delete[], so it
// has to come from qstrdup and not point into the local string.
template <> char *toString(const FitResult &result)
{
    QString text;
    // The temporary QDebug ends with this statement, so its output is complete in the string
    // before the next line reads it.
    QDebug(&text) << result;
    return qstrdup(text.toUtf8().constData());
}
} // namespace QTest

namespace {

// A null pointer stands for "no message". The sentences are read as UTF-8 because they contain the
// × sign.
std::optional<QString> text(const char *sentence)
{
    return sentence ? std::optional(QString::fromUtf8(sentence)) : std::nullopt;
}

} // namespace

class FitCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Values are streamed in the order of the columns, and check() fetches them by the same names
    // and types.
    void check_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<QList<double>>("size");
        QTest::addColumn<QList<double>>("bed");
        QTest::addColumn<bool>("wexaLimit");
        QTest::addColumn<QList<double>>("excess");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<std::optional<QString>>("wexa");

        const QList<double> bed {256, 256, 256};
        QTest::newRow("fits") << QList<double> {200, 200, 100} << bed << true
                              << QList<double> {0, 0, 0} << text(nullptr) << text(nullptr);
        // Width is over the bed by 300.5 - 256 = 44.5 and depth by 260 - 256 = 4, yet the message
        // names the width alone. The arrange sentence names both: 300.5 - 240 = 60.5 and 260 - 235
        // = 25.
        QTest::newRow("wide, and over the arrange limit both ways")
            << QList<double> {300.5, 260, 100} << bed << true << QList<double> {44.5, 4, 0}
            << text("Too wide by 44.5 mm")
            << text("Over MakerWorld's 240 × 235 mm arrange limit: wider by 60.5 mm, deeper by 25 "
                    "mm");
        // Depth is over by 14 and height by 44. The message takes the first axis that is over, not
        // the worst one, while the excess keeps both.
        QTest::newRow("deep and tall: only depth is named")
            << QList<double> {100, 270, 300} << bed << false << QList<double> {0, 14, 44}
            << text("Too deep by 14 mm") << text(nullptr);
        // A zero bed axis means its size is unknown to the check, but the arrange limit still
        // applies: 250 - 240 = 10.
        QTest::newRow("bed of zeros compares no axis")
            << QList<double> {250, 100, 50} << QList<double> {0, 0, 0} << true
            << QList<double> {0, 0, 0} << text(nullptr)
            << text("Over MakerWorld's 240 × 235 mm arrange limit: wider by 10 mm");
        QTest::newRow("a zero axis of the bed is not compared")
            << QList<double> {300, 300, 300} << QList<double> {0, 256, 0} << false
            << QList<double> {0, 44, 0} << text("Too deep by 44 mm") << text(nullptr);
        // The missing third value counts as zero, so a height of 900 gives no excess.
        QTest::newRow("bed with two values")
            << QList<double> {100, 100, 900} << QList<double> {50, 50} << false
            << QList<double> {50, 50, 0} << text("Too wide by 50 mm") << text(nullptr);
        QTest::newRow("empty size") << QList<double> {} << bed << true << QList<double> {0, 0, 0}
                                    << text(nullptr) << text(nullptr);
        QTest::newRow("exactly as wide as the bed")
            << QList<double> {256, 256, 256} << bed << false << QList<double> {0, 0, 0}
            << text(nullptr) << text(nullptr);
        // A part refused by 0.04 mm is never reported as over by 0.0 mm.
        QTest::newRow("a hair too wide is rounded up")
            << QList<double> {256.04, 10, 10} << bed << false << QList<double> {256.04 - 256, 0, 0}
            << text("Too wide by 0.1 mm") << text(nullptr);
        // In doubles 256.3 - 256 is slightly more than 0.3, and a bare round-up to tenths would
        // print 0.4. The expected excess repeats the subtraction, since the excess itself stays
        // unrounded.
        QTest::newRow("rounding noise does not round up")
            << QList<double> {10, 256.3, 10} << bed << false << QList<double> {0, 256.3 - 256, 0}
            << text("Too deep by 0.3 mm") << text(nullptr);
        QTest::newRow("a hair over the arrange limit is rounded up")
            << QList<double> {240.01, 10, 10} << bed << true << QList<double> {0, 0, 0}
            << text(nullptr)
            << text("Over MakerWorld's 240 × 235 mm arrange limit: wider by 0.1 mm");
        QTest::newRow("exactly the arrange limit")
            << QList<double> {240, 235, 10} << bed << true << QList<double> {0, 0, 0}
            << text(nullptr) << text(nullptr);
        // Turned by 90 degrees this part would meet the limit exactly. It is measured as it lies,
        // so depth is over by 240 - 235 = 5.
        QTest::newRow("the part is not turned")
            << QList<double> {235, 240, 10} << bed << true << QList<double> {0, 0, 0}
            << text(nullptr)
            << text("Over MakerWorld's 240 × 235 mm arrange limit: deeper by 5 mm");
        QTest::newRow("switch off")
            << QList<double> {900, 900, 10} << QList<double> {0, 0, 0} << false
            << QList<double> {0, 0, 0} << text(nullptr) << text(nullptr);
        QTest::newRow("height never against the arrange limit")
            << QList<double> {10, 10, 900} << QList<double> {} << true << QList<double> {0, 0, 0}
            << text(nullptr) << text(nullptr);
        // The NaN must not travel into the excess, which is expected as plain zero on that axis.
        QTest::newRow("size that is not a number")
            << QList<double> {nan, 10, 10} << bed << true << QList<double> {0, 0, 0}
            << text(nullptr) << text(nullptr);
    }

    void check()
    {
        QFETCH(QList<double>, size);
        QFETCH(QList<double>, bed);
        QFETCH(bool, wexaLimit);
        QFETCH(QList<double>, excess);
        QFETCH(std::optional<QString>, message);
        QFETCH(std::optional<QString>, wexa);
        FitResult expected;
        // Fitting depends on the bed message alone; an arrange limit message leaves it true.
        expected.fits = !message;
        expected.excess = excess;
        expected.message = message;
        expected.wexa = wexa;
        const FitResult result = FitCheck::check(size, bed, wexaLimit);
        QCOMPARE(result, expected);
        // Tests whether either message is present, not whether its text is empty.
        QCOMPARE(result.hasWarning(), message || wexa);
    }

    void none()
    {
        const FitResult none = FitResult::none();
        QVERIFY(none.fits);
        // The parentheses keep the commas of the braced list from splitting the macro's arguments.
        QCOMPARE(none.excess, (QList<double> {0, 0, 0}));
        QVERIFY(!none.hasWarning());
        // A part that fits the bed but not the arrange limit still warns.
        QVERIFY(FitCheck::check({250, 10, 10}, {256, 256, 256}, true).hasWarning());
        QVERIFY(FitCheck::check({250, 10, 10}, {256, 256, 256}, true).fits);
    }

    void excessText_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 44.0 << "44";
        QTest::newRow("a tenth") << 44.5 << "44.5";
        QTest::newRow("below a tenth") << 0.04 << "0.1";
        // 0.96 goes up to 1.0, and the trailing zero is dropped.
        QTest::newRow("up to a whole number") << 0.96 << "1";
        QTest::newRow("between tenths") << 3.21 << "3.3";
        // The value is past the range of a 64-bit integer, so rounding by way of one would
        // overflow.
        QTest::newRow("beyond 64-bit integers") << 1e20 << "100000000000000000000";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "∞";
    }

    void excessText()
    {
        QFETCH(double, length);
        QFETCH(QString, text);
        QCOMPARE(FitCheck::excessText(length), text);
    }
};

TOLVAN_TEST_MAIN(FitCheckTest)
#include "tst_fitcheck.moc"
