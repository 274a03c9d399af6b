#include "TolvanTest.h"

#include "ScadTestSupport.h"

#include "WexaCore/Scripts/ScadFormat.h"
#include "WexaCore/Scripts/SourceBuffer.h"
#include "WexaCore/Scripts/SourceFile.h"

#include <QTemporaryDir>

using namespace ScadTestSupport;

class ScadFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const char *text, const char *expected) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(expected);
        };
        row("empty text", "", "");
        row("blank lines become empty", "  \n\t\n", "\n\n");
        row("module body", "module m() {\ncube(1);\n      sphere(2);\n}\n",
            "module m() {\n    cube(1);\n    sphere(2);\n}\n");
        row("else branch one level less", "if (a) {\n  x();\n  } else {\ny();\n}",
            "if (a) {\n    x();\n} else {\n    y();\n}");
        row("vector and call spread over lines", "v = [1,\n2, [3,\n4]];\necho(v,\n  len(v)\n);\n",
            "v = [1,\n    2, [3,\n        4]];\necho(v,\n    len(v)\n);\n");
        row("stray closing brace stays at the margin", "}\n  }\nx = 1;\n", "}\n}\nx = 1;\n");
        row("trailing blanks after code trimmed", "x = 1;   \t\n", "x = 1;\n");
        row("breaks outside strings become LF", "a = 1;\r\nb = 2;\rc = 3;\n",
            "a = 1;\nb = 2;\nc = 3;\n");
        row("multi-line string kept with its blanks",
            "module m() {\n  s = \"a   \n   b {\n}\";\n    echo(s);\n}\n",
            "module m() {\n    s = \"a   \n   b {\n}\";\n    echo(s);\n}\n");
        row("string carried by a backslash", "module m() {\necho(\"a \\\n      b\");\n}\n",
            "module m() {\n    echo(\"a \\\n      b\");\n}\n");
        row("lone CR inside a string kept", "module m() {\n  echo(\"a\r  b\");\n}\n",
            "module m() {\n    echo(\"a\r  b\");\n}\n");
        row("CR LF inside a string kept", "  echo(\"a\r\n  b\");\n", "echo(\"a\r\n  b\");\n");
        row("lone CR inside a line comment kept with what follows",
            "module m() {\n// off\r   echo(1);\n}\n", "module m() {\n    // off\r   echo(1);\n}\n");
        row("blanks at the end of a line comment kept", "  x = 1; // note   \n",
            "x = 1; // note   \n");
        row("block comment lines copied exactly",
            "module m() {\n/* a {\n      b   \n  */ cube();\n}\n",
            "module m() {\n    /* a {\n      b   \n  */ cube();\n}\n");
        row("quote in an include path is no string",
            "include <a\"b.scad>\nmodule m() {\necho(\"p\n  q\");\n}\n",
            "include <a\"b.scad>\nmodule m() {\n    echo(\"p\n  q\");\n}\n");
        row("no final break", "module m() {\ncube();\n}", "module m() {\n    cube();\n}");
    }

    void formats()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString formatted = ScadFormat::format(text);
        QCOMPARE(formatted, expected);
        QCOMPARE(ScadFormat::format(formatted), formatted);
    }

    // 100,000 open braces on one line and a closing brace on each of the next lines would
    // take about 40 GB of indentation.
    void deepNestingThatCouldNeverBeSavedIsLeftAsItIs()
    {
        const QString text
            = QString(100000, QLatin1Char('{')) + QStringLiteral("\n}").repeated(100000);
        QCOMPARE(ScadFormat::format(text), text);
        const QString modest = QStringLiteral("{{\n}\n}\n");
        QCOMPARE(ScadFormat::format(modest), QStringLiteral("{{\n    }\n}\n"));
    }

    // The formatted script is saved through the source buffer as the editor does, and OpenSCAD
    // itself must echo the same values for it as for the script as written.
    void leavesMeaningUnchanged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("echoLines");
        QTest::newRow("brackets and customizer") << QStringLiteral("brackets.scad") << 5;
        QTest::newRow("multi-line strings and CRs") << QStringLiteral("strings.scad") << 7;
        QTest::newRow("comments hiding code") << QStringLiteral("comments.scad") << 5;
        QTest::newRow("CR LF script") << QStringLiteral("crlf.scad") << 2;
    }

    void leavesMeaningUnchanged()
    {
        QFETCH(QString, name);
        QFETCH(int, echoLines);
        QTemporaryDir work;
        const QString original = fixture(name);
        const QString copy = work.filePath(name);
        QVERIFY(QFile::copy(original, copy));

        SourceBuffer buffer(copy, SourceFile::read(copy, SourceFile::limit));
        buffer.text = ScadFormat::format(buffer.text);
        QVERIFY2(buffer.isDirty(), "The fixture should need formatting.");
        QCOMPARE(ScadFormat::format(buffer.text), buffer.text);
        buffer.save(SourceFile::limit);

        const QByteArray before = openscadEcho(original, work.path());
        const QByteArray after = openscadEcho(copy, work.path());
        QVERIFY2(!before.startsWith('<'), before.constData());
        QVERIFY2(!before.contains("ERROR") && !before.contains("WARNING"), before.constData());
        QCOMPARE(before.count("ECHO:"), echoLines);
        QCOMPARE(after, before);
    }

    void crlfScriptStaysCrlfWhenFormatted()
    {
        QTemporaryDir work;
        const QString copy = work.filePath(QStringLiteral("crlf.scad"));
        QVERIFY(QFile::copy(fixture(QStringLiteral("crlf.scad")), copy));
        SourceBuffer buffer(copy, SourceFile::read(copy, SourceFile::limit));
        QCOMPARE(buffer.lineEnding, SourceBuffer::LineEnding::crlf);
        buffer.text = ScadFormat::format(buffer.text);
        buffer.save(SourceFile::limit);

        const QByteArray disk = TestFiles::read(copy);
        QCOMPARE(disk.count('\n'), 8);
        QCOMPARE(disk.count("\r\n"), 8);
        QVERIFY(disk.contains("\r\n    echo(str(\"box \", s));\r\n"));
    }
};

TOLVAN_TEST_MAIN(ScadFormatTest)
#include "tst_scadformat.moc"
