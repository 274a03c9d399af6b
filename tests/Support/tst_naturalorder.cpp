/*
 * Checks NaturalOrder, which compares names the way people read them: runs of digits by value,
 * letters without regard to case. One table tests pairs in both directions, and a sort then shows
 * the order over a whole list.
 */
#include "TolvanTest.h"

#include "WexaCore/Support/NaturalOrder.h"

#include <algorithm>

class NaturalOrderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("numbers by value") << "Set 2"
                                          << "Set 10" << -1;
        QTest::newRow("numbers by value, reversed") << "Set 10"
                                                    << "Set 2" << 1;
        QTest::newRow("case-insensitive") << "apple"
                                          << "Banana" << -1;
        QTest::newRow("equal but for case") << "Bracket"
                                            << "bracket" << 0;
        // Both runs are worth 7, so the zeros do not count even as a tie-break.
        QTest::newRow("leading zeros") << "part007"
                                       << "part7" << 0;
        QTest::newRow("prefix first") << "Box"
                                      << "Box 2" << -1;
        // Thirty digits, where a 64-bit integer holds at most twenty, so the runs cannot be
        // compared by converting them to one.
        QTest::newRow("longer than 64 bits") << "v123456789012345678901234567890"
                                             << "v123456789012345678901234567891" << -1;
        // 9 against 10 decides before the letters after them are reached; those would say the
        // opposite.
        QTest::newRow("digits inside") << "a9b"
                                       << "a10a" << -1;
        QTest::newRow("accented letters fold")
            << QString::fromUtf8("Émile") << QString::fromUtf8("émile") << 0;
    }

    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int result = NaturalOrder::compare(a, b);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1: a result of 5
        // gives 1 - 0 = 1.
        QCOMPARE((result > 0) - (result < 0), sign);
        // Swapping the arguments has to flip the sign; sorting relies on that.
        QCOMPARE((NaturalOrder::compare(b, a) > 0) - (NaturalOrder::compare(b, a) < 0), -sign);
    }

    // The order holds under the C locale, which is what CI runs.
    void sortsLikeAFileBrowser()
    {
        // No two of these names compare equal, so the result is fully determined although
        // std::sort is not stable.
        QStringList names {
            "Set 10", "set 1", "Set 2", "Bracket", "bracket v2", "Set 1b", "10 mm", "9 mm"};
        std::sort(names.begin(), names.end(),
            [](const QString &a, const QString &b) { return NaturalOrder::lessThan(a, b); });
        const QStringList expected {
            "9 mm", "10 mm", "Bracket", "bracket v2", "set 1", "Set 1b", "Set 2", "Set 10"};
        QCOMPARE(names, expected);
    }
};

TOLVAN_TEST_MAIN(NaturalOrderTest)
#include "tst_naturalorder.moc"
