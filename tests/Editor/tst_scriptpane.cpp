/*
 * Drives a script pane the way a user does, with keys, clicks and changes on disk, and checks what
 * the widgets, the window model and the file hold afterwards. Most tests start from Opened, which
 * builds a home folder, a started studio and a pane on one script, and they check ready() before
 * touching the pane. Text flows from the keys into the text view, on to the model's source and, at
 * a save, into the file, so the tests compare at those places. Work that finishes in a later turn
 * of the event loop is polled with the QTRY macros, not read once.
 */
#include "WidgetTest.h"

#include "App/Editor/ConflictSheet.h"
#include "App/Editor/FindBar.h"
#include "App/Editor/ScriptPane.h"
#include "App/Editor/ScriptTextView.h"
#include "App/Studio/ScriptModel.h"
#include "App/Theme/Theme.h"
#include "Launch/LaunchTestSupport.h"
#include "Studio/StudioFixture.h"
#include "TestFiles.h"

#include "WexaCore/Library/Samples.h"
#include "WexaCore/Support/NumberText.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

namespace {

const QString lidded = QStringLiteral("// Width of the box\n"
                                      "width = 20; // [10:100]\n"
                                      "module lid() {\n"
                                      "    translate([0, 0, 5])\n"
                                      "        cube([width, 10, 1]);\n"
                                      "}\n"
                                      "cube([width, 10, 5]);\n"
                                      "lid();\n");

// A started window model with one project open in a pane.
struct Opened
{
    // The order of the members matters, as they are destroyed in reverse: first the pane, then the
    // studio whose model, builds and library the pane was given, and the home folder last.
    StudioTest::Home home;
    QString script;
    std::unique_ptr<Studio> studio;
    std::unique_ptr<ScriptPane> pane;

    // When the studio does not start, settle or open the script, the constructor returns with the
    // pane still null. A check macro here could only leave the constructor, not end the test, so
    // the test asks ready() itself. The project is written before start(), and editing is allowed
    // or refused before the pane is built, so a read-only pane is read-only from its first moment.
    explicit Opened(const QString &text, bool editable = true)
    {
        home.skipSamples();
        script = home.project(QStringLiteral("Box"), text);
        studio = home.start();
        if (!StudioTest::started(*studio) || !StudioTest::settled(*studio)
            || !StudioTest::opened(*studio, script))
            return;
        studio->scriptModel().setEditingAllowed(editable);
        pane = std::make_unique<ScriptPane>(
            studio->scriptModel(), studio->builds(), studio->library());
        pane->resize(640, 420);
    }

    // A precondition for find() too, which goes through the pane without a check of its own.
    bool ready() const { return pane != nullptr; }
    // Looks a child up by class and object name together. findChild() gives null when either one
    // differs, so renaming a widget of the pane means changing the name in these tests as well.
    template <typename T> T *find(const char *name) const
    {
        return pane->findChild<T *>(QString::fromLatin1(name));
    }
};

void placeCaret(ScriptTextView &view, int line, int column)
{
    QTextCursor cursor(view.document()->findBlockByNumber(line - 1));
    cursor.setPosition(cursor.position() + column);
    view.setTextCursor(cursor);
}

} // namespace

// Qt Test runs the private slots, and runs a slot once for each row of the slot that has its name
// plus _data. QVERIFY and QCOMPARE return from the slot when they fail, so what follows them in a
// test is skipped then.
class TestScriptPane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and each data row, also when a check failed halfway. A test stopped
    // while the appearance was dark would otherwise hand dark colours to the tests after it.
    void cleanup() { Theme::setAppearance(Theme::Appearance::light); }

    void withoutAScriptThePaneIsEmpty()
    {
        StudioTest::Home home;
        home.skipSamples();
        const auto studio = home.start();
        QVERIFY(StudioTest::started(*studio));
        ScriptPane pane(studio->scriptModel(), studio->builds(), studio->library());
        // isVisible() is true only when the widget's parents are shown as well, so without this
        // the check of the empty text would fail and the two checks for hidden widgets would prove
        // nothing.
        pane.show();
        QVERIFY(pane.findChild<QLabel *>(QStringLiteral("emptyText"))->isVisible());
        QCOMPARE(pane.findChild<QLabel *>(QStringLiteral("emptyText"))->text(),
            QStringLiteral("Open a model to see its source"));
        QVERIFY(!pane.findChild<QLabel *>(QStringLiteral("title"))->isVisible());
        QVERIFY(!pane.textView().isVisible());
    }

    // Starts read-only and then allows editing on the model alone: the badge and the text view
    // have to follow the model without a call to the pane.
    void theLockFollowsTheWindowModel()
    {
        Opened opened(lidded, false);
        QVERIFY(opened.ready());
        opened.pane->show();
        QCOMPARE(opened.pane->textView().text(), lidded);
        QCOMPARE(opened.find<QLabel>("title")->text(), QStringLiteral("main.scad"));
        QVERIFY(opened.find<QToolButton>("readOnly")->isVisible());
        QVERIFY(opened.pane->textView().isReadOnly());
        // The badge's lock is drawn in the warning text colour, in either appearance.
        for (const Theme::Appearance appearance :
            {Theme::Appearance::light, Theme::Appearance::dark}) {
            Theme::setAppearance(appearance);
            QCoreApplication::processEvents();
            const QImage lock
                = opened.find<QToolButton>("readOnly")->icon().pixmap(QSize(12, 12)).toImage();
            // Only the fully opaque pixels are compared. The edges of a drawn shape are smoothed
            // with partial alpha, and their stored colours can be off by rounding. Masking with
            // 0xFFFFFF drops the alpha byte from both sides of the comparison.
            QList<QRgb> opaque;
            for (int y = 0; y < lock.height(); ++y) {
                for (int x = 0; x < lock.width(); ++x) {
                    if (qAlpha(lock.pixel(x, y)) == 255)
                        opaque.append(lock.pixel(x, y) & 0xFFFFFF);
                }
            }
            // std::all_of is true for an empty list, so an icon that drew nothing would pass the
            // colour check without this one.
            QVERIFY(!opaque.isEmpty());
            const QRgb wanted = QColor(Theme::Colors::warningText).rgb() & 0xFFFFFF;
            QVERIFY(std::all_of(
                opaque.cbegin(), opaque.cend(), [wanted](QRgb pixel) { return pixel == wanted; }));
        }
        Theme::setAppearance(Theme::Appearance::light);
        opened.studio->scriptModel().setEditingAllowed(true);
        QVERIFY(!opened.find<QToolButton>("readOnly")->isVisible());
        QVERIFY(!opened.pane->textView().isReadOnly());
    }

    void theNarrowestHeaderElidesTheNameAndKeepsItsButtons()
    {
        Opened opened(QStringLiteral("cube(1);\n"), false);
        QVERIFY(opened.ready());
        // The stage's smallest width is the narrowest the window leaves the pane's column.
        opened.pane->resize(200, 240);
        QVERIFY(WidgetTest::activate(*opened.pane));
        auto *title = opened.find<QLabel>("title");
        QWidget *header = title->parentWidget();
        // The label's own text is the shortened one, so comparing it tells whether the name was
        // cut, while the tool tip goes on holding the whole name.
        QVERIFY(title->text() != QStringLiteral("main.scad"));
        QCOMPARE(title->toolTip(), QStringLiteral("main.scad"));
        QVERIFY(opened.find<QToolButton>("readOnly")->isVisible());
        // Walks the header from left to right, carrying the right edge of the item before.
        // QRect::right() is the last pixel inside, so a title ending at 99 and a button starting
        // at 100 touch without overlapping and pass. The names are listed in their order on
        // screen; a button moved in the header has to move in this list too.
        int right = title->geometry().right();
        for (const char *name : {"readOnly", "checks", "foldMenu", "save", "openInEditor"}) {
            const QWidget *item = opened.find<QToolButton>(name);
            QVERIFY2(item->isVisible(), name);
            QVERIFY2(header->rect().contains(item->geometry()), name);
            // A layout short of room can squeeze a button below its size hint while it still
            // counts as visible and inside the header, so the width is checked on its own.
            QVERIFY2(item->geometry().width() >= item->sizeHint().width(), name);
            QVERIFY2(item->geometry().left() > right, name);
            right = item->geometry().right();
        }
        QVERIFY(WidgetTest::screenshot(*opened.pane, QStringLiteral("script-pane-narrowest")));
        // Given room, the whole name shows again.
        opened.pane->resize(640, 240);
        QTRY_COMPARE(title->text(), QStringLiteral("main.scad"));
    }

    void aProjectWithSeveralScriptsOffersTheOthers()
    {
        StudioTest::Home home;
        home.skipSamples();
        const QString main = home.project(QStringLiteral("Box"), lidded);
        // The second script is put in the folder of the first, which makes the two one project
        // whose pane shows a menu of scripts in place of the plain title.
        const QString lid = QFileInfo(main).absolutePath() + QStringLiteral("/lid.scad");
        StudioTest::Home::write(lid, QStringLiteral("cube(1);\n"));
        // Both scripts are entered in the defaults before start(), so the studio finds them as it
        // starts; the library is then polled until it lists the two.
        home.defaults().setStringList(QStringLiteral("imported"), {main, lid});
        const auto studio = home.start();
        QVERIFY(StudioTest::started(*studio));
        QVERIFY(StudioTest::settled(*studio));
        QTRY_COMPARE(studio->library().entries().size(), 2);
        QVERIFY(StudioTest::opened(*studio, main));
        ScriptPane pane(studio->scriptModel(), studio->builds(), studio->library());
        // The window opens the script the pane's menu asks for.
        connect(&pane, &ScriptPane::openRequested, studio.get(), &Studio::open);
        pane.resize(640, 420);
        pane.show();
        auto *scripts = pane.findChild<QToolButton *>(QStringLiteral("scripts"));
        QVERIFY(scripts->isVisible());
        QVERIFY(!pane.findChild<QLabel *>(QStringLiteral("title"))->isVisible());
        QCOMPARE(scripts->text(), QStringLiteral("main.scad"));
        // Maps each action's text to its tick, so the comparison covers the names, the number of
        // entries and which one is current, whatever order the menu has them in.
        QMap<QString, bool> ticked;
        QAction *other = nullptr;
        for (QAction *action : scripts->menu()->actions()) {
            ticked.insert(action->text(), action->isChecked());
            if (!action->isChecked())
                other = action;
        }
        QCOMPARE(ticked,
            (QMap<QString, bool> {{QStringLiteral("Box"), true}, {QStringLiteral("lid"), false}}));
        QVERIFY(other);
        // QSignalSpy::wait() waits for a signal that comes after the call, so this relies on the
        // load settling in a later turn of the event loop and not inside trigger().
        QSignalSpy settled(studio.get(), &Studio::loadSettled);
        other->trigger();
        QVERIFY(settled.wait(10000));
        QCOMPARE(studio->scriptModel().script(), lid);
        QCOMPARE(pane.textView().text(), QStringLiteral("cube(1);\n"));
        QCOMPARE(scripts->text(), QStringLiteral("lid.scad"));
    }

    void typingUndoAndSave()
    {
        Opened opened(lidded);
        QVERIFY(opened.ready());
        QVERIFY(WidgetTest::activate(*opened.pane));
        ScriptTextView &view = opened.pane->textView();
        auto *save = opened.find<QToolButton>("save");
        QVERIFY(!save->isEnabled());
        QVERIFY(!opened.find<QLabel>("unsaved")->isVisible());
        placeCaret(view, 8, 6);
        view.setFocus();
        QTest::keyClicks(view.viewport(), QStringLiteral(" // on top"));
        const QString typed
            = QString(lidded).replace(QStringLiteral("lid();"), QStringLiteral("lid(); // on top"));
        QCOMPARE(opened.studio->scriptModel().source(), typed);
        QVERIFY(opened.find<QLabel>("unsaved")->isVisible());
        QVERIFY(save->isEnabled());
        // Undo goes back a step through the window model too.
        QTest::keyClick(view.viewport(), Qt::Key_Z, Qt::ControlModifier);
        // Compares the model with the view, and the view with the typed text, but not with a fixed
        // string: how many of the nine keys one undo step takes back is left open.
        QCOMPARE(opened.studio->scriptModel().source(), view.text());
        QVERIFY(view.text() != typed);
        QTest::keyClick(view.viewport(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(opened.studio->scriptModel().source(), typed);
        save->click();
        // The file is read straight after the click, so the save has to be finished by the time
        // click() returns.
        QCOMPARE(TestFiles::read(opened.script), typed.toUtf8());
        QVERIFY(!opened.find<QLabel>("unsaved")->isVisible());
        QVERIFY(!save->isEnabled());
    }

    // Keys typed in a line too long to lay out, which the pane shows a part of, inside that part
    // and at the line's end past the rest: the window model and the saved file hold the whole
    // text with the keys in their places.
    void keysInALongLineAreSavedWhole_data()
    {
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("inside the part shown") << false;
        QTest::newRow("at the end, past the characters out of view") << true;
    }
    void keysInALongLineAreSavedWhole()
    {
        QFETCH(bool, atEnd);
        // Builds one line of more than 30000 numbers. view.text() has to give all of it back,
        // although the block in the document is shorter than the line it stands for.
        QString vector = QStringLiteral("x = [");
        for (int n = 0; n < 30000; ++n)
            vector += NumberText::format(double(n)) + QLatin1Char(',');
        vector += QStringLiteral("0];");
        const QString width = QStringLiteral("width = 20; // [10:100]\n");
        const QString text = width + vector + QStringLiteral("\ncube([width, 10, 5]);\n");
        Opened opened(text);
        QVERIFY(opened.ready());
        QVERIFY(WidgetTest::activate(*opened.pane));
        ScriptTextView &view = opened.pane->textView();
        QCOMPARE(view.text(), text);
        const QTextBlock line = view.document()->findBlockByNumber(1);
        // QTextBlock::length() counts the block's separator, hence the minus one. The check makes
        // sure the line really was cut; otherwise both rows would test an ordinary line.
        QVERIFY(line.length() - 1 < vector.size());
        QTextCursor caret(line);
        if (atEnd)
            caret.movePosition(QTextCursor::EndOfBlock);
        else
            caret.setPosition(caret.position() + 7);
        view.setTextCursor(caret);
        view.setFocus();
        QTest::keyClicks(view.viewport(), QStringLiteral("42"));
        // The first line is 24 characters with its break, so the keys inside the part shown belong
        // at 24 + 7 = 31. In the other row the caret stands at the end of the shortened block, yet
        // the keys belong behind the last character of the whole line, at 24 plus the vector's
        // size.
        const QString typed = QString(text).insert(
            width.size() + (atEnd ? vector.size() : 7), QStringLiteral("42"));
        QCOMPARE(opened.studio->scriptModel().source(), typed);
        opened.find<QToolButton>("save")->click();
        QCOMPARE(TestFiles::read(opened.script), typed.toUtf8());
    }

    void findOpensTheFoldThatHidesAMatch()
    {
        Opened opened(lidded);
        QVERIFY(opened.ready());
        QVERIFY(WidgetTest::activate(*opened.pane));
        ScriptTextView &view = opened.pane->textView();
        opened.pane->folds().foldAll();
        // The module is the one block that can be folded, and it is known by its opening line, 3.
        QCOMPARE(view.foldedLines(), QSet<int> {3});
        view.setFocus();
        QTest::keyClick(view.viewport(), Qt::Key_F, Qt::ControlModifier);
        QLineEdit &field = opened.pane->findBar().field();
        // The keys after this go straight to the field, but the focus check matters for the end of
        // the test, where Escape has to give the focus back to the text.
        QTRY_VERIFY(field.hasFocus());
        QTest::keyClicks(&field, QStringLiteral("cube([w"));
        QCOMPARE(view.textCursor().selectedText(), QStringLiteral("cube([w"));
        QCOMPARE(view.textCursor().blockNumber() + 1, 5);
        QVERIFY(view.folded().isEmpty());
        // Return goes on to the next match, past the end and round.
        QTest::keyClick(&field, Qt::Key_Return);
        QCOMPARE(view.textCursor().blockNumber() + 1, 7);
        QTest::keyClick(&field, Qt::Key_Return);
        QCOMPARE(view.textCursor().blockNumber() + 1, 5);
        QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(view.textCursor().blockNumber() + 1, 7);
        QTest::keyClick(&field, Qt::Key_Escape);
        QVERIFY(!opened.pane->findBar().isVisible());
        QVERIFY(view.hasFocus());
    }

    void theConflictSheetAsksBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<bool>("takeTheirs");
        QTest::newRow("keep mine") << false;
        QTest::newRow("take theirs") << true;
    }
    void theConflictSheetAsksBeforeAnythingIsWritten()
    {
        QFETCH(bool, takeTheirs);
        Opened opened(lidded);
        QVERIFY(opened.ready());
        QVERIFY(WidgetTest::activate(*opened.pane));
        ScriptTextView &view = opened.pane->textView();
        ScriptModel &model = opened.studio->scriptModel();
        // Makes the two sides differ in separate places. Mine gains a line at the top, while
        // theirs changes the width from 20 to 30, so each can be told from the other and from the
        // base.
        placeCaret(view, 1, 0);
        view.setFocus();
        QTest::keyClicks(view.viewport(), QStringLiteral("// mine"));
        QTest::keyClick(view.viewport(), Qt::Key_Return);
        const QString mine = QStringLiteral("// mine\n") + lidded;
        QCOMPARE(model.source(), mine);
        const QString theirs
            = QString(lidded).replace(QStringLiteral("width = 20"), QStringLiteral("width = 30"));
        QVERIFY(TestFiles::write(opened.script, theirs.toUtf8()));
        // The text in the pane is unsaved and the file no longer matches the base, so the reload
        // may replace neither and has to raise a conflict.
        model.reloadFromDisk();
        ConflictSheet *sheet = opened.pane->conflictSheet();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QVERIFY(sheet->isModal());
        QCOMPARE(sheet->conflict().base, lidded);
        QCOMPARE(sheet->conflict().mine, mine);
        QCOMPARE(sheet->conflict().theirs, theirs);
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("title"))->text(),
            QStringLiteral("main.scad changed on disk"));
        const QString diff
            = sheet->findChild<QPlainTextEdit *>(QStringLiteral("diff"))->toPlainText();
        QVERIFY2(diff.contains(QStringLiteral("-width = 20; // [10:100]")), qPrintable(diff));
        QVERIFY2(diff.contains(QStringLiteral("+width = 30; // [10:100]")), qPrintable(diff));
        // The diff goes from the base to the text on disk and leaves the user's own edit out, so
        // the typed comment must not turn up in it.
        QVERIFY(!diff.contains(QStringLiteral("mine")));
        // Nothing was written, and a second change on disk does not alter the question.
        QCOMPARE(TestFiles::read(opened.script), theirs.toUtf8());
        QVERIFY(TestFiles::write(opened.script, lidded.toUtf8() + "// later\n"));
        model.reloadFromDisk();
        QCOMPARE(opened.pane->conflictSheet(), sheet);
        QCOMPARE(sheet->conflict().theirs, theirs);
        // Puts back the text the sheet is asking about. In the row that takes theirs, the file and
        // the sheet then agree, and the expected text is the same whichever of them it is taken
        // from.
        QVERIFY(TestFiles::write(opened.script, theirs.toUtf8()));
        // Escape leaves the sheet open.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(sheet->isVisible());
        QVERIFY(model.sourceConflict());
        // Taking theirs needs a click on its button; Return gives the answer that keeps the user's
        // text.
        if (takeTheirs)
            sheet->findChild<QPushButton *>(QStringLiteral("takeTheirs"))->click();
        else
            QTest::keyClick(sheet, Qt::Key_Return);
        QVERIFY(!model.sourceConflict());
        QTRY_VERIFY(!opened.pane->conflictSheet());
        QCOMPARE(view.text(), takeTheirs ? theirs : mine);
        // With theirs taken, the view holds what the file holds and nothing is unsaved. With mine
        // kept, the file still has theirs until the save that follows writes over it.
        QCOMPARE(opened.find<QLabel>("unsaved")->isVisible(), !takeTheirs);
        if (!takeTheirs) {
            opened.find<QToolButton>("save")->click();
            QCOMPARE(TestFiles::read(opened.script), mine.toUtf8());
        }
    }

    void theConflictSheetShowsItsWholeSummary_data()
    {
        // The lines of the text on disk before and after the change, past the diff's cap.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("too long to diff") << 50000 << 50001;
    }
    void theConflictSheetShowsItsWholeSummary()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        // Makes a text of count lines, the empty one behind the last break included: the loop
        // writes count - 1 statements, so 50000 gives 49999 breaks and 50000 lines.
        const auto lines = [](int count) {
            QString text;
            for (int n = 1; n < count; ++n)
                text += QStringLiteral("echo(%1);\n").arg(n);
            return text;
        };
        Opened opened(lines(before));
        QVERIFY(opened.ready());
        QVERIFY(WidgetTest::activate(*opened.pane));
        ScriptTextView &view = opened.pane->textView();
        placeCaret(view, 1, 0);
        view.setFocus();
        // Typed without Return, so the text stays at 50000 lines and the first number in the
        // sentence is the same with or without the edit.
        QTest::keyClicks(view.viewport(), QStringLiteral("// mine"));
        QVERIFY(TestFiles::write(opened.script, lines(after).toUtf8()));
        opened.studio->scriptModel().reloadFromDisk();
        ConflictSheet *sheet = opened.pane->conflictSheet();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        auto *diff = sheet->findChild<QPlainTextEdit *>(QStringLiteral("diff"));
        QCOMPARE(diff->toPlainText(),
            QStringLiteral("Too long to diff line by line (%1 lines now, %2 after).")
                .arg(before)
                .arg(after));
        // The sentence wraps within the view: nothing of it lies beyond the right edge.
        QTRY_COMPARE(diff->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!diff->horizontalScrollBar()->isVisible());
        QVERIFY(diff->document()->size().width() <= diff->viewport()->width());
        QVERIFY(WidgetTest::screenshot(*sheet, QStringLiteral("conflict-too-long")));
        sheet->findChild<QPushButton *>(QStringLiteral("keepMine"))->click();
        QTRY_VERIFY(!opened.pane->conflictSheet());
    }

    void openInYourEditorSavesFirstAndSkipsThisApplication()
    {
        QTemporaryDir root;
        // The folders, the entries and the recording program are all in place before the studio
        // starts, and the temporary folder is declared before Opened, so it outlives the pane that
        // uses it.
        const QString system = LaunchTestSupport::useDataFolders(root);
        const LaunchTestSupport::Recorder recorder(root.path());
        QVERIFY(recorder.ready());
        const QString type = QStringLiteral("application/x-openscad;");
        // This very program claims scripts too, and is the user's default for them.
        QVERIFY(LaunchTestSupport::writeEntry(system, QStringLiteral("tolvan-self.desktop"),
            QStringLiteral("Tolvan"), QCoreApplication::applicationFilePath() + " %f", type));
        QVERIFY(LaunchTestSupport::writeEntry(system, QStringLiteral("editor.desktop"),
            QStringLiteral("Editor"), "\"" + recorder.program() + "\" %f", type));
        // Lists this program's own entry in front of the other editor. Going by the first default
        // alone would start the test program again; the expected run is of the second.
        QVERIFY(TestFiles::write(root.filePath(QStringLiteral("etc/mimeapps.list")),
            "[Default "
            "Applications]\napplication/x-openscad=tolvan-self.desktop;editor.desktop;\n"));

        Opened opened(lidded);
        QVERIFY(opened.ready());
        QVERIFY(WidgetTest::activate(*opened.pane));
        ScriptTextView &view = opened.pane->textView();
        placeCaret(view, 1, 0);
        view.setFocus();
        QTest::keyClicks(view.viewport(), QStringLiteral("// edited"));
        QTest::keyClick(view.viewport(), Qt::Key_Return);
        // Clicked with an unsaved edit in the view. The file is read before waiting for the
        // launch, so the edit has to be on disk by the time the click returns.
        opened.find<QToolButton>("openInEditor")->click();
        QCOMPARE(TestFiles::read(opened.script), ("// edited\n" + lidded).toUtf8());
        QVERIFY(recorder.waitForRun());
        QCOMPARE(recorder.arguments(), QStringList {opened.script});
        QVERIFY(!opened.find<QLabel>("notice")->isVisible());
    }

    void problemsListRevealsTheirLines()
    {
        QString text = lidded;
        for (int n = 0; n < 60; ++n)
            text += QStringLiteral("echo(%1);\n").arg(n);
        text += QStringLiteral("cube(;\n");
        Opened opened(text);
        QVERIFY(opened.ready());
        QVERIFY(WidgetTest::activate(*opened.pane));
        ScriptModel &model = opened.studio->scriptModel();
        // An edit runs the checks, which find the broken last line.
        ScriptTextView &view = opened.pane->textView();
        placeCaret(view, 1, 0);
        view.setFocus();
        QTest::keyClicks(view.viewport(), QStringLiteral(" "));
        QTRY_VERIFY_WITH_TIMEOUT(!model.findings().isEmpty(), 10000);
        auto *checks = opened.find<QToolButton>("checks");
        QTRY_COMPARE(checks->toolTip(),
            QString::number(model.findings().size()) + QStringLiteral(" to check"));
        QCOMPARE(checks->property("tint").value<QColor>(), QColor(Theme::Colors::danger));
        const QList<ScadFinding> findings = model.findings();
        // A finding need not have a line, so the first one that does is searched for. The iterator
        // points into the local copy, which stays as it is even if the model's findings change
        // later.
        const auto lined = std::find_if(findings.cbegin(), findings.cend(),
            [](const ScadFinding &finding) { return finding.line.has_value(); });
        QVERIFY(lined != findings.cend());
        QCOMPARE(view.issues().value(*lined->line), ScadFinding::Severity::error);
        checks->click();
        QFrame *popup = opened.pane->findingsPopup();
        QVERIFY(popup);
        QTRY_VERIFY(popup->isVisible());
        QSignalSpy fix(opened.pane.get(), &ScriptPane::fixRequested);
        QVERIFY(popup->findChild<QPushButton *>(QStringLiteral("fixWithAgent")));
        const int line = *lined->line;
        // The row is picked by the finding's place in the list. This holds while the popup makes
        // its rows in the order of the findings and ahead of its other buttons.
        QPushButton *row = popup->findChildren<QPushButton *>().at(lined - findings.cbegin());
        QVERIFY(row->isEnabled());
        // Scrolls to the top first, so the target line can only come into view through the click
        // on the row.
        view.verticalScrollBar()->setValue(0);
        row->click();
        QTRY_VERIFY(!opened.pane->findingsPopup());
        QList<int> shown;
        for (const auto &visible : view.visibleLines())
            shown.append(visible.line);
        QVERIFY2(shown.contains(line), qPrintable(QString::number(line)));
        QVERIFY(!shown.contains(1));
        checks->click();
        QTRY_VERIFY(opened.pane->findingsPopup());
        opened.pane->findingsPopup()
            ->findChild<QPushButton *>(QStringLiteral("fixWithAgent"))
            ->click();
        QCOMPARE(fix.count(), 1);
        QCOMPARE(fix.first().first().value<QList<ScadFinding>>(), model.findings());
    }

    // Each message of the problem list wraps within the popup and shows all of its lines.
    void problemMessagesShowWhole()
    {
        // OpenSCAD's warnings name the variable, the file and the line: longer than a row.
        Opened opened(lidded
            + QStringLiteral("echo(box_lid_height);\n"
                             "cube(size_nobody_gave);\n"));
        QVERIFY(opened.ready());
        QVERIFY(WidgetTest::activate(*opened.pane));
        ScriptModel &model = opened.studio->scriptModel();
        ScriptTextView &view = opened.pane->textView();
        placeCaret(view, 1, 0);
        view.setFocus();
        QTest::keyClicks(view.viewport(), QStringLiteral(" "));
        QTRY_VERIFY_WITH_TIMEOUT(model.findings().size() >= 2, 10000);
        opened.find<QToolButton>("checks")->click();
        QFrame *popup = opened.pane->findingsPopup();
        QVERIFY(popup);
        QTRY_VERIFY(popup->isVisible());
        bool wrapped = false;
        for (const ScadFinding &finding : model.findings()) {
            QLabel *message = nullptr;
            for (QLabel *label : popup->findChildren<QLabel *>()) {
                // Looks for the complete message, so a label that showed a shortened one would not
                // be found.
                if (label->text() == finding.message)
                    message = label;
            }
            QVERIFY2(message, qPrintable(finding.message));
            const int needed = message->heightForWidth(message->width());
            // One and a half line spacings lie between one line and two: at a spacing of 16 pixels
            // the limit is 24, which a single line of 16 stays under and two lines of 32 exceed.
            wrapped = wrapped || needed > message->fontMetrics().lineSpacing() * 3 / 2;
            QVERIFY2(message->height() >= needed,
                qPrintable(QStringLiteral("%1 of %2 px: %3")
                               .arg(message->height())
                               .arg(needed)
                               .arg(finding.message)));
            // The label's geometry is relative to its own parent, so its corner is mapped into the
            // popup before the two rectangles are compared.
            const QRect inPopup(message->mapTo(popup, QPoint(0, 0)), message->size());
            QVERIFY(popup->rect().contains(inPopup));
        }
        // At least one message is long enough to wrap, so the rows' heights were tested.
        QVERIFY(wrapped);
        QVERIFY(WidgetTest::screenshot(*popup, QStringLiteral("editor-problems")));
    }

    void screenshots_data() { WidgetTest::appearanceRows(); }
    void screenshots()
    {
        QFETCH(Theme::Appearance, appearance);
        Theme::setAppearance(appearance);
        const Samples::Sample &sample = Samples::all().at(5);
        Opened opened(sample.source);
        QVERIFY(opened.ready());
        opened.pane->resize(760, 460);
        QVERIFY(WidgetTest::activate(*opened.pane));
        ScriptTextView &view = opened.pane->textView();
        QCOMPARE(view.text(), sample.source);
        // Folds the last block, so the picture also shows a folded line; a sample without blocks
        // is left as it is.
        if (!view.regions().isEmpty())
            view.toggleFold(view.regions().last().openLine);
        view.setFindings({{3, ScadFinding::Severity::warning, QStringLiteral("Look here.")}});
        WidgetTest::settleForScreenshot(200);
        const QString name = WidgetTest::screenshotFolder()
            + QStringLiteral("/editor-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
        const QImage shot = opened.pane->grab().toImage();
        QVERIFY(shot.save(name));
        // The editor's background is the theme's.
        const QPoint inside
            = view.viewport()->mapTo(opened.pane.get(), QPoint(view.viewport()->width() - 3, 3));
        // The grabbed image is in device pixels and the point in widget pixels. At a ratio of 2, a
        // point at (700, 40) is read at (1400, 80). The point lies 3 pixels in from the view's top
        // right corner, where lines of ordinary length do not reach.
        QCOMPARE(shot.pixelColor(inside * shot.devicePixelRatio()).rgb(),
            QColor(Theme::Colors::bg).rgb());
    }
};

// The class with Q_OBJECT is declared in a source file, so the output of moc has to be included
// below it to be compiled.
TOLVAN_WIDGET_TEST_MAIN(TestScriptPane)
#include "tst_scriptpane.moc"
