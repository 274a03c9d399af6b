/*
 * Compares what TextDiff::unified returns with expected diffs. A table of before and after pairs
 * feeds one comparison, and a second test checks the line cap from both sides. Texts that are
 * equal give an empty diff, with no closing count.
 */
#include "TolvanTest.h"

#include "WexaCore/Scripts/TextDiff.h"

class TextDiffTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unified_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("diff");
        QTest::newRow("equal") << "a\nb"
                               << "a\nb"
                               << "";
        QTest::newRow("one line changed")
            << "width = 10;\ndepth = 5;\ncube();"
            << "width = 12;\ndepth = 5;\ncube();"
            << "-width = 10;\n+width = 12;\n depth = 5;\n cube();\n— 1 line removed, 1 line added";
        QTest::newRow("lines added at the end") << "a"
                                                << "a\nb\nc"
                                                << " a\n+b\n+c\n— 0 lines removed, 2 lines added";
        QTest::newRow("lines removed in the middle")
            << "a\nb\nc\nd"
            << "a\nd"
            << " a\n-b\n-c\n d\n— 2 lines removed, 0 lines added";
        // An empty text counts as one empty line, so the diff removes that line, shown as a bare
        // minus, and adds x.
        QTest::newRow("from nothing") << ""
                                      << "x"
                                      << "-\n+x\n— 1 line removed, 1 line added";
        // The final line feed opens one more, empty line, and that line is the one removed.
        QTest::newRow("trailing line feed differs") << "a\n"
                                                    << "a"
                                                    << " a\n-\n— 1 line removed, 0 lines added";
        // Keeping x or keeping y gives an equally short diff; with the removal of x put first, y
        // is the line kept.
        QTest::newRow("prefers removal on ties") << "x\ny"
                                                 << "y\nx"
                                                 << "-x\n y\n+x\n— 1 line removed, 1 line added";
    }

    void unified()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, diff);
        QCOMPARE(TextDiff::unified(before, after), diff);
    }

    void longTextsGiveTheirLineCounts()
    {
        const QString lines = QString(QStringLiteral("line\n")).repeated(TextDiff::lineCap);
        // lineCap line feeds make lineCap + 1 lines.
        QCOMPARE(TextDiff::unified(lines, QStringLiteral("short")),
            QStringLiteral("Too long to diff line by line (1201 lines now, 1 after)."));
        // Without its last line feed the text has exactly lineCap lines and is still diffed. The
        // added x turns the last line into "linex", hence one removal and one addition.
        const QString atCap = lines.chopped(1);
        QVERIFY(TextDiff::unified(atCap, atCap + QStringLiteral("x"))
                    .endsWith(QStringLiteral("— 1 line removed, 1 line added")));
    }
};

TOLVAN_TEST_MAIN(TextDiffTest)
#include "tst_textdiff.moc"
