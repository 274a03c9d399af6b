/*
 * Checks how a command is split into plain and marked pieces, with each hidden or misleading
 * character replaced by a mark that names its code point, and how a path is fitted onto at most
 * two lines. Qt Test runs each check once per row of its matching _data slot. Command rows list
 * the exact pieces expected. Path rows give only a path and a width, so that check tests rules
 * that hold wherever the font puts the breaks.
 */
#include "WidgetTest.h"

#include "App/Chat/CommandText.h"
#include "App/Chat/PathLines.h"

#include <QFontMetrics>

using Pieces = QList<CommandText::Piece>;

namespace {

CommandText::Piece plain(const char16_t *text)
{
    return {QString::fromUtf16(text), false};
}

// The mark is decoded as UTF-8, so the angle brackets written as escapes in the rows need a
// compiler whose narrow strings are UTF-8.
CommandText::Piece marked(const char *mark)
{
    return {QString::fromUtf8(mark), true};
}

} // namespace

// What the approval sheet makes of a command and a folder before it shows them.
class CommandTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void visible_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Pieces>("pieces");
        QTest::newRow("plain command")
            << QString("ls -la | wc -l") << Pieces {plain(u"ls -la | wc -l")};
        QTest::newRow("several lines and a tab stay")
            << QString("make\n\tmake test") << Pieces {plain(u"make\n\tmake test")};
        QTest::newRow("right-to-left override")
            << QString::fromUtf16(u"echo safe\u202E;hs.mr- mr")
            << Pieces {plain(u"echo safe"), marked("\u27E8U+202E\u27E9"), plain(u";hs.mr- mr")};
        // Hidden characters next to each other get a mark each, and no empty plain piece appears
        // between them or after the last one.
        QTest::newRow("isolates and marks")
            << QString::fromUtf16(u"a\u2066b\u2069\u200Ec\u061C")
            << Pieces {plain(u"a"), marked("\u27E8U+2066\u27E9"), plain(u"b"),
                   marked("\u27E8U+2069\u27E9"), marked("\u27E8U+200E\u27E9"), plain(u"c"),
                   marked("\u27E8U+061C\u27E9")};
        QTest::newRow("zero-width characters")
            << QString::fromUtf16(u"r\u200Bm -\u200Crf\u200D\u2060\uFEFF")
            << Pieces {plain(u"r"), marked("\u27E8U+200B\u27E9"), plain(u"m -"),
                   marked("\u27E8U+200C\u27E9"), plain(u"rf"), marked("\u27E8U+200D\u27E9"),
                   marked("\u27E8U+2060\u27E9"), marked("\u27E8U+FEFF\u27E9")};
        // A carriage return is marked, unlike the newline and the tab above, which stay as text.
        QTest::newRow("carriage return hides what came before")
            << QString("rm -rf ~\recho hello")
            << Pieces {plain(u"rm -rf ~"), marked("\u27E8U+000D\u27E9"), plain(u"echo hello")};
        QTest::newRow("terminal escape and delete")
            << QString("echo \x1b[2Jx\x7f")
            << Pieces {plain(u"echo "), marked("\u27E8U+001B\u27E9"), plain(u"[2Jx"),
                   marked("\u27E8U+007F\u27E9")};
        QTest::newRow("spaces that are not spaces")
            << QString::fromUtf16(u"rm\u00A0-rf\u3000x\u2028y")
            << Pieces {plain(u"rm"), marked("\u27E8U+00A0\u27E9"), plain(u"-rf"),
                   marked("\u27E8U+3000\u27E9"), plain(u"x"), marked("\u27E8U+2028\u27E9"),
                   plain(u"y")};
        // U+E0041 takes two UTF-16 units but must give one mark with the whole code point, so the
        // text cannot be judged unit by unit.
        QTest::newRow("a tag character beyond the first plane") << QString::fromUcs4(
            U"ok\U000E0041") << Pieces {plain(u"ok"), marked("\u27E8U+E0041\u27E9")};
        QTest::newRow("letters of other scripts and accents stay")
            << QString::fromUtf16(u"echo \u00E9te\u0301 \u05E9\u05DC\u05D5\u05DD \U0001F600")
            << Pieces {plain(u"echo \u00E9te\u0301 \u05E9\u05DC\u05D5\u05DD \U0001F600")};
        QTest::newRow("variation selector") << QString::fromUtf16(
            u"a\uFE0Fb") << Pieces {plain(u"a"), marked("\u27E8U+FE0F\u27E9"), plain(u"b")};
    }

    void visible()
    {
        QFETCH(QString, command);
        QFETCH(Pieces, pieces);
        const Pieces shown = CommandText::visible(command);
        // Sizes are compared first because a failed QCOMPARE leaves the slot, which keeps the loop
        // from indexing past the end of the expected pieces.
        QCOMPARE(shown.size(), pieces.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown[i].text, pieces[i].text);
            QCOMPARE(shown[i].marked, pieces[i].marked);
        }
        qsizetype marks = 0;
        for (const CommandText::Piece &piece : pieces)
            marks += piece.marked ? 1 : 0;
        // The count must agree with the marked pieces: the isolates row has four of them, so
        // hiddenCount must give 4.
        QCOMPARE(CommandText::hiddenCount(command), int(marks));
    }

    void pathLines_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("width");
        QTest::newRow("fits one line") << "/home/ann/Box" << 400;
        QTest::newRow("needs two lines")
            << "/home/ann/Documents/Tolvan/Projects/Workshop/Brackets/Shelf bracket" << 300;
        QTest::newRow("needs many lines")
            << "/home/ann/Documents/Tolvan/Projects/Workshop/Brackets/Shelf bracket/a/very/deep/"
               "folder/that/goes/on/and/on/and/on/until/the/last/one/Final part"
            << 300;
        // Each emoji is a surrogate pair, so a break placed by counting units could land inside
        // one.
        QTest::newRow("characters of two units")
            << QString::fromUtf16(u"/home/\U0001F600\U0001F600\U0001F600\U0001F600/\U0001F600"
                                  u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600/x/y/z"
                                  u"/\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600/end")
            << 60;
    }

    void pathLines()
    {
        QFETCH(QString, path);
        QFETCH(int, width);
        const QFontMetrics metrics(Theme::Fonts::mono());
        const QStringList lines = PathLines::fit(path, metrics, width, 2).split(QLatin1Char('\n'));
        QVERIFY(lines.size() <= 2);
        for (const QString &line : lines) {
            QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
            // toUcs4 turns a lone surrogate into U+FFFD, so finding one means that a pair was
            // split.
            QVERIFY2(line.toUcs4().indexOf(0xFFFD) < 0, qPrintable(line));
        }
        // A line break is the only thing that may be added to a path that is not shortened, so the
        // joined lines must equal the path.
        const QString joined = lines.join(QString());
        if (!joined.contains(QStringLiteral("\u2026"))) {
            QCOMPARE(joined, path);
            return;
        }
        // Shortened in the middle: the start and the end both stay.
        QCOMPARE(lines.size(), 2);
        QVERIFY(path.startsWith(lines[0]));
        QVERIFY(lines[1].startsWith(QStringLiteral("\u2026")));
        QVERIFY(path.endsWith(lines[1].mid(1)));
        // The last folder name must survive whole, such as "Final part" in the long row, whatever
        // is cut before it.
        QVERIFY(lines[1].endsWith(path.section(QLatin1Char('/'), -1)));
    }
};

TOLVAN_WIDGET_TEST_MAIN(CommandTextTest)
#include "tst_commandtext.moc"
