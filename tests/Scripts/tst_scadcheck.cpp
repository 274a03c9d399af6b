#include "TolvanTest.h"

#include "ScadTestSupport.h"

#include "WexaCore/Scripts/OpenSCADLog.h"
#include "WexaCore/Scripts/ScadCheck.h"
#include "WexaCore/Scripts/ScadCode.h"

#include <QTemporaryDir>

using namespace ScadTestSupport;

namespace {

// Each finding as "<line> <severity> <message>", "-" for no line.
QStringList described(const QList<ScadFinding> &findings)
{
    QStringList list;
    for (const ScadFinding &finding : findings) {
        list << (finding.line ? QString::number(*finding.line) : QStringLiteral("-"))
                + (finding.severity == ScadFinding::Severity::error ? QStringLiteral(" error ")
                                                                    : QStringLiteral(" warning "))
                + finding.message;
    }
    return list;
}

} // namespace

class ScadCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void local_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const auto row = [](const char *name, const char *text, QStringList expected) {
            QTest::newRow(name) << QString::fromUtf8(text) << expected;
        };
        row("clean script", "w = 4; // [1:10]\nmodule m(a) {\n    cube([a, a, 1]);\n}\nm(w);\n",
            {});
        row("brackets in strings and comments", "echo(\"(]\"); // {\n/* ) */ x = \"[\";\n", {});
        row("square bracket closes a parenthesis", "x = f(1];\n",
            {"1 error Unmatched ']'", "1 error Unclosed '(' (expects ')')"});
        row("closing bracket on an empty stack", "}\nx = 1;\n", {"1 error Unmatched '}'"});
        row("unclosed blocks from the earliest", "module m() {\n  a = [1,\n",
            {"1 error Unclosed '{' (expects '}')", "2 error Unclosed '[' (expects ']')"});
        row("number without semicolon, comment behind", "x = 5 // five\ny = 6;\n",
            {"1 error Missing ';' at the end of the line"});
        row("with its semicolon", "x = 5; // five\n", {});
        row("ending in an operator", "x = 5 +\n    6;\n", {});
        row("next code line continues with a plus", "x = 5\n    + 6;\n", {});
        row("next code line past blanks and comments continues", "x = 5\n\n// note\n  ? 1 : 2;\n",
            {});
        row("equality test is no assignment", "if (a == b) echo(a)\n", {});
        row("call followed by an equals sign", "f() = 3\n", {});
        row("special variable", "$fn = 32\n", {"1 error Missing ';' at the end of the line"});
        row("string value", "s = \"abc\"\n", {"1 error Missing ';' at the end of the line"});
        row("vector value", "v = [1, 2]\ncube(v);\n",
            {"1 error Missing ';' at the end of the line"});
        row("argument alone inside a spread call", "cube(\n  size = 10\n);\n",
            {"2 error Missing ';' at the end of the line"});
        row("line that is only a comment", "// x = 1\n", {});
        row("inside a block comment", "/*\nx = 1\n*/\n", {});
        row("equals sign ending the line", "x =\n    5;\n", {});
        row("a bare name", "abc\n", {});
        row("last line without a break", "x = 1", {"1 error Missing ';' at the end of the line"});
        row("sorted by line, stable within a line", "a = 1\nb = (2\n",
            {"1 error Missing ';' at the end of the line", "2 error Unclosed '(' (expects ')')",
                "2 error Missing ';' at the end of the line"});
        row("empty text", "", {});
    }

    void local()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(described(ScadCheck::local(text)), expected);
    }

    // Strings keep their quotes, comments and annotations go whole; depth counts all three
    // bracket kinds and never drops below 0; a line that starts inside a span is marked.
    void code()
    {
        const QString text
            = QStringLiteral("} x = \"(\"; // [1:2]\nv = [f(\n/* { */ 1)]\r\ns = \"a\\\nb\";\n");
        ScadCode code(text);
        QString masked;
        QList<int> depths;
        QList<bool> inside;
        QList<TextRange> ranges;
        QList<TextRange> texts;
        QList<std::optional<qsizetype>> firsts;
        QList<std::optional<qsizetype>> lasts;
        while (code.next()) {
            QCOMPARE(code.index(), ranges.size());
            masked += QStringView(code.masked().data(), qsizetype(code.masked().size()));
            depths << code.line().depth;
            inside << code.line().insideSpan;
            ranges << code.line().range;
            texts << code.line().text;
            firsts << code.firstCode();
            lasts << code.lastCode();
        }
        QVERIFY(!code.next());
        QCOMPARE(masked,
            QStringLiteral("} x = \" \";         \nv = [f(\n        1)]\r\ns = \"  \n \";\n"));
        QCOMPARE(depths, (QList<int> {0, 0, 2, 0, 0, 0}));
        QCOMPARE(inside, (QList<bool> {false, false, false, false, true, false}));
        QCOMPARE(ranges[2], (TextRange {28, 13}));
        QCOMPARE(texts[2], (TextRange {28, 11}));
        QCOMPARE(lasts[0], std::optional<qsizetype>(9));
        QCOMPARE(firsts[4], std::optional<qsizetype>(50));
        // The text ends with a line break, so its last line is empty.
        QCOMPARE(ranges.size(), 6);
        QCOMPARE(ranges[5], (TextRange {53, 0}));
        QCOMPARE(firsts[5], std::nullopt);
    }

    void fromLog_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("warning naming a file and its line")
            << QStringLiteral("  WARNING: Ignoring unknown variable 'q' in file lib/other.scad, "
                              "line 12\t\n")
            << QStringList {QStringLiteral("12 warning WARNING: Ignoring unknown variable 'q' in "
                                           "file lib/other.scad, line 12")};
        QTest::newRow("both words make an error")
            << QStringLiteral("ERROR: after WARNING: x, line 3")
            << QStringList {QStringLiteral("3 error ERROR: after WARNING: x, line 3")};
        QTest::newRow("other pieces skipped, order kept")
            << QStringLiteral("Compiling design\r\nWARNING: a\rECHO: 1\x0b"
                              "ERROR: b line 2\x0c"
                              "Rendering\u2028WARNING: c\u2029\u0085ERROR: d")
            << QStringList {QStringLiteral("- warning WARNING: a"),
                   QStringLiteral("2 error ERROR: b line 2"),
                   QStringLiteral("- warning WARNING: c"), QStringLiteral("- error ERROR: d")};
        QTest::newRow("case as written")
            << QStringLiteral("error: x\nWarning: y") << QStringList {};
        QTest::newRow("empty log") << QString() << QStringList {};
    }

    void fromLog()
    {
        QFETCH(QString, log);
        QFETCH(QStringList, expected);
        QCOMPARE(described(ScadCheck::fromLog(log)), expected);
    }

    void lineNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::newRow("plain") << QStringLiteral("in file a.scad, line 12") << 12;
        QTest::newRow("any case, colon") << QStringLiteral("LINE: 7") << 7;
        QTest::newRow("tabs around the colon") << QStringLiteral("Line\t:\t3") << 3;
        QTest::newRow("colon without blanks") << QStringLiteral("line:12") << 12;
        QTest::newRow("in brackets") << QStringLiteral("(line 5)") << 5;
        QTest::newRow("first counting word wins") << QStringLiteral("line 12, line 13") << 12;
        QTest::newRow("search goes on past a word without a number")
            << QStringLiteral("line x, line 4") << 4;
        QTest::newRow("search goes on past zero") << QStringLiteral("line 0 line 9") << 9;
        QTest::newRow("part of a longer word") << QStringLiteral("deadline 3, pipeline 2") << 0;
        QTest::newRow("followed by a letter") << QStringLiteral("lines 5") << 0;
        QTest::newRow("followed by an underscore") << QStringLiteral("line_5") << 0;
        QTest::newRow("two colons") << QStringLiteral("line::12") << 0;
        QTest::newRow("word at the end") << QStringLiteral("at line") << 0;
        QTest::newRow("no word") << QStringLiteral("ERROR: x") << 0;
        QTest::newRow("digit run past 64 bits, then a real one")
            << QStringLiteral("line 123456789012345678901234567890 and line 8") << 8;
    }

    void lineNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QCOMPARE(OpenSCADLog::lineNumber(text).value_or(0), line);
    }

    // OpenSCAD's own log of a broken script, as the parse check gets it.
    void findingsFromOpenSCADsLog_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("expected");
        QTest::newRow("parser error")
            << QByteArray("a = 1;\n\nb = (2;\n") << QStringLiteral("3 error");
        QTest::newRow("unknown variable")
            << QByteArray("a = 1;\necho(q);\ncube(a);\n") << QStringLiteral("2 warning");
    }

    void findingsFromOpenSCADsLog()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, expected);
        QTemporaryDir work;
        const QString path = work.filePath(QStringLiteral("main.scad"));
        QVERIFY(TestFiles::write(path, script));
        const QByteArray log = openscadEcho(path, work.path());
        QVERIFY2(!log.startsWith("<openscad is not"), log.constData());
        const QStringList found = described(ScadCheck::fromLog(QString::fromUtf8(log)));
        QCOMPARE(found.size(), 1);
        QVERIFY2(
            found.first().startsWith(expected + QStringLiteral(" ")), qPrintable(found.first()));
    }
};

TOLVAN_TEST_MAIN(ScadCheckTest)
#include "tst_scadcheck.moc"
