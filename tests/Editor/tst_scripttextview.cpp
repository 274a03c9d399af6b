/*
 * Tests the script's text view by itself, without a studio or a model behind it: its colours, the
 * edits it reports, its folds, its markers and its layout. Two checks come back throughout: the
 * colours shown are compared with a scan of the whole text, and the edits from the edited signal
 * are replayed on the starting text and compared with the document. Part of the colouring and some
 * of the folds come in later turns of the event loop, so a check made at once and a polled one
 * mean different things, and the order of the steps matters. Lines count from 1 in the view's own
 * calls and from 0 in the document's blocks.
 */
#include "TextViewTest.h"
#include "WidgetTest.h"

#include "App/Editor/LineRuler.h"
#include "App/Editor/ScadHighlighter.h"
#include "App/Editor/ScriptTextView.h"
#include "App/Editor/SourceFoldController.h"
#include "App/Editor/SourceFont.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Scripts/ScadFolds.h"
#include "WexaCore/Scripts/ScadFormat.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

#include <algorithm>

using TextViewTest::lineColours;
using TextViewTest::placeCaret;
using TextViewTest::scannedColours;
using TextViewTest::shownColours;
using TextViewTest::takeEdits;

namespace {

const QString boxes = QStringLiteral("module box(size) {\n" // 1
                                     "    cube(size);\n" // 2
                                     "    translate([0, 0, 1])\n" // 3
                                     "        sphere(2);\n" // 4
                                     "}\n" // 5
                                     "module lid() {\n" // 6
                                     "    cylinder(r = 3);\n" // 7
                                     "}\n" // 8
                                     "box(4);\n"); // 9

// The 1-based numbers of the rows in view, from the top down. Folded lines are missing from it, so
// a fold shows up as a gap: 1, 5, 6, 7 with the first block closed.
QList<int> numberedLines(const ScriptTextView &view)
{
    QList<int> lines;
    for (const ScriptTextView::VisibleLine &visible : view.visibleLines())
        lines.append(visible.line);
    return lines;
}

// Lines replaced at a 0-based line of a document: `removedLines` whole lines, then `inserted`.
struct LineEdit
{
    // With no lines removed, the text is inserted in front of the line; with an empty text, the
    // lines are just removed.
    int line = 0;
    int removedLines = 0;
    QString inserted;
};

} // namespace

// Lets the edits travel through the QVariant columns of the test data. The macro specialises a
// template of Qt's, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(LineEdit)

class TestScriptTextView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Needed after a failed row too: the expected colours are taken from the current theme, and a
    // test that stopped in the dark would change it for those behind it.
    void cleanup() { Theme::setAppearance(Theme::Appearance::light); }

    void coloursMatchTheWholeTextScan_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("keywords numbers strings")
            << QStringLiteral("module a() { echo(\"hi\", 1.5e3); }\n$fn = 24;\n");
        QTest::newRow("block comment over lines")
            << QStringLiteral("x = 1; /* one\ntwo { }\nthree */ y = 2;\n");
        QTest::newRow("annotation over lines")
            << QStringLiteral("/* [Size]\n   10 */\nwidth = 10; // [1:20]\n");
        // The bracket comes after another word here, so this comment is not an annotation. That is
        // settled on the first line, and the second, which begins with a bracket, must not settle
        // it anew.
        QTest::newRow("comment opened then decided by its first word")
            << QStringLiteral("/* note\n [not an annotation] */\nz = 3;\n");
        // The backslash at the end of the line escapes the break, so the string goes on and closes
        // on the second line.
        QTest::newRow("string carried by a backslash")
            << QStringLiteral("s = \"first\\\nsecond\"; t = 4;\n");
        // Two backslashes are one escaped backslash. In the first statement the quote after them
        // therefore closes the string, and in the second the break after them is not escaped.
        QTest::newRow("escaped backslash ends the line")
            << QStringLiteral("s = \"a\\\\\"; u = 5;\nv = \"b\\\\\nw = 6;\n");
        QTest::newRow("unclosed comment runs to the end")
            << QStringLiteral("a = 1;\n/* open\nfor (i = [0:2]) {}\n");
        QTest::newRow("line comment stops at its line") << QStringLiteral("// if\nif (true) {}\n");
        // The array is 12000 characters long and the comment opens behind it. Whatever length the
        // colouring stops at, the line still has to tell the next one that a comment is open.
        QTest::newRow("a line longer than the coloured length, its comment running on")
            << QStringLiteral("x = [") + QStringLiteral("1, ").repeated(4000)
                + QStringLiteral("1]; /* open\nstill */ y = 2;\n");
    }
    void coloursMatchTheWholeTextScan()
    {
        QFETCH(QString, text);
        ScriptTextView view;
        view.setText(text);
        QCOMPARE(shownColours(view), scannedColours(text));
        // An edit above re-colours the lines below it that depend on it.
        view.textCursor().insertText(QStringLiteral("/*"));
        const QString edited = QStringLiteral("/*") + text;
        QCOMPARE(view.text(), edited);
        QCOMPARE(shownColours(view), scannedColours(edited));
    }

    void aLongScriptIsColouredInViewFirstAndTheRestWhenIdle()
    {
        QString text;
        for (int n = 0; n < 4000; ++n)
            text += QStringLiteral("module m%1() { cube(%1); } // \"line\"\n").arg(n);
        ScriptTextView view;
        view.resize(500, 300);
        QVERIFY(WidgetTest::activate(view));
        view.setText(text);
        const QList<QRgb> scanned = scannedColours(text);
        const auto scannedLine = [&scanned](const QTextBlock &block) {
            // QTextBlock::length() counts the separator at the line's end, which has no colour to
            // compare, so a line of six characters has length 7 and six are taken.
            return scanned.mid(block.position(), block.length() - 1);
        };
        QTextDocument &document = *view.document();
        QCOMPARE(lineColours(document.firstBlock()), scannedLine(document.firstBlock()));
        // A line far below the view has no colours before the event loop runs again...
        const QTextBlock far = document.findBlockByNumber(3990);
        // Nothing since setText() has let the event loop run, so this proves that the call did not
        // colour all 4000 lines before it returned.
        QVERIFY(far.layout()->formats().isEmpty());
        // ...and has them as soon as it is scrolled into view.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        // repaint() paints before it returns. With update() the painting would wait for the event
        // loop, and the idle slices could then have coloured the line instead.
        view.viewport()->repaint();
        QCOMPARE(lineColours(far), scannedLine(far));
        // The idle slices colour all the rest.
        QTRY_COMPARE(shownColours(view), scanned);

        // A block comment opened at the top turns the lines in view into comment at once...
        view.verticalScrollBar()->setValue(0);
        // The script has no closing mark anywhere, so the whole text turns into comment. The first
        // ten lines are compared without letting the event loop run.
        QTextCursor(&document).insertText(QStringLiteral("/*"));
        const QString edited = QStringLiteral("/*") + text;
        const QList<QRgb> commented = scannedColours(edited);
        for (int line = 0; line < 10; ++line) {
            const QTextBlock block = document.findBlockByNumber(line);
            QCOMPARE(lineColours(block), commented.mid(block.position(), block.length() - 1));
        }
        // ...and every line below it once the event loop has had its turns.
        QTRY_COMPARE(shownColours(view), commented);
        QVERIFY(WidgetTest::screenshot(view, QStringLiteral("script-text-view-commented")));
    }

    // Edits made before or after the idle slices have coloured the rest of a long script, one or
    // two in one turn of the event loop: every line ends with the colours of the whole edited
    // text, however the edits moved the lines.
    void editsOfALongScriptLeaveNoLineUncoloured_data()
    {
        QTest::addColumn<bool>("settledFirst");
        QTest::addColumn<QList<LineEdit>>("edits");
        const LineEdit linesAtTheTop {0, 0, QStringLiteral("a = 1;\nb = 2;\nc = 3;\n")};
        QTest::newRow("lines added at the top, colouring pending")
            << false << QList<LineEdit> {linesAtTheTop};
        QTest::newRow("lines removed at the top, colouring pending")
            << false << QList<LineEdit> {{0, 3, QString()}};
        QTest::newRow("comment opened in the middle, colouring pending")
            << false << QList<LineEdit> {{2000, 0, QStringLiteral("/*")}};
        QTest::newRow("comment opened in the middle, colouring done")
            << true << QList<LineEdit> {{2000, 0, QStringLiteral("/*")}};
        QTest::newRow("lines removed below the view, colouring done")
            << true << QList<LineEdit> {{3000, 50, QString()}};
        QTest::newRow("comment closed below the view, then lines added at the top")
            << true << QList<LineEdit> {{3000, 0, QStringLiteral("*/")}, linesAtTheTop};
        QTest::newRow("comment closed below the view, then lines removed at the top")
            << true << QList<LineEdit> {{3000, 0, QStringLiteral("*/")}, {0, 3, QString()}};
    }
    void editsOfALongScriptLeaveNoLineUncoloured()
    {
        QFETCH(bool, settledFirst);
        QFETCH(QList<LineEdit>, edits);
        QString text = QStringLiteral("/* a comment the script opens\n");
        for (int n = 0; n < 4000; ++n)
            text += QStringLiteral("module m%1() { cube(%1); } // \"line\"\n").arg(n);
        text += QStringLiteral("*/\nx = 1;\n");
        ScriptTextView view;
        view.resize(500, 300);
        QVERIFY(WidgetTest::activate(view));
        view.setText(text);
        // When the colouring is to be pending, no event runs between setText() and the edits.
        // Polling here lets the idle slices finish first.
        if (settledFirst)
            QTRY_COMPARE(shownColours(view), scannedColours(text));
        for (const LineEdit &edit : std::as_const(edits)) {
            QTextCursor cursor(view.document()->findBlockByNumber(edit.line));
            // Starting from the beginning of a line, this selects whole lines with their breaks. A
            // count of 0 leaves the cursor without a selection, so the next call simply inserts.
            cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, edit.removedLines);
            cursor.insertText(edit.inserted);
        }
        // Guards the data: an edit that changed nothing would let the comparison below pass for
        // the wrong reason.
        QVERIFY(view.text() != text);
        QTRY_COMPARE(shownColours(view), scannedColours(view.text()));
    }

    void typingSendsEachKeyAndTheRoundTripKeepsUndo()
    {
        ScriptTextView view;
        view.resize(500, 300);
        view.setText(boxes);
        QVERIFY(WidgetTest::activate(view));
        QSignalSpy edited(&view, &ScriptTextView::edited);
        // Column 7 is the end of box(4); at position 119 + 7 = 126.
        placeCaret(view, 9, 7);
        const int start = view.textCursor().position();
        QTest::keyClicks(view.viewport(), QStringLiteral(" // four"));
        const QString typed
            = QString(boxes).replace(QStringLiteral("box(4);"), QStringLiteral("box(4); // four"));
        // One signal for each of the eight keys. The last of them, r, is expected at 126 + 7 = 133
        // with nothing removed.
        QCOMPARE(edited.count(), 8);
        // Each key sends its own character, however its line's colours changed.
        QCOMPARE(edited.last(), (QList<QVariant> {start + 7, 0, QStringLiteral("r")}));
        QCOMPARE(takeEdits(boxes, edited), typed);
        const int caret = view.textCursor().position();
        // The window model hands the same text back.
        view.setText(typed);
        QCOMPARE(view.textCursor().position(), caret);
        QVERIFY(view.document()->isUndoAvailable());
        QTest::keyClick(view.viewport(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(view.text() != typed);
        // How many keys one undo takes back is left open. What must remain is the text from before
        // the typing, here without its final break, as part of the comment may still stand in
        // front of that.
        QVERIFY(view.text().startsWith(boxes.chopped(1)));
        // Replays from the original text again, so the spied signals have to be the full history:
        // the eight keys, nothing for the text set again, and the undo.
        QCOMPARE(takeEdits(boxes, edited), view.text());
    }

    // Keys typed at one place, deleted back past where they began, typed elsewhere and over a
    // selection: after each step the view's text and the edits it sent are the document's text.
    void runsOfKeysInOnePlaceAndElsewhereKeepTheText_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("backspaces");
        QTest::newRow("a run typed") << 9 << 7 << QStringLiteral(" // four") << 0;
        QTest::newRow("a run partly taken back") << 9 << 7 << QStringLiteral(" // four") << 3;
        // Five backspaces after two keys take those two back and three characters more, so box(4);
        // ends up as box( and the edit begins before the place where the typing did.
        QTest::newRow("back past where the run began") << 9 << 7 << QStringLiteral("ab") << 5;
        QTest::newRow("a line broken and joined again") << 2 << 4 << QStringLiteral("\n") << 1;
        QTest::newRow("inside a word, recolouring the rest of its line")
            << 6 << 1 << QStringLiteral("xy") << 1;
        QTest::newRow("at the very start") << 1 << 0 << QStringLiteral("// top\n") << 0;
    }
    void runsOfKeysInOnePlaceAndElsewhereKeepTheText()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, backspaces);
        ScriptTextView view;
        view.resize(500, 300);
        view.setText(boxes);
        QVERIFY(WidgetTest::activate(view));
        QSignalSpy edited(&view, &ScriptTextView::edited);
        const auto shown = [&view] {
            // Uses the raw text because toPlainText() turns non-breaking spaces into ordinary ones
            // and line separators into breaks, which would hide a difference. In the raw text a
            // paragraph separator ends each line.
            return view.document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
        };
        placeCaret(view, line, column);
        for (const QChar key : typed) {
            // A break goes in as the Return key, as from a keyboard, and the other characters as
            // single clicks, so each one is a key event of its own.
            if (key == u'\n')
                QTest::keyClick(view.viewport(), Qt::Key_Return);
            else
                QTest::keyClicks(view.viewport(), QString(key));
        }
        for (int n = 0; n < backspaces; ++n)
            QTest::keyClick(view.viewport(), Qt::Key_Backspace);
        QCOMPARE(takeEdits(boxes, edited), shown());
        QCOMPARE(view.text(), shown());
        // Elsewhere, then over a selection of the line above.
        placeCaret(view, 1, 7);
        QTest::keyClicks(view.viewport(), QStringLiteral("x"));
        QTextCursor selection = view.textCursor();
        selection.movePosition(QTextCursor::Down);
        // The anchor stays where the move down landed, and the caret goes back to the start of
        // that line. The selection thus runs backwards, with its anchor behind the caret, and the
        // first key typed replaces it.
        selection.movePosition(QTextCursor::StartOfLine, QTextCursor::KeepAnchor);
        view.setTextCursor(selection);
        QTest::keyClicks(view.viewport(), QStringLiteral("yz"));
        QCOMPARE(takeEdits(boxes, edited), shown());
        QCOMPARE(view.text(), shown());
        QVERIFY(view.text() != boxes);
        // Undone to the start, the text is the one set.
        while (view.document()->isUndoAvailable())
            view.undo();
        QCOMPARE(view.text(), boxes);
        // The undo steps are sent as edits too, so replaying them all has to arrive back at the
        // starting text.
        QCOMPARE(takeEdits(boxes, edited), boxes);
    }

    void typingRepaintsItsOwnLine_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        // A new colour at the start of a line, where the change reaches furthest past the edit.
        QTest::newRow("at the start of a line") << 0 << QStringLiteral("a");
        QTest::newRow("inside a keyword") << 2 << QStringLiteral("x");
        QTest::newRow("at the end of a line") << 18 << QStringLiteral(";");
    }
    void typingRepaintsItsOwnLine()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        ScriptTextView view;
        view.resize(500, 300);
        view.setText(boxes);
        QVERIFY(WidgetTest::activate(view));
        placeCaret(view, 6, column);
        // Lets the paints left over from showing the view and moving the caret happen before the
        // spy is set up, since those may cover more than one line.
        QCoreApplication::processEvents();
        QSignalSpy repaints(&view, &QPlainTextEdit::updateRequest);
        QTest::keyClicks(view.viewport(), typed);
        QVERIFY(!repaints.isEmpty());
        // Only the top and bottom of this rectangle are compared, with 2 pixels to spare either
        // way. An update of the whole view would reach far beyond them.
        const QRect line = view.cursorRect().adjusted(-1000, 0, 1000, 0);
        for (const QList<QVariant> &repaint : std::as_const(repaints)) {
            const QRect area = repaint.first().toRect();
            QVERIFY2(area.top() >= line.top() - 2 && area.bottom() <= line.bottom() + 2,
                qPrintable(QStringLiteral("The view repainted rows %1 to %2 for line %3 to %4.")
                               .arg(area.top())
                               .arg(area.bottom())
                               .arg(line.top())
                               .arg(line.bottom())));
        }
        // Repainting little is no use if the colours are wrong, so the result is still held
        // against the full scan.
        QCOMPARE(shownColours(view), scannedColours(view.text()));
    }

    void everyKindOfEditSendsTheDocumentsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("insert");
        QTest::newRow("typing inside a line") << boxes << 20 << 20 << QStringLiteral("x");
        QTest::newRow("deleting across lines") << boxes << 10 << 40 << QString();
        QTest::newRow("pasting lines at the end")
            << boxes << int(boxes.size()) << int(boxes.size()) << QStringLiteral("a();\nb();\n");
        QTest::newRow("replacing everything")
            << boxes << 0 << int(boxes.size()) << QStringLiteral("c();");
        // The last line with its break is 8 characters, so this removes the break before it and
        // its first letter, and the end of the text becomes }ox(4); on one line.
        QTest::newRow("joining the last lines")
            << boxes << int(boxes.size()) - 9 << int(boxes.size()) - 7 << QString();
        QTest::newRow("a text without its last break")
            << QStringLiteral("a();\nb();") << 9 << 9 << QStringLiteral("\n");
        QTest::newRow("windows line breaks")
            << QStringLiteral("a();\r\nb();\r\n") << 2 << 2 << QStringLiteral("z");
        // The document turns these into line breaks of its own when it takes the text.
        QTest::newRow("a lone carriage return")
            << QStringLiteral("a();\rb();\n") << 7 << 7 << QStringLiteral("z");
        QTest::newRow("a paragraph separator")
            << QStringLiteral("a();\u2029b();\n") << 7 << 7 << QStringLiteral("z");
        QTest::newRow("a line separator stays in its line")
            << QStringLiteral("a();\u2028b();\n") << 7 << 7 << QStringLiteral("z");
    }
    void everyKindOfEditSendsTheDocumentsText()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, insert);
        ScriptTextView view;
        view.setText(text);
        QSignalSpy edited(&view, &ScriptTextView::edited);
        const auto shown = [&view] {
            return view.document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
        };
        QTextCursor cursor(view.document());
        // The two calls make the range from one end to the other the selection, which insertText()
        // then replaces. With equal ends it is a plain insertion, and with an empty text a
        // deletion.
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.insertText(insert);
        QVERIFY(!edited.isEmpty());
        QCOMPARE(takeEdits(text, edited), shown());
        view.document()->undo();
        // The signals pile up in the spy and are replayed from the first text again, so the undo
        // and the redo have to be reported as exactly as the edit itself.
        QCOMPARE(takeEdits(text, edited), shown());
        view.document()->redo();
        QCOMPARE(takeEdits(text, edited), shown());
        QCOMPARE(view.text(), shown());
    }

    void editingKeepsNonBreakingSpaces()
    {
        ScriptTextView view;
        // toPlainText() would give the non-breaking space back as an ordinary one. The edit is
        // made at the end, away from the string, so the string has to come through untouched.
        const QString text = QStringLiteral("label = \"a\u00A0b\";\n");
        view.setText(text);
        QSignalSpy edited(&view, &ScriptTextView::edited);
        QTextCursor cursor(view.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("x = 1;"));
        QCOMPARE(takeEdits(text, edited), text + QStringLiteral("x = 1;"));
    }

    void foldingHidesTheInnerLinesAndTheirNumbers()
    {
        ScriptTextView view;
        view.resize(500, 400);
        view.setText(boxes);
        view.show();
        QCOMPARE(view.foldableLines(), (QSet<int> {1, 6}));
        view.toggleFold(1);
        QCOMPARE(view.foldedLines(), QSet<int> {1});
        for (int line = 1; line <= 9; ++line) {
            const bool hidden = line > 1 && line < 5;
            QCOMPARE(view.document()->findBlockByNumber(line - 1).isVisible(), !hidden);
        }
        // Compares just the first four rows, as the number of rows that fit in the view depends on
        // the font.
        QCOMPARE(numberedLines(view).mid(0, 4), (QList<int> {1, 5, 6, 7}));
        view.toggleFold(1);
        QCOMPARE(numberedLines(view).mid(0, 4), (QList<int> {1, 2, 3, 4}));
        // A line that opens nothing folds nothing.
        view.toggleFold(2);
        QVERIFY(view.folded().isEmpty());
    }

    void aTextFromOutsideBringsItsFolds_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("keepFold");
        QTest::addColumn<bool>("atOnce");
        // The division rounds down, so one copy more takes the text past the limit: with a limit
        // of 1000 and these 127 characters it gives 7 + 1 = 8 copies, or 1016 characters.
        const int longer = int(ScriptTextView::foldsAtOnceLimit / boxes.size()) + 1;
        QTest::newRow("short") << 1 << false << true;
        QTest::newRow("short, keeping a fold") << 1 << true << true;
        QTest::newRow("long") << longer << false << false;
        // With a fold to keep, the folds are needed at once even in a long text, since the lines
        // inside must not show for a moment before they are found.
        QTest::newRow("long, keeping a fold") << longer << true << true;
    }
    void aTextFromOutsideBringsItsFolds()
    {
        QFETCH(int, copies);
        QFETCH(bool, keepFold);
        QFETCH(bool, atOnce);
        ScriptTextView view;
        view.resize(500, 400);
        // The added comment makes the first text differ from the second also with one copy.
        // Otherwise the second setText() would hand over the text already there.
        view.setText(boxes + QStringLiteral("// before\n"));
        if (keepFold)
            view.toggleFold(6);
        const QString text = boxes.repeated(copies);
        view.setText(text);
        QSet<int> opening;
        for (const ScadFolds::Region &region : ScadFolds::regions(text))
            opening.insert(region.openLine);
        if (atOnce) {
            QCOMPARE(view.foldableLines(), opening);
        } else {
            // Found off the main thread: until then no line offers a fold.
            QVERIFY(view.foldableLines().isEmpty());
            QTRY_COMPARE(view.foldableLines(), opening);
        }
        QCOMPARE(view.foldedLines(), keepFold ? QSet<int> {6} : QSet<int> {});
        QCOMPARE(view.document()->findBlockByNumber(6).isVisible(), !keepFold);
        view.toggleFold(1);
        QVERIFY(!view.document()->findBlockByNumber(1).isVisible());
    }

    void caretAndFolds_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("folds");
        QTest::addColumn<int>("caretLine");
        QTest::addColumn<int>("caretColumn");
        // A fold with the caret inside parks it at the end of the opening line, where it stays
        // folded; so do carets on the two lines that stay visible.
        QTest::newRow("inside") << 3 << 6 << true << 1 << 18;
        QTest::newRow("opening line") << 1 << 4 << true << 1 << 4;
        QTest::newRow("closing line, column 0") << 5 << 0 << true << 5 << 0;
        QTest::newRow("last hidden line") << 4 << 0 << true << 1 << 18;
    }
    void caretAndFolds()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(bool, folds);
        QFETCH(int, caretLine);
        QFETCH(int, caretColumn);
        ScriptTextView view;
        view.setText(boxes);
        placeCaret(view, line, column);
        view.toggleFold(1);
        QCOMPARE(!view.folded().isEmpty(), folds);
        QCOMPARE(view.textCursor().blockNumber() + 1, caretLine);
        QCOMPARE(view.textCursor().positionInBlock(), caretColumn);
    }

    void aCaretOnAHiddenLineOpensItsFolds()
    {
        ScriptTextView view;
        view.setText(boxes);
        view.setFoldedEverything(true);
        QCOMPARE(view.foldedLines(), (QSet<int> {1, 6}));
        placeCaret(view, 5, 0);
        QCOMPARE(view.foldedLines(), (QSet<int> {1, 6}));
        placeCaret(view, 7, 2);
        QCOMPARE(view.foldedLines(), QSet<int> {1});
        QVERIFY(view.document()->findBlockByNumber(6).isVisible());
    }

    void foldsFollowTheirKeys()
    {
        ScriptTextView view;
        view.setText(boxes);
        view.toggleFold(6);
        // An edit above the block moves it; its key stays, and so does the fold. The folds of an
        // edit are found off the main thread; the hidden lines move with the text meanwhile.
        QTextCursor cursor(view.document());
        cursor.insertText(QStringLiteral("a = 1;\n"));
        QVERIFY(!view.document()->findBlockByNumber(7).isVisible());
        QTRY_COMPARE(view.foldedLines(), QSet<int> {7});
        QVERIFY(!view.document()->findBlockByNumber(7).isVisible());
        // An edit of its opening line changes the key: the block opens.
        QTextCursor opening(view.document()->findBlockByNumber(6));
        // Moves from module to the name, which makes it big_lid. That alters the opening line,
        // whereas the insertion above merely moved it.
        opening.movePosition(QTextCursor::NextWord);
        opening.insertText(QStringLiteral("big_"));
        QTRY_VERIFY(view.folded().isEmpty());
        QVERIFY(view.document()->findBlockByNumber(7).isVisible());
    }

    void theFoldControllerWorksWhileTheViewLives()
    {
        SourceFoldController folds;
        // There is no view to act on yet, and at the end of the test there is none any more. In
        // both places the calls have nothing to change and just have to return; the block in
        // between ends the view's life before the controller's.
        folds.foldAll();
        {
            ScriptTextView view;
            view.setText(boxes);
            view.connectFolds(folds);
            folds.foldAll();
            QCOMPARE(view.foldedLines(), (QSet<int> {1, 6}));
            folds.reveal(3);
            QCOMPARE(view.foldedLines(), QSet<int> {6});
            folds.unfoldAll();
            QVERIFY(view.folded().isEmpty());
        }
        folds.foldAll();
        folds.reveal(2);
    }

    void aClickOnAChevronToggles_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("line");
        QTest::addColumn<QSet<int>>("folded");
        QTest::newRow("chevron of a block") << 10 << 1 << QSet<int> {1};
        QTest::newRow("right of the chevrons") << 30 << 1 << QSet<int> {};
        QTest::newRow("line that opens nothing") << 10 << 2 << QSet<int> {};
    }
    void aClickOnAChevronToggles()
    {
        QFETCH(int, x);
        QFETCH(int, line);
        QFETCH(QSet<int>, folded);
        ScriptTextView view;
        view.resize(500, 400);
        view.setText(boxes);
        QVERIFY(WidgetTest::activate(view));
        // Rows count from the top of the view, so this matches the line number only because
        // nothing is folded or scrolled yet.
        const ScriptTextView::VisibleLine row = view.visibleLines().at(line - 1);
        // The row's place is in the viewport's coordinates and the click in the ruler's, and the
        // two need not start at the same height, so the middle of the row goes by way of the
        // screen.
        const int y = view.ruler()
                          .mapFromGlobal(view.viewport()->mapToGlobal(
                              QPoint(0, int(row.top + row.height / 2))))
                          .y();
        QTest::mouseClick(&view.ruler(), Qt::LeftButton, {}, QPoint(x, y));
        QCOMPARE(view.foldedLines(), folded);
    }

    void formatIsOneUndoableEdit()
    {
        const QString messy
            = QStringLiteral("module a() {\ncube(1);\n  if (true) {\nsphere(1);\n}\n}\n");
        ScriptTextView view;
        view.setText(messy);
        QVERIFY(WidgetTest::activate(view));
        view.setFocus();
        QSignalSpy edited(&view, &ScriptTextView::edited);
        QTest::keyClick(view.viewport(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view.text(), ScadFormat::format(messy));
        QVERIFY(view.text() != messy);
        QCOMPARE(takeEdits(messy, edited), view.text());
        // A single step has to bring the text back. Formatting done as one edit for each line
        // would need several.
        view.undo();
        QCOMPARE(view.text(), messy);
    }

    void theContextMenuOffersFormatting_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::newRow("editable: Format Script formats") << true;
        QTest::newRow("read-only: Format Script disabled") << false;
    }

    void theContextMenuOffersFormatting()
    {
        QFETCH(bool, editable);
        const QString messy = QStringLiteral("module a() {\ncube(1);\n}\n");
        ScriptTextView view;
        view.setText(messy);
        view.setEditable(editable);
        QVERIFY(WidgetTest::activate(view));
        const QPoint at = view.viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        // sendEvent() returns when the event is handled. A menu run with exec() would hold it
        // there in an event loop of its own, and the test would not get to the click.
        QApplication::sendEvent(view.viewport(), &event);
        // The menu is open once the event is handled: it never holds up the event.
        const QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu && menu->isVisible());
        const QList<QAction *> actions = menu->actions();
        const auto format = std::find_if(actions.begin(), actions.end(),
            [](QAction *action) { return action->text() == QLatin1String("Format Script"); });
        QVERIFY(format != actions.end());
        QCOMPARE((*format)->isEnabled(), editable);
        if (editable)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*format).center());
        else
            QTest::keyClick(menu, Qt::Key_Escape);
        QCOMPARE(view.text(), editable ? ScadFormat::format(messy) : messy);
        // Closed, the menu goes.
        QTRY_VERIFY(!menu);
    }

    void readOnlyTextCanBeCopiedNotTyped()
    {
        ScriptTextView view;
        view.setText(boxes);
        QVERIFY(WidgetTest::activate(view));
        view.setFocus();
        QVERIFY(view.hasFocus());
        view.setEditable(false);
        QVERIFY(!view.hasFocus());
        QSignalSpy edited(&view, &ScriptTextView::edited);
        // The keys are sent straight to the viewport, which takes them without the focus, so it is
        // the read-only state that has to turn them away.
        QTest::keyClicks(view.viewport(), QStringLiteral("xyz"));
        QTest::keyClick(view.viewport(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view.text(), boxes);
        QCOMPARE(edited.count(), 0);
        view.selectAll();
        view.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), boxes);
    }

    void findingsMarkLines()
    {
        using S = ScadFinding::Severity;
        ScriptTextView view;
        view.setText(QStringLiteral("a = 1;\n\nb = ;\nc = 2;\n"));
        view.setFindings({{3, S::error, QStringLiteral("Missing value.")},
            {3, S::warning, QStringLiteral("Odd.")}, {4, S::warning, QStringLiteral("Unused.")},
            {2, S::error, QStringLiteral("Empty.")}, {std::nullopt, S::error, QStringLiteral("X")},
            {40, S::error, QStringLiteral("Past the end.")}});
        // The ruler marks a line with any error as an error.
        QCOMPARE(view.issues().value(3), S::error);
        QCOMPARE(view.issues().value(4), S::warning);
        // A finding without a line must not be filed under 0, which is no line of the text.
        QVERIFY(!view.issues().contains(0));
        // Underlines: not on the empty line 2 nor past the end; the last finding of a line
        // decides its colour.
        QList<QPair<int, QRgb>> underlines;
        for (const QTextEdit::ExtraSelection &selection : view.extraSelections()) {
            // The extra selections can carry other marks as well, such as the failure line, so the
            // dotted ones are picked out. Each of them has to cover its whole line.
            if (selection.format.underlineStyle() != QTextCharFormat::DotLine)
                continue;
            QCOMPARE(selection.cursor.selectedText(), selection.cursor.block().text());
            underlines.append(
                {selection.cursor.blockNumber() + 1, selection.format.underlineColor().rgb()});
        }
        const QRgb warning = QColor(Theme::Colors::warningText).rgb();
        QCOMPARE(underlines, (QList<QPair<int, QRgb>> {{3, warning}, {4, warning}}));
    }

    void theFailureLine_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("painted");
        QTest::newRow("inside") << 30 << true;
        QTest::newRow("past the end") << 300 << false;
    }
    void theFailureLine()
    {
        QFETCH(int, line);
        QFETCH(bool, painted);
        QString text;
        for (int n = 1; n <= 120; ++n)
            text += QStringLiteral("x%1 = %1;\n").arg(n);
        ScriptTextView view;
        view.resize(400, 200);
        view.show();
        view.setText(text);
        view.setLine(line);
        const auto selections = view.extraSelections();
        QCOMPARE(selections.size(), painted ? 1 : 0);
        const QList<int> shown = numberedLines(view);
        if (painted) {
            QCOMPARE(selections.first().cursor.blockNumber() + 1, line);
            QVERIFY(shown.contains(line));
            QVERIFY(shown.first() > 1);
        } else {
            QCOMPARE(shown.first(), 1);
        }
    }

    void aTabIsFourSpaces()
    {
        ScriptTextView view;
        view.setText(QStringLiteral("\tx\n    x\n"));
        view.show();
        // Column 1 of the first line is behind the tab, and column 4 of the second is behind four
        // spaces, so the caret has to stand at the same place across.
        placeCaret(view, 1, 1);
        const int afterTab = view.cursorRect().left();
        placeCaret(view, 2, 4);
        QCOMPARE(view.cursorRect().left(), afterTab);
        // Without this, a tab and spaces of no width at all would pass as equal.
        QVERIFY(afterTab > view.cursorRect(QTextCursor(view.document())).left());
        QCOMPARE(view.tabStopDistance(), SourceFont::tabWidth(SourceFont::regular()));
    }

    void theAppearanceRecolours()
    {
        // Inside a window, as in the pane: windows hear of the palette through their own.
        QWidget window;
        ScriptTextView &view = *new ScriptTextView(&window);
        const QString text = QStringLiteral("// note\nmodule a() {}\n");
        view.setText(text);
        const QList<QRgb> light = shownColours(view);
        Theme::setAppearance(Theme::Appearance::dark);
        // The new palette reaches the view by events, so they are delivered before the colours are
        // read. The text is not set again, so the view has to recolour what it already has.
        QCoreApplication::processEvents();
        const QList<QRgb> dark = shownColours(view);
        QVERIFY(light != dark);
        QCOMPARE(dark, scannedColours(text));
        QCOMPARE(view.palette().color(QPalette::Base).rgb(), QColor(Theme::Colors::bg).rgb());
    }

    // A new width leaves a laid-out long line as it was (laying it out again takes the main
    // thread most of a second), and the sideways range still follows the view.
    void aNewWidthKeepsTheLinesLaidOut_data()
    {
        QTest::addColumn<int>("longLine");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("keptLaidOut");
        QTest::addColumn<bool>("scrollsSideways");
        QTest::newRow("a long line, narrower") << 20000 << 400 << true << true;
        QTest::newRow("a long line, wider") << 20000 << 700 << true << true;
        QTest::newRow("short lines, narrower") << 10 << 400 << false << false;
        QTest::newRow("short lines, wider") << 10 << 700 << true << false;
    }

    void aNewWidthKeepsTheLinesLaidOut()
    {
        QFETCH(int, longLine);
        QFETCH(int, width);
        QFETCH(bool, keptLaidOut);
        QFETCH(bool, scrollsSideways);
        ScriptTextView view;
        view.resize(500, 300);
        QVERIFY(WidgetTest::activate(view));
        // Lines enough below it that placing the scroll bars does not lay out the long one.
        view.setText(QStringLiteral("a = 1;\nb = [") + QStringLiteral("1, ").repeated(longLine / 3)
            + QStringLiteral("];\n") + QStringLiteral("c = 2;\n").repeated(100));
        view.viewport()->repaint();
        const QTextBlock line = view.document()->findBlockByNumber(1);
        QVERIFY(line.layout()->lineCount() > 0);

        view.resize(width, 300);
        // Read before the repaint, which lays the line out again if it was dropped. After it both
        // cases look alike, and the check could not tell them apart.
        QCOMPARE(line.layout()->lineCount() > 0, keptLaidOut);
        view.viewport()->repaint();
        QVERIFY(line.layout()->lineCount() > 0);
        QCOMPARE(view.horizontalScrollBar()->maximum() > 0, scrollsSideways);
    }

    void theRulerIsWideEnoughForItsNumbers()
    {
        ScriptTextView view;
        view.setText(QStringLiteral("a;\n"));
        const int small = view.ruler().width();
        // A short script gets the least width there is, so the ruler does not shrink to fit a
        // single digit.
        QCOMPARE(small, LineRuler::minimumWidth);
        // Line numbers of six digits need more room than the smallest ruler gives.
        view.setText(QString(QStringLiteral("a;\n")).repeated(100000));
        QVERIFY(view.ruler().width() > small);
        // right() is the last pixel inside the ruler, so the text begins exactly one further on,
        // with neither a gap nor an overlap after the ruler has grown.
        QCOMPARE(view.viewport()->geometry().left(), view.ruler().geometry().right() + 1);
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestScriptTextView)
#include "tst_scripttextview.moc"
