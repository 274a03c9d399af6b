#include "TolvanTest.h"

#include "WexaCore/Library/BuildName.h"
#include "WexaCore/Library/ExportNamer.h"

#include <optional>

class NamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/tmp/gear.scad" << "gear";
        QTest::newRow("last extension only") << "/tmp/a.b.scad" << "a.b";
        QTest::newRow("main in src") << "/home/u/Gear/src/main.scad" << "Gear";
        QTest::newRow("main in project") << "/home/u/Gear/main.scad" << "Gear";
        QTest::newRow("main without extension") << "/home/u/Gear/src/main" << "Gear";
        QTest::newRow("case counts") << "/home/u/Gear/src/Main.scad" << "Main";
        QTest::newRow("other script in src") << "/home/u/Gear/src/gear.scad" << "gear";
        QTest::newRow("hidden file keeps its point") << "/tmp/.scad" << ".scad";
    }
    void displayName()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(ExportNamer::displayName(path), expected);
    }

    void sanitise_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("space and mark") << "Hello World!" << "Hello-World";
        QTest::newRow("dash runs") << "--a--b--" << "a-b";
        QTest::newRow("only disallowed") << "!@# $%" << "";
        QTest::newRow("allowed kept") << "a_b+c.d" << "a_b+c.d";
        QTest::newRow("accented letter") << QString::fromUtf8("Caf\u00e9 1") << "Caf-1";
        QTest::newRow("combining mark is one character")
            << QString::fromUtf8("xe\u0301e") << "x-e";
        QTest::newRow("emoji") << QString::fromUtf8("a\U0001F600b") << "a-b";
    }
    void sanitise()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ExportNamer::sanitise(text), expected);
    }

    void fileSafeDropsLeadingPointsAndCaps()
    {
        QCOMPARE(ExportNamer::fileSafe(QStringLiteral("..hidden.x")), QStringLiteral("hidden.x"));
        const QString longStem(1000, QLatin1Char('a'));
        QCOMPARE(ExportNamer::fileSafe(longStem).size(), ExportNamer::maxStemLength);
        QCOMPARE(ExportNamer::fileSafe(QStringLiteral("abc"), 2), QStringLiteral("ab"));
    }

    void cleaned_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("trimmed") << "  Tall  " << std::optional<QString>(QStringLiteral("Tall"));
        QTest::newRow("only blanks and breaks") << " \n\r\u2028 " << std::optional<QString>();
        QTest::newRow("empty") << "" << std::optional<QString>();
        QTest::newRow("two lines") << "first\nsecond"
                                   << std::optional<QString>(QStringLiteral("first second"));
        QTest::newRow("crlf gives two spaces")
            << "a\r\nb" << std::optional<QString>(QStringLiteral("a  b"));
        QTest::newRow("paragraph separator")
            << QString::fromUtf8("a\u2029b") << std::optional<QString>(QStringLiteral("a b"));
        QTest::newRow("inner spaces stay")
            << "a   b" << std::optional<QString>(QStringLiteral("a   b"));
        QTest::newRow("45 characters cut to 40")
            << QString(45, QLatin1Char('x')) << std::optional<QString>(QString(40, QLatin1Char('x')));
        QTest::newRow("cut keeps a trailing space")
            << QString(39, QLatin1Char('x')) + QStringLiteral(" yz")
            << std::optional<QString>(QString(39, QLatin1Char('x')) + QLatin1Char(' '));
        const QString flag = QString::fromUtf8("\U0001F1F8\U0001F1EA");
        QString flags;
        for (int i = 0; i < 41; ++i)
            flags += flag;
        QTest::newRow("counts perceived characters")
            << flags << std::optional<QString>(flags.left(flag.size() * 40));
    }
    void cleaned()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(BuildName::cleaned(typed), expected);
    }
};

TOLVAN_TEST_MAIN(NamesTest)
#include "tst_names.moc"
