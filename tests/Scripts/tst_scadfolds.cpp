#include "TolvanTest.h"

#include "WexaCore/Scripts/ScadFolds.h"
#include "WexaCore/Scripts/SourceText.h"

namespace {

// Each region as "<open>-<close> <key>" (the key holds the label).
QStringList described(const QList<ScadFolds::Region> &regions)
{
    QStringList list;
    for (const ScadFolds::Region &region : regions) {
        list << QString::number(region.openLine) + QLatin1Char('-')
                + QString::number(region.closeLine) + QLatin1Char(' ') + region.key;
        if (!region.key.startsWith(region.label))
            list << QStringLiteral("<key does not start with its label>");
    }
    return list;
}

} // namespace

class ScadFoldsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void regions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const auto row = [](const char *name, const char *text, QStringList expected) {
            QTest::newRow(name) << QString::fromUtf8(text) << expected;
        };
        row("empty text", "", {});
        row("module with its brace on the declaration", "module gear(teeth = 12) {\n  cube();\n}\n",
            {"1-3 module gear(teeth = 12)"});
        row("brace alone below the declaration", "module base()\n{\n  cube();\n}\n",
            {"2-4 module base()"});
        row("brace alone on line 1", "{\ncube();\n}\n", {"1-3 block"});
        row("brace alone below an empty line", "x = 1;\n\n{\ncube();\n}\n", {"3-5 block"});
        row("run of lone braces named by the line above", "for (i = [0:2])\n{\n{\ncube();\n}\n}\n",
            {"2-6 for (i = [0:2])", "3-5 for (i = [0:2])#2"});
        row("same labels counted", "if (a) {\nx();\n}\nif (a) {\ny();\n}\nif (a) {\nz();\n}\n",
            {"1-3 if (a)", "4-6 if (a)#2", "7-9 if (a)#3"});
        row("else branch keeps its closing brace", "if (a) {\n  x();\n} else {\n  y();\n}\n",
            {"1-3 if (a)", "3-5 } else"});
        row("nested, inner first on one line", "union() { difference() {\ncube();\n}\n}\n",
            {"1-3 union()", "1-4 union()#2"});
        row("nested on separate lines", "module m() {\n  for (i = [1:3]) {\n    cube(i);\n  }\n}\n",
            {"1-5 module m()", "2-4 for (i = [1:3])"});
        row("braces in strings and comments make none",
            "echo(\"{\");\n// {\n/* {\n} */\nx = \"}\";\n", {});
        row("commented-out block makes none", "/*\nmodule old() {\n  cube();\n}\n*/\n", {});
        row("braces in an annotation comment count", "/* [Tab] {\n */ }\n", {"1-2 /* [Tab]"});
        row("one-line block makes none", "module m() { cube(); }\n", {});
        row("unclosed brace makes none", "module m() {\ncube();\n", {});
        row("stray closing brace ignored", "}\nmodule m() {\n}\n", {"2-3 module m()"});
        row("CR and CR LF breaks", "module a() {\r\n}\rmodule b() {\r}\n",
            {"1-2 module a()", "3-4 module b()"});
        const QString name = QStringLiteral("module ") + QString(70, QLatin1Char('n'));
        QTest::newRow("label cut to 60 characters")
            << name + QStringLiteral("() {\n}\n")
            << QStringList {QStringLiteral("1-2 ") + name.left(60)};
        const QString face = QStringLiteral("\U0001F600");
        QTest::newRow("60 user-perceived characters, not units")
            << QStringLiteral("// ") + face.repeated(70) + QStringLiteral("\n{\n}\n")
            << QStringList {QStringLiteral("2-3 // ") + face.repeated(57)};
    }

    void regions()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(described(ScadFolds::regions(text)), expected);
    }

    void labelStepsBackAtMostTwentyLines()
    {
        QString text = QStringLiteral("named()\n");
        for (int k = 0; k < 21; ++k)
            text += QStringLiteral("{\n");
        text += QStringLiteral("x();\n");
        for (int k = 0; k < 21; ++k)
            text += QStringLiteral("}\n");
        const QList<qsizetype> starts = SourceText::lineStarts(text);
        QCOMPARE(ScadFolds::label(21, starts, text), QStringLiteral("named()"));
        QCOMPARE(ScadFolds::label(22, starts, text), QStringLiteral("block"));
        QCOMPARE(ScadFolds::label(99, starts, text), QStringLiteral("block"));
    }

    void hiddenRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("openLine");
        QTest::addColumn<int>("closeLine");
        QTest::addColumn<QString>("hidden");
        const QString text = QStringLiteral("m() {\n  a();\n  b();\n}\n");
        QTest::newRow("lines between stay hidden")
            << text << 1 << 4 << QStringLiteral("  a();\n  b();\n");
        QTest::newRow("closing on the next line") << text << 1 << 2 << QString();
        QTest::newRow("open line below 1") << text << 0 << 4 << QString();
        QTest::newRow("open not before close") << text << 3 << 3 << QString();
        QTest::newRow("no line after the open line")
            << QStringLiteral("m() {") << 1 << 3 << QString();
        QTest::newRow("text shorter than the close line")
            << QStringLiteral("m() {\n  a();") << 1 << 9 << QStringLiteral("  a();");
    }

    void hiddenRange()
    {
        QFETCH(QString, text);
        QFETCH(int, openLine);
        QFETCH(int, closeLine);
        QFETCH(QString, hidden);
        const ScadFolds::Region region {
            openLine, closeLine, QStringLiteral("m()"), QStringLiteral("m()")};
        const TextRange range = region.hiddenRange(SourceText::lineStarts(text), text.size());
        if (hidden.isEmpty())
            QCOMPARE(range, TextRange {});
        else
            QCOMPARE(text.mid(range.location, range.length), hidden);
    }

    void maskBlanksStringsAndPlainComments()
    {
        const QString text = QStringLiteral("a = \"{x}\"; // }\n/* [T] { */ /* {\n} */ b\n");
        const QString masked = ScadFolds::maskCommentsAndStrings(text);
        QCOMPARE(masked, QStringLiteral("a =      ;     \n/* [T] { */     \n     b\n"));
    }
};

TOLVAN_TEST_MAIN(ScadFoldsTest)
#include "tst_scadfolds.moc"
