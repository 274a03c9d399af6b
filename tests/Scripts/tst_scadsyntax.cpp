#include "TolvanTest.h"

#include "WexaCore/Scripts/ScadSyntax.h"

namespace {

// Each span as "<kind> <location> <text>", easy to read in a failure.
QStringList described(const QString &text)
{
    QStringList list;
    for (const ScadSyntax::Span &span : ScadSyntax::spans(text)) {
        QString kind;
        QDebug(&kind).noquote() << span.kind;
        list << kind.trimmed() + QLatin1Char(' ') + QString::number(span.range.location)
                + QLatin1Char(' ') + text.mid(span.range.location, span.range.length);
    }
    return list;
}

} // namespace

class ScadSyntaxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const auto row = [](const char *name, const char *text, QStringList expected) {
            QTest::newRow(name) << QString::fromUtf8(text) << expected;
        };
        row("empty text", "", {});
        row("special variable without blanks", "$fn=64;", {"keyword 0 $fn", "number 4 64"});
        row("customizer annotation", "w = 4; // [1:10]", {"number 4 4", "annotation 7 // [1:10]"});
        row("group header in a block comment", "/* [Size] */", {"annotation 0 /* [Size] */"});
        row("annotation after blanks and a break", "/*\n  [Tab] */",
            {"annotation 0 /*\n  [Tab] */"});
        row("empty comments", "//\n/**/", {"comment 0 //", "comment 3 /**/"});
        row("slash star slash is unterminated", "/*/ x", {"comment 0 /*/ x"});
        row("unterminated block comment runs to the end", "a /* b\n{ c", {"comment 2 /* b\n{ c"});
        row("block comments do not nest", "/* /* */ */",
            {
                "comment 0 /* /* */",
            });
        row("line comment stops before CR", "// a\rif", {"comment 0 // a", "keyword 5 if"});
        row("unterminated string stops at its line's end", "s = \"ab\nx", {"string 4 \"ab"});
        row("backslash carries a string over the break", "\"a\\\nb\" 1",
            {"string 0 \"a\\\nb\"", "number 7 1"});
        row("escaped quote and backslash", "\"a\\\"b\\\\\" 2",
            {"string 0 \"a\\\"b\\\\\"", "number 9 2"});
        row("backslash at the very end", "\"a\\", {"string 0 \"a\\"});
        row("comment marks inside a string", "\"// /*\" x", {"string 0 \"// /*\""});
        row("string inside a comment", "// \"a\"", {"comment 0 // \"a\""});
        row("keywords exact case only", "module Module modules echo",
            {"keyword 0 module", "keyword 22 echo"});
        row("all the keywords",
            "module function if else for let each include use return assert echo true false "
            "undef",
            {"keyword 0 module", "keyword 7 function", "keyword 16 if", "keyword 19 else",
                "keyword 24 for", "keyword 28 let", "keyword 32 each", "keyword 37 include",
                "keyword 45 use", "keyword 49 return", "keyword 56 assert", "keyword 63 echo",
                "keyword 68 true", "keyword 73 false", "keyword 79 undef"});
        row("scientific numbers", "1e5 1.5E-3 2e+7",
            {"number 0 1e5", "number 4 1.5E-3", "number 11 2e+7"});
        row("exponent needs a digit", "1e 3e+x", {"number 0 1", "number 3 3"});
        row("leading and trailing points", ".5 5. .", {"number 0 .5", "number 3 5."});
        row("minus is not part of a number", "-2", {"number 1 2"});
        row("digits inside a name", "x2 a_1b $fa2", {"keyword 8 $fa2"});
        row("digits followed by letters", "12mm", {"number 0 12"});
        row("dollar only as first unit", "a$b", {"keyword 1 $b"});
        row("letters beyond ASCII are skipped", "é1 if", {"number 1 1", "keyword 3 if"});
        row("dotted numbers", "1.2.3", {"number 0 1.2", "number 3 .3"});
    }

    void spans()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(described(text), expected);
    }

    // Spans come in text order, never overlap and stay inside the text, whatever the input.
    void spansAreOrderedOverMixedText()
    {
        QString text;
        const QString pieces[] = {QStringLiteral("\""), QStringLiteral("/*"), QStringLiteral("*/"),
            QStringLiteral("//"), QStringLiteral("\n"), QStringLiteral("\\"), QStringLiteral("1e"),
            QStringLiteral(".5"), QStringLiteral("$x"), QStringLiteral("if "), QStringLiteral("\r"),
            QStringLiteral("[")};
        quint32 seed = 7;
        for (int k = 0; k < 4000; ++k) {
            seed = seed * 1664525u + 1013904223u;
            text += pieces[(seed >> 16) % 12];
        }
        qsizetype end = 0;
        for (const ScadSyntax::Span &span : ScadSyntax::spans(text)) {
            QVERIFY(span.range.location >= end);
            QVERIFY(span.range.length > 0);
            end = span.range.end();
        }
        QVERIFY(end <= text.size());
    }
};

TOLVAN_TEST_MAIN(ScadSyntaxTest)
#include "tst_scadsyntax.moc"
