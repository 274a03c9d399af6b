/*
 * Tests the conversion between doubles and text in NumberText. format() keeps the digits needed to
 * read a number back, rounded() limits the decimals and drops trailing zeros, and fixed() keeps
 * exactly the decimals asked for. parse() takes plain decimal notation and gives an empty optional
 * for anything else. The last test repeats all four under a locale with a decimal comma, since
 * none of them may depend on the process locale.
 */
#include "TolvanTest.h"

#include "WexaCore/Support/NumberText.h"

#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <limits>

class NumberTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        // The sign of negative zero is dropped, so "-0" never appears.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("whole") << 42.0 << "42";
        QTest::newRow("negative whole") << -7.0 << "-7";
        QTest::newRow("tenth") << 0.1 << "0.1";
        // The sum is not the double nearest to 0.3, so writing "0.3" would read back as a
        // different number.
        QTest::newRow("sum without noise") << 0.1 + 0.2 << "0.30000000000000004";
        // This row and the next mark the border: whole numbers below 1e15 are written out in full,
        // and from there on the exponent form takes over.
        QTest::newRow("just below 1e15") << 999999999999999.0 << "999999999999999";
        QTest::newRow("1e15 is not written as an integer") << 1e15 << "1e+15";
        QTest::newRow("large") << 1e20 << "1e+20";
        QTest::newRow("small") << 2.5e-7 << "2.5e-07";
        QTest::newRow("fraction") << -12.75 << "-12.75";
    }

    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberText::format(value), text);
    }

    void rounded_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 3.0 << 4 << "3";
        QTest::newRow("half") << 2.5 << 4 << "2.5";
        QTest::newRow("third") << 1.0 / 3.0 << 4 << "0.3333";
        QTest::newRow("three decimals kept") << 12345.678 << 4 << "12345.678";
        QTest::newRow("rounded up") << 1.23456789 << 4 << "1.2346";
        QTest::newRow("sum without noise") << 0.1 + 0.2 << 4 << "0.3";
        // Four decimals leave -0.0000, which has to lose its sign along with its zeros.
        QTest::newRow("negative rounds to zero") << -0.00001 << 4 << "0";
        QTest::newRow("negative zero") << -0.0 << 4 << "0";
        QTest::newRow("negative") << -12.75 << 4 << "-12.75";
        // Unlike format(), which gives "1e+20" for the same value.
        QTest::newRow("no exponent for large") << 1e20 << 4 << "100000000000000000000";
        QTest::newRow("no exponent for small") << 2.5e-7 << 4 << "0";
        QTest::newRow("no decimals") << 2.6 << 0 << "3";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 4 << "inf";
    }

    void rounded()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(NumberText::rounded(value, decimals), text);
    }

    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // The difference from rounded(), which would give "20" here.
        QTest::newRow("trailing zero kept") << 20.0 << 1 << "20.0";
        QTest::newRow("rounded") << 12.46 << 1 << "12.5";
        QTest::newRow("no decimals") << 2.6 << 0 << "3";
        QTest::newRow("negative") << -0.5 << 1 << "-0.5";
        QTest::newRow("no exponent for large") << 1e20 << 1 << "100000000000000000000.0";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 1 << "inf";
    }

    void fixed()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(NumberText::fixed(value, decimals), text);
    }

    void formatRoundTrips_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("third") << 1.0 / 3.0;
        QTest::newRow("pi") << 3.141592653589793;
        // The smallest positive double, where a loss of digits or an underflow would give zero.
        QTest::newRow("tiny") << std::numeric_limits<double>::denorm_min();
        // Rounding the text even slightly upwards could make this overflow, which parse() refuses.
        QTest::newRow("huge") << std::numeric_limits<double>::max();
        QTest::newRow("negative") << -0.000123456789;
    }

    void formatRoundTrips()
    {
        QFETCH(double, value);
        const auto back = NumberText::parse(NumberText::format(value));
        // Checked before the dereference below, as parse() may return nothing.
        QVERIFY(back);
        QCOMPARE(*back, value);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "12" << true << 12.0;
        QTest::newRow("plus sign") << "+3.5" << true << 3.5;
        QTest::newRow("minus sign") << "-0.25" << true << -0.25;
        QTest::newRow("leading dot") << ".5" << true << 0.5;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("upper exponent") << "2.5E-2" << true << 0.025;
        // In this and the other refused rows the 0.0 only fills the column; parse() below never
        // compares it.
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank") << " " << false << 0.0;
        QTest::newRow("leading blank") << " 1" << false << 0.0;
        QTest::newRow("trailing blank") << "1 " << false << 0.0;
        QTest::newRow("comma decimal") << "1,5" << false << 0.0;
        // rounded() and fixed() can write "inf", but it does not read back: parse() accepts finite
        // numbers only. The C library's strtod() would take this row, "nan" and "0x10".
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        QTest::newRow("trailing text") << "3mm" << false << 0.0;
        // Well formed, but beyond the largest double, about 1.8e308; it has to fail and not turn
        // into infinity.
        QTest::newRow("overflow") << "1e999" << false << 0.0;
        QTest::newRow("double sign") << "+-1" << false << 0.0;
        // U+0663 is the Arabic-Indic digit three. Unicode counts it as a digit, but only ASCII
        // digits are accepted.
        QTest::newRow("arabic digits") << QString::fromUtf8("\u0663") << false << 0.0;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto parsed = NumberText::parse(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, value);
    }

    // Qt sets the C library's locale from the environment; data text must not follow it. A
    // locale with a decimal comma is compiled for the test when the system has none.
    void ignoresProcessLocale()
    {
        // Copied into a QByteArray because a later setlocale() call may overwrite the string it
        // returned.
        const QByteArray saved = std::setlocale(LC_NUMERIC, nullptr);
        QTemporaryDir compiled;
        // A null result means the locale is not installed, and the current one stays in force.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
            const int status = QProcess::execute(QStringLiteral("localedef"),
                {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                    QStringLiteral("UTF-8"), compiled.filePath(QStringLiteral("de_DE.UTF-8"))});
            // QProcess::execute() gives a negative status if localedef cannot be started, so a
            // missing tool fails here as well.
            QCOMPARE(status, 0);
            // Tells glibc where to look for compiled locales, so it has to be set before the
            // second attempt.
            qputenv("LOCPATH", QFile::encodeName(compiled.path()));
            QVERIFY(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"));
        }
        // Proves that the comma is really in force; without it the checks below would pass and
        // show nothing.
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));
        // The results are only collected here and compared after the locale is restored. A failing
        // QCOMPARE leaves the function at once and would carry the comma into whatever runs next.
        const QString text = NumberText::format(1.5);
        const QString decimals = NumberText::rounded(1.25, 4);
        const QString fixed = NumberText::fixed(0.5, 1);
        const auto parsed = NumberText::parse(QStringLiteral("2.25"));
        std::setlocale(LC_NUMERIC, saved.constData());
        qunsetenv("LOCPATH");
        QCOMPARE(text, QStringLiteral("1.5"));
        QCOMPARE(decimals, QStringLiteral("1.25"));
        QCOMPARE(fixed, QStringLiteral("0.5"));
        QVERIFY(parsed);
        QCOMPARE(*parsed, 2.25);
    }
};

TOLVAN_TEST_MAIN(NumberTextTest)
#include "tst_numbertext.moc"
