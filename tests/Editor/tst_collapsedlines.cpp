#include "TextViewTest.h"
#include "WidgetTest.h"

#include "App/Editor/CollapsedLines.h"
#include "App/Editor/ScriptTextView.h"
#include "App/Editor/SourceLayout.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Scripts/ScadFormat.h"
#include "WexaCore/Support/NumberText.h"

#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

#include <algorithm>

using TextViewTest::lineColours;
using TextViewTest::placeCaret;
using TextViewTest::scannedColours;
using TextViewTest::takeEdits;

namespace {

constexpr QChar marker = QChar::ObjectReplacementCharacter;
constexpr qsizetype shown = CollapsedLines::shownLength;

// A vector of `numbers` different numbers on one line, far longer than a line laid out whole:
// each number is another, so a key landing in the wrong place gives another text.
QString vectorLine(int numbers)
{
    QString line = QStringLiteral("x = [");
    for (int n = 0; n < numbers; ++n)
        line += NumberText::format(double(n)) + QLatin1Char(',');
    return line + QStringLiteral("0];");
}

// The script of the tests: a short line, the long one, a short one.
const QString first = QStringLiteral("a = 1;\n");
const QString longLine = vectorLine(40000);
const QString script = first + longLine + QStringLiteral("\nb = 2;\n");
const qsizetype lineStart = first.size();

// Every line of the view's document short enough to lay out: a long one shows a part of itself.
bool everyLineShort(const ScriptTextView &view)
{
    for (QTextBlock block = view.document()->firstBlock(); block.isValid(); block = block.next()) {
        if (block.length() - 1 > CollapsedLines::longLine)
            return false;
    }
    return true;
}

// The colours of a long line's part shown, from those of its text: a gap of punctuation and
// spaces in the text colour between two characters of one other colour takes theirs, so the
// numbers of a vector and the commas between them are one run.
QList<QRgb> joinedAcrossPunctuation(QStringView text, QList<QRgb> colours)
{
    const QRgb plain = QColor(Theme::Colors::text).rgb();
    for (qsizetype at = 1; at < colours.size(); ++at) {
        if (colours[at] != plain || colours[at - 1] == plain)
            continue;
        qsizetype end = at;
        while (end < colours.size() && colours[end] == plain && !text[end].isLetterOrNumber()
            && text[end] != marker)
            ++end;
        if (end < colours.size() && colours[end] == colours[at - 1])
            std::fill(colours.begin() + at, colours.begin() + end, colours[at - 1]);
        at = end;
    }
    return colours;
}

QTextBlock lineOf(const ScriptTextView &view, int line)
{
    return view.document()->findBlockByNumber(line - 1);
}

// Types the keys at the caret: "\b" is Backspace, "\x7f" Delete, "\n" Return.
void type(ScriptTextView &view, const QString &keys)
{
    for (const QChar key : keys) {
        if (key == u'\b')
            QTest::keyClick(view.viewport(), Qt::Key_Backspace);
        else if (key == QChar(0x7F))
            QTest::keyClick(view.viewport(), Qt::Key_Delete);
        else if (key == u'\n')
            QTest::keyClick(view.viewport(), Qt::Key_Return);
        else
            QTest::keyClicks(view.viewport(), QString(key));
    }
}

// The middle of the marker at the document's position, in the viewport, once scrolled into view.
QPoint markerCentre(ScriptTextView &view, int position)
{
    QTextCursor before(view.document());
    before.setPosition(position);
    view.setTextCursor(before);
    view.ensureCursorVisible();
    QTextCursor after(view.document());
    after.setPosition(position + 1);
    const QRect left = view.cursorRect(before);
    const QRect right = view.cursorRect(after);
    return QPoint((left.left() + right.left()) / 2, left.center().y());
}

enum class SelectionUse { copy, cutAndPasteBack, eraseAndUndo };

} // namespace

Q_DECLARE_METATYPE(SelectionUse)

class TestCollapsedLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A line too long to lay out shows its first part and a marker that says how many of its
    // characters it does not show; the view's text is the whole text.
    void aLongLineShowsItsStartAndAMarker()
    {
        ScriptTextView view;
        view.resize(600, 300);
        view.setText(script);
        QCOMPARE(view.text(), script);
        QCOMPARE(view.blockCount(), 4);
        const QTextBlock line = lineOf(view, 2);
        QCOMPARE(line.text(), longLine.left(shown) + marker);
        QVERIFY(everyLineShort(view));
        const int at = line.position() + int(shown);
        QTextCursor onMarker(view.document());
        onMarker.setPosition(at + 1);
        const auto &layout = static_cast<const SourceLayout &>(*view.document()->documentLayout());
        QCOMPARE(layout.markerLabel(at, onMarker.charFormat()),
            NumberText::format(double(longLine.size() - shown))
                + QStringLiteral(" more characters"));
        QVERIFY(WidgetTest::activate(view));
        markerCentre(view, at);
        QVERIFY(WidgetTest::screenshot(view, QStringLiteral("collapsed-line-start")));
        // Shown from further in, the line has a marker on each side of the part shown.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, markerCentre(view, at));
        onMarker.setPosition(line.position() + 1);
        QCOMPARE(layout.markerLabel(line.position(), onMarker.charFormat()),
            NumberText::format(double(shown)) + QStringLiteral(" earlier characters"));
        QVERIFY(WidgetTest::screenshot(view, QStringLiteral("collapsed-line-middle")));
    }

    // The part shown of a long vector is a few runs of colour, its numbers and the commas between
    // them one: the layout shapes each run on its own, again for each key typed in the line.
    void aLongVectorShowsFewRunsOfColour()
    {
        ScriptTextView view;
        view.resize(600, 300);
        view.setText(script);
        QVERIFY(WidgetTest::activate(view));
        const QRgb number = QColor(Theme::Colors::textMuted).rgb();
        const auto fewRuns = [&view, number] {
            const QTextBlock line = lineOf(view, 2);
            const QList<QRgb> colours = lineColours(line);
            return line.layout()->formats().size() <= 4 && colours.size() > 20
                && colours[5] == number && colours[6] == number && colours[20] == number;
        };
        QTRY_VERIFY(fewRuns());
        placeCaret(view, 2, 10);
        QTest::keyClicks(view.viewport(), QStringLiteral("7,"));
        QTRY_VERIFY(fewRuns());
    }

    // Keys typed in a long line, in its part shown, past its run out of view and beside that run:
    // the text sent up and kept is the whole text with each key in its place, and every line
    // shown stays short enough to lay out.
    void keysInALongLineKeepItsTextWhole_data()
    {
        // Where the caret starts in the long line of the document (-1: at its end, after the
        // marker), the keys, and where in the text's line the change lands, counted from the
        // caret's place in it.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("a key inside the part shown")
            << 10 << QStringLiteral("7") << 0 << 0 << QStringLiteral("7");
        QTest::newRow("Backspace inside the part shown")
            << 10 << QStringLiteral("\b") << -1 << 1 << QString();
        QTest::newRow("keys at the line's end, past its run out of view")
            << -1 << QStringLiteral(" // end") << 0 << 0 << QStringLiteral(" // end");
        QTest::newRow("Backspace at the end shows the end, then erases its last character")
            << -1 << QStringLiteral("\b\b") << -1 << 1 << QString();
        QTest::newRow("Delete before the run shows its start, then erases its first character")
            << int(shown) << QStringLiteral("\x7f\x7f") << 0 << 1 << QString();
        QTest::newRow("the line broken inside the part shown")
            << 10 << QStringLiteral("\n") << 0 << 0 << QStringLiteral("\n");
    }
    void keysInALongLineKeepItsTextWhole()
    {
        QFETCH(int, column);
        QFETCH(QString, keys);
        QFETCH(int, offset);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        ScriptTextView view;
        view.resize(600, 300);
        view.setText(script);
        QVERIFY(everyLineShort(view));
        QVERIFY(WidgetTest::activate(view));
        QSignalSpy edited(&view, &ScriptTextView::edited);
        QTextCursor caret(lineOf(view, 2));
        if (column < 0)
            caret.movePosition(QTextCursor::EndOfBlock);
        else
            caret.setPosition(caret.position() + column);
        view.setTextCursor(caret);
        type(view, keys);
        const qsizetype place = lineStart + (column < 0 ? longLine.size() : column) + offset;
        const QString typed = QString(script).replace(place, removed, inserted);
        QCOMPARE(view.text(), typed);
        QCOMPARE(takeEdits(script, edited), typed);
        QVERIFY(everyLineShort(view));
        // Undone, the text is the one set.
        while (view.document()->isUndoAvailable())
            view.undo();
        QCOMPARE(view.text(), script);
        QCOMPARE(takeEdits(script, edited), script);
    }

    // A click on a marker shows the part of the line it stands for, next to the part shown,
    // without changing the text or adding a step to undo; a key typed there lands in its place.
    void aClickOnAMarkerShowsThePartItStandsFor()
    {
        ScriptTextView view;
        view.resize(600, 300);
        view.setText(script);
        QVERIFY(WidgetTest::activate(view));
        QSignalSpy edited(&view, &ScriptTextView::edited);
        const int lineAt = lineOf(view, 2).position();
        QTest::mouseClick(
            view.viewport(), Qt::LeftButton, {}, markerCentre(view, lineAt + int(shown)));
        QCOMPARE(lineOf(view, 2).text(), marker + longLine.mid(shown, shown) + marker);
        QCOMPARE(view.text(), script);
        QVERIFY(edited.isEmpty());
        QVERIFY(!view.document()->isUndoAvailable());
        // The caret stands where the part now shown begins.
        QCOMPARE(view.textCursor().position(), lineAt + 1);
        QTest::keyClicks(view.viewport(), QStringLiteral("9"));
        const QString typed = QString(script).insert(lineStart + shown, u'9');
        QCOMPARE(view.text(), typed);
        QCOMPARE(takeEdits(script, edited), typed);
        // The marker before the part shows the part before it again.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, markerCentre(view, lineAt));
        QCOMPARE(lineOf(view, 2).text(), longLine.left(shown) + marker);
        QCOMPARE(view.text(), typed);
        QCOMPARE(takeEdits(script, edited), typed);
        QVERIFY(everyLineShort(view));
        // Undoing shows the part the key was typed in again, then takes the key away.
        view.undo();
        QCOMPARE(lineOf(view, 2).text(), marker + typed.mid(lineStart + shown, shown + 1) + marker);
        QCOMPARE(view.text(), typed);
        view.undo();
        QCOMPARE(view.text(), script);
        QCOMPARE(takeEdits(script, edited), script);
    }

    // A selection from inside the part shown, over the run out of view, to the next line: what
    // it copies, cuts or erases is the text's, runs and all, and putting it back or undoing
    // gives the text again.
    void aSelectionOverARunTakesItsCharacters_data()
    {
        QTest::addColumn<SelectionUse>("use");
        QTest::newRow("copied") << SelectionUse::copy;
        QTest::newRow("cut, then pasted back") << SelectionUse::cutAndPasteBack;
        QTest::newRow("erased, then undone") << SelectionUse::eraseAndUndo;
    }
    void aSelectionOverARunTakesItsCharacters()
    {
        QFETCH(SelectionUse, use);
        ScriptTextView view;
        view.resize(600, 300);
        view.setText(script);
        QVERIFY(everyLineShort(view));
        QVERIFY(WidgetTest::activate(view));
        QSignalSpy edited(&view, &ScriptTextView::edited);
        QTextCursor selection(lineOf(view, 2));
        selection.setPosition(selection.position() + 5);
        selection.setPosition(lineOf(view, 3).position() + 2, QTextCursor::KeepAnchor);
        view.setTextCursor(selection);
        const qsizetype from = lineStart + 5;
        const qsizetype length = longLine.size() - 5 + 1 + 2;
        const QString without = QString(script).remove(from, length);
        switch (use) {
        case SelectionUse::copy:
            view.copy();
            QCOMPARE(QGuiApplication::clipboard()->text(), script.mid(from, length));
            QCOMPARE(view.text(), script);
            break;
        case SelectionUse::cutAndPasteBack:
            view.cut();
            QCOMPARE(view.text(), without);
            view.paste();
            QCOMPARE(view.text(), script);
            QVERIFY(everyLineShort(view));
            break;
        case SelectionUse::eraseAndUndo:
            QTest::keyClick(view.viewport(), Qt::Key_Delete);
            QCOMPARE(view.text(), without);
            view.undo();
            QCOMPARE(view.text(), script);
            QVERIFY(everyLineShort(view));
            break;
        }
        QCOMPARE(takeEdits(script, edited), view.text());
    }

    // What a long line's run out of view leaves open colours the lines below as the whole text
    // is coloured, before and after an edit of the part shown changes what the run starts in.
    void aRunOutOfViewCarriesWhatItLeavesOpen_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("below");
        const QString numbers = vectorLine(30000);
        QTest::newRow("a comment opened out of view runs on")
            << numbers + QStringLiteral(" /* open") << QStringLiteral("still */ y = 2;");
        QTest::newRow("a comment closed out of view") << QStringLiteral("/* ") + numbers
                + QStringLiteral(" */ x = 1;") << QStringLiteral("y = \"2\";");
        QTest::newRow("a string carried past the line's end out of view")
            << QStringLiteral("s = \"") + numbers + QStringLiteral("\\")
            << QStringLiteral("more\"; z = 3;");
        QTest::newRow("a line comment through the run")
            << QStringLiteral("// ") + numbers + QStringLiteral(" /*") << QStringLiteral("y = 2;");
    }
    void aRunOutOfViewCarriesWhatItLeavesOpen()
    {
        QFETCH(QString, line);
        QFETCH(QString, below);
        const QString text = first + line + u'\n' + below + QStringLiteral("\nz = 4;\n");
        ScriptTextView view;
        view.resize(600, 300);
        view.setText(text);
        QVERIFY(everyLineShort(view));
        QVERIFY(WidgetTest::activate(view));
        // Every line's colours are the whole text's; the long line shows its start.
        const auto coloursMatch = [&view] {
            const QString whole = view.text();
            const QList<QRgb> scanned = scannedColours(whole);
            const QStringList lines = whole.split(u'\n');
            qsizetype at = 0;
            for (int number = 0; number < lines.size() - 1; ++number) {
                const QTextBlock block = view.document()->findBlockByNumber(number);
                const QList<QRgb> colours = lineColours(block);
                const QList<QRgb> expected = scanned.mid(at, lines[number].size());
                const qsizetype part = block.text().indexOf(marker);
                if (part < 0 ? colours != expected
                             : colours.first(shown)
                            != joinedAcrossPunctuation(lines[number], expected.first(part))
                                   .first(shown))
                    return false;
                at += lines[number].size() + 1;
            }
            return true;
        };
        QTRY_VERIFY(coloursMatch());
        placeCaret(view, 2, 0);
        QTest::keyClicks(view.viewport(), QStringLiteral("\"/*"));
        QTRY_VERIFY(coloursMatch());
    }

    // A long line pasted or formatted in shows a part of itself too, and undoing takes it out.
    void aLongLineEditedInShowsAPart_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::newRow("pasted") << true;
        QTest::newRow("formatted") << false;
    }
    void aLongLineEditedInShowsAPart()
    {
        QFETCH(bool, pasted);
        const QString module = QStringLiteral("module m() {\n");
        const QString text = pasted ? module + QStringLiteral("cube(1);\n}\n")
                                    : module + longLine + QStringLiteral("\n}\n");
        ScriptTextView view;
        view.resize(600, 300);
        view.setText(text);
        QVERIFY(WidgetTest::activate(view));
        QSignalSpy edited(&view, &ScriptTextView::edited);
        QString expected;
        if (pasted) {
            placeCaret(view, 2, 0);
            QGuiApplication::clipboard()->setText(longLine + u'\n');
            view.paste();
            expected = QString(text).insert(module.size(), longLine + u'\n');
        } else {
            view.formatScript();
            expected = ScadFormat::format(text);
            QVERIFY(expected != text);
        }
        QCOMPARE(view.text(), expected);
        QCOMPARE(takeEdits(text, edited), expected);
        QVERIFY(everyLineShort(view));
        QVERIFY(lineOf(view, 2).text().endsWith(marker));
        view.undo();
        QCOMPARE(view.text(), text);
        QCOMPARE(takeEdits(text, edited), text);
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestCollapsedLines)
#include "tst_collapsedlines.moc"
