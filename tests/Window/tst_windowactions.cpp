// The main window's commands under a real X server: their titles, enabled and checked states and
// help texts for the states of the window model, their shortcuts typed as real keys, the menus
// and the toolbar that share them, and what choosing them does.

#include "WidgetTest.h"
#include "XKeystroke.h"

#include "../Studio/StudioFixture.h"

#include "App/History/BatchSheet.h"
#include "App/Printing/ExportSheet.h"
#include "App/Theme/Accent.h"
#include "App/Window/ExportMenu.h"
#include "App/Window/LogView.h"
#include "App/Window/MainLayout.h"
#include "App/Window/MainPanes.h"
#include "App/Window/MainWindow.h"
#include "App/Window/PrinterPicker.h"
#include "App/Window/RenameBuildPrompt.h"
#include "App/Window/StatusPill.h"
#include "App/Window/WindowActions.h"

#include "WexaCore/Builds/BatchPlan.h"
#include "WexaCore/Library/Samples.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

using StudioTest::Home;
using C = WindowActions::Command;

// The states that Window::reach() can bring about, one for each row of the table of commands.
// Apart from noScript, coarse, plates and emptyLists they start from the same point: a full build
// of the box script with one slicer set.
enum class State {
    noScript,
    built,
    unsaved,
    batch,
    coarse,
    plates,
    emptyLists,
    painted,
    moving,
    previewing,
    parametersHidden,
};

// What one command shows: an empty title or help text is not compared, nor an unset check.
struct Expect
{
    // The members with defaults come last, so a row can stop after enabled; to set a later one it
    // passes empty braces for those between.
    C command;
    bool enabled;
    QString title = {};
    std::optional<bool> checked = {};
    QString toolTip = {};
};
using Expects = QList<Expect>;

const QString previewHelp
    = QStringLiteral("A preview is not the piece. Turn Preview off for the final build.");

// Defines three plate modules but calls only the first. The export menu is still expected to offer
// all 3 plates, so the count does not come from the calls, and adding or removing a module here
// changes the titles in the table below.
QString plateScript()
{
    return QStringLiteral("width = 20; // [10:100]\n"
                          "module mw_plate_1() { cube([width, 10, 5]); }\n"
                          "module mw_plate_2() { cube([6, 6, 8]); }\n"
                          "module mw_plate_3() { cube([4, 4, 4]); }\n"
                          "mw_plate_1();\n");
}

// A window over a home of its own, shown and active.
struct Window
{
    // Members are destroyed from the last to the first: the window goes before the model it shows,
    // and the home with its files and settings goes last. Settings that a test needs from the
    // beginning are written to home.defaults() before start() is called.
    Home home;
    QString script;
    // While this file exists, the OpenSCAD the window runs waits before each build, so a batch
    // can be caught running.
    QString holdFlag;
    std::unique_ptr<Studio> studio;
    std::unique_ptr<MainWindow> window;

    WindowActions &actions() { return window->actions(); }
    QAction *action(C command) { return actions().action(command); }

    // What the model needs at the start is written first: the wrapper program and the list of
    // imported scripts. Then the model is started with the wrapper as its OpenSCAD, and the window
    // is built on it. Returns false at the first step that fails; with a text, it returns true
    // only after that script has been opened and built.
    bool start(const QString &text = {})
    {
        home.skipSamples();
        holdFlag = home.path(QStringLiteral("hold"));
        const QString held = home.path(QStringLiteral("held-openscad"));
        // The flag is looked at once, when a build starts, so removing it does not wake a build
        // already in its 30 seconds of sleep. exec then replaces the shell with OpenSCAD in the
        // same process, so stopping that process stops the build itself. The single quotes keep
        // paths with spaces whole, and the quoted argument list is handed on unsplit.
        Home::write(held,
            QStringLiteral("#!/bin/sh\n"
                           "[ -e '%1' ] && sleep 30\n"
                           "exec '%2' \"$@\"\n")
                .arg(holdFlag, StudioTest::openscad));
        // Without the execute bit the system would refuse to run the wrapper as a program.
        if (!QFile::setPermissions(held, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        if (!text.isEmpty()) {
            script = home.project(QStringLiteral("Part"), text);
            home.defaults().setStringList(QStringLiteral("imported"), {script});
        }
        studio = home.start(held);
        window = std::make_unique<MainWindow>(*studio, MainPanes::make(*studio, nullptr));
        window->resize(1400, 860);
        if (!StudioTest::started(*studio) || !WidgetTest::activate(*window))
            return false;
        return text.isEmpty() || StudioTest::openedAndBuilt(*studio, script);
    }

    // A full build of the current values is on the stage.
    bool buildFull()
    {
        // false asks for the final quality. The wait needs a run that is not a preview, its mesh
        // and the status done, all together, because a script can open on a preview whose own done
        // status must not end the wait.
        studio->builds().build(false);
        return QTest::qWaitFor(
            [this] {
                const std::optional<Run> &run = studio->builds().currentRun();
                return run && !run->preview && studio->builds().mesh()
                    && studio->builds().status().is(StudioStatus::Case::done);
            },
            StudioTest::buildWaitMs);
    }

    bool holdBatch()
    {
        // The flag has to exist before the batch begins, or the first piece could be finished
        // before a test looks at it. The two widths, 30 and 40, make a batch of two pieces, which
        // is where the pill's 1 of 2 comes from.
        Home::write(holdFlag, QStringLiteral("hold"));
        ParamValues base = studio->parameters().values();
        studio->batchRun().run(BatchPlan(
            {{QStringLiteral("width"), {ParamValue::number(30), ParamValue::number(40)}}}, base));
        return studio->batches().progress().has_value()
            || QTest::qWaitFor([this] { return studio->batches().progress().has_value(); });
    }

    // Lets the held builds go and waits until the batch has ended.
    bool endBatch()
    {
        // The flag goes first, so that a build started from here on no longer sleeps; cancelling
        // then deals with the one already waiting. statesOfTheCommands() also comes here after the
        // batch has been stopped from the log, when there is no progress left to wait for.
        QFile::remove(holdFlag);
        studio->batches().cancel();
        return QTest::qWaitFor(
            [this] { return !studio->batches().progress(); }, StudioTest::buildWaitMs);
    }

    bool reach(State state)
    {
        // Works in two stages. The first switch holds the states that need another script, none at
        // all or a script without a full build, and returns from there. The rest share a full
        // build of the box script and one slicer, and the second switch makes the one change that
        // sets each apart. False means that the state was not reached, so the row has nothing to
        // compare.
        switch (state) {
        case State::noScript:
            return start();
        case State::emptyLists:
            if (!start())
                return false;
            // Emptied after the start, so that the window has to follow a change of the lists
            // while it is open.
            studio->services().setPrinters(PrinterList({}, std::nullopt));
            studio->services().setSlicers({});
            return true;
        case State::coarse:
            // A script never built opens on a first preview.
            return start(StudioTest::boxScript());
        case State::plates:
            return start(plateScript()) && buildFull();
        default:
            break;
        }
        if (!start(StudioTest::boxScript()) || !buildFull())
            return false;
        // The ampersand in the name matters: a menu reads a single one as the mark of a shortcut
        // letter, so the item is expected to carry it doubled.
        studio->services().setSlicers(
            {Slicer {QUuid::createUuid(), QStringLiteral("Prusa & Co"), QStringLiteral("true")}});
        switch (state) {
        case State::unsaved:
            studio->scriptModel().editSource(studio->scriptModel().source() + "\n// more\n");
            return studio->scriptModel().sourceDirty();
        case State::batch:
            return holdBatch();
        case State::painted:
            studio->stagePaint().fillAllPaint();
            return studio->builds().colours() && studio->builds().colours()->hasPaint();
        case State::moving:
            studio->stageTools().toggle(StageTool::move);
            return studio->stageTools().stageTool() == StageTool::move;
        case State::previewing:
            studio->builds().setPreviewing(true);
            return studio->builds().previewing();
        case State::parametersHidden:
            // Written to the settings and not done through the action, so the action's title has
            // to follow the stored switch.
            studio->settings().writeBool(QStringLiteral("showParameters"), false);
            return true;
        default:
            return true;
        }
    }

    QToolButton *button(C command)
    {
        // Null for a command without a button on the toolbar, which statesOfTheCommands() uses to
        // skip the comparison. The toolbar makes the buttons itself, so they can be reached only
        // through their actions.
        return qobject_cast<QToolButton *>(window->toolbar().widgetForAction(action(command)));
    }
};

QStringList titles(const QMenu *menu)
{
    // Separators become a dash, so a list of titles also pins down where they stand. Texts are
    // taken raw, so a doubled ampersand stays doubled.
    QStringList all;
    for (const QAction *item : menu->actions())
        all.append(item->isSeparator() ? QStringLiteral("—") : item->text());
    return all;
}

// Every action anywhere in the window: its own, its menus', its toolbar's and its panes'.
QList<QAction *> everyAction(QWidget &window)
{
    // findChildren() finds actions by who owns them, widget->actions() by where they were added,
    // and neither alone covers both. Leaving out duplicates matters to the shortcut test, which
    // would take an action listed twice for two actions with the same key.
    QList<QAction *> all = window.findChildren<QAction *>();
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        for (QAction *action : widget->actions()) {
            if (!all.contains(action))
                all.append(action);
        }
    }
    return all;
}

// The toolbar as the window paints it, states and all, into screenshots/toolbar-<name>.png.
bool toolbarShot(Window &w, const QString &name)
{
    return w.window->grab(w.window->toolbar().geometry())
        .save(WidgetTest::screenshotFolder() + QStringLiteral("/toolbar-") + name
            + QStringLiteral(".png"));
}

QString keys(const QAction *action)
{
    return action->shortcut().toString(QKeySequence::NativeText);
}

} // namespace

// The macro has to stand at global scope, outside the unnamed namespace that holds the types.
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Expects)

class TestWindowActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A row compares only the commands it lists. Where the parameters command's check is compared
    // it is expected to be off, even with the pane shown, because the title tells the state by
    // Hide or Show. The preview command changes both title and check. An empty list of send items
    // means that the send menu is not compared, not that it is empty.
    void statesOfTheCommands_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<Expects>("expects");
        QTest::addColumn<QStringList>("exportItems");
        QTest::addColumn<QStringList>("sendItems");
        QTest::addColumn<bool>("pickerEnabled");
        const QString stl = QStringLiteral("STL\u2026");
        const QString threeMF = QStringLiteral("3MF\u2026");
        const QStringList slicer {QStringLiteral("Prusa && Co")};

        // Without a script, what needs no part stays enabled: making or opening a script, stepping
        // through builds, the chat and source switches, the timings and the website. The export
        // menu is disabled but still filled, so its items are compared all the same.
        QTest::newRow("no script")
            << State::noScript
            << Expects {{C::parameters, false, "Hide Parameters", false},
                   {C::previewQuality, false, "Preview Quality", false},
                   {C::build, false, "Build", {}, "Build (Ctrl+B)"}, {C::batch, false},
                   {C::saveScript, false}, {C::newModel, true}, {C::openScript, true},
                   {C::previousBuild, true}, {C::nextBuild, true}, {C::frame, false},
                   {C::renameBuild, false}, {C::move, false, "Move\u2026"}, {C::paint, false},
                   {C::exportSTL, false}, {C::export3MF, false},
                   {C::exportMenu, false, "Export", {}, "Export"},
                   {C::sendMenu, false, "Send", {}, "Send to slicer"}, {C::chat, true, "Show Chat"},
                   {C::source, true, "Show Source"}, {C::copyTimings, true}, {C::website, true}}
            << QStringList {stl, threeMF} << QStringList() << true;
        // The reference point for the later rows. Nothing is edited, so there is nothing to save,
        // and nothing is painted, so there is no paint to copy or erase.
        QTest::newRow("built") << State::built
                               << Expects {{C::parameters, true, "Hide Parameters", false},
                                      {C::build, true, "Build", {}, "Build (Ctrl+B)"},
                                      {C::batch, true}, {C::saveScript, false}, {C::frame, true},
                                      {C::renameBuild, true},
                                      {C::move, true, "Move\u2026", {}, "Move the part on the bed"},
                                      {C::measure, true, "Measure\u2026", {},
                                          "Measure between two points (Ctrl+Alt+3)"},
                                      {C::copyPaint, false}, {C::pastePaint, false},
                                      {C::erasePaint, false}, {C::exportSTL, true},
                                      {C::export3MF, true},
                                      {C::exportMenu, true, "Export", {}, "Export"},
                                      {C::sendMenu, true, "Send", {}, "Send to slicer"},
                                      {C::clearMeasurement, false}}
                               << QStringList {stl, threeMF} << slicer << true;
        // Unsaved text blocks building and the batch, and the build command's help text changes
        // from its own shortcut to the step that has to come first.
        QTest::newRow("unsaved") << State::unsaved
                                 << Expects {{C::build, false, "Build", {},
                                                 "Save the script first (Ctrl+S)"},
                                        {C::batch, false}, {C::saveScript, true},
                                        {C::parameters, true}}
                                 << QStringList {stl, threeMF} << slicer << true;
        // While a batch runs, the commands that could change the script, the build on the stage or
        // the panes are expected to be off. Copying the timings and the preview switch stay on.
        // The printer picker goes off as well, though it is no command.
        QTest::newRow("batch running")
            << State::batch
            << Expects {{C::newModel, false}, {C::openScript, false}, {C::build, false},
                   {C::batch, false}, {C::previousBuild, false}, {C::nextBuild, false},
                   {C::frame, false}, {C::renameBuild, false}, {C::copyPaint, false},
                   {C::pastePaint, false}, {C::erasePaint, false}, {C::exportSTL, false},
                   {C::export3MF, false}, {C::exportMenu, false}, {C::sendMenu, false},
                   {C::move, false}, {C::rotate, false}, {C::measure, false}, {C::paint, false},
                   {C::parameters, false}, {C::chat, false}, {C::source, false},
                   {C::copyTimings, true}, {C::previewQuality, true}, {C::saveScript, false}}
            << QStringList {stl, threeMF} << slicer << false;
        // The stage holds only the first preview, which is not to be exported or sent, and both
        // menus give that as their help text. Building, renaming and moving remain possible.
        QTest::newRow("coarse preview")
            << State::coarse
            << Expects {{C::exportSTL, false}, {C::export3MF, false},
                   {C::exportMenu, false, "Export", {}, previewHelp},
                   {C::sendMenu, false, "Send", {}, previewHelp}, {C::build, true},
                   {C::renameBuild, true}, {C::move, true}}
            << QStringList {stl, threeMF} << QStringList() << true;
        // A separator and two items for all plates follow the usual two. The titles are compared
        // as one list, so their order counts too.
        QTest::newRow("plates") << State::plates << Expects {{C::exportMenu, true}}
                                << QStringList {stl, threeMF, QStringLiteral("—"),
                                       QStringLiteral("All 3 Plates as 3MF\u2026"),
                                       QStringLiteral("All 3 Plates as STLs\u2026")}
                                << QStringList() << true;
        QTest::newRow("empty lists")
            << State::emptyLists << Expects {{C::sendMenu, false}} << QStringList {stl, threeMF}
            << QStringList {QStringLiteral("Add a slicer in Settings")} << false;
        // An STL file stores shape and no colour, so its item says so once there is paint, while
        // 3MF keeps its title. Pasting stays off because nothing has been copied yet.
        QTest::newRow("painted") << State::painted
                                 << Expects {{C::copyPaint, true}, {C::erasePaint, true},
                                        {C::pastePaint, false}}
                                 << QStringList {QStringLiteral("STL\u2026 (no colour)"), threeMF}
                                 << slicer << true;
        // Only the active tool changes its title. The others stay enabled, so one can switch from
        // one tool straight to another.
        QTest::newRow("moving") << State::moving
                                << Expects {{C::move, true, "Stop Moving"},
                                       {C::rotate, true, "Rotate\u2026"},
                                       {C::measure, true, "Measure\u2026"}}
                                << QStringList {stl, threeMF} << slicer << true;
        QTest::newRow("previewing")
            << State::previewing
            << Expects {{C::previewQuality, true, "Preview Quality: On", true},
                   {C::build, true, "Build"}}
            << QStringList {stl, threeMF} << slicer << true;
        QTest::newRow("parameters hidden")
            << State::parametersHidden << Expects {{C::parameters, true, "Show Parameters", false}}
            << QStringList {stl, threeMF} << slicer << true;
    }
    void statesOfTheCommands()
    {
        QFETCH(State, state);
        QFETCH(Expects, expects);
        QFETCH(QStringList, exportItems);
        QFETCH(QStringList, sendItems);
        QFETCH(bool, pickerEnabled);
        Window w;
        QVERIFY(w.reach(state));
        for (const Expect &expect : expects) {
            const QAction *action = w.action(expect.command);
            const QString name = action->text();
            QVERIFY2(action->isEnabled() == expect.enabled, qPrintable(name));
            if (!expect.title.isEmpty())
                QCOMPARE(action->text(), expect.title);
            if (expect.checked)
                QVERIFY2(action->isChecked() == *expect.checked, qPrintable(name));
            if (!expect.toolTip.isEmpty())
                QCOMPARE(action->toolTip(), expect.toolTip);
            // A toolbar button stands for the same action, so it shows the same state.
            if (QToolButton *button = w.button(expect.command)) {
                QCOMPARE(button->defaultAction(), action);
                QCOMPARE(button->isEnabled(), expect.enabled);
            }
        }
        QCOMPARE(titles(w.action(C::exportMenu)->menu()), exportItems);
        if (!sendItems.isEmpty())
            QCOMPARE(titles(w.action(C::sendMenu)->menu()), sendItems);
        if (state == State::emptyLists)
            QVERIFY(!w.action(C::sendMenu)->menu()->actions().first()->isEnabled());
        auto *picker = w.window->findChild<PrinterPicker *>();
        QVERIFY(picker);
        QCOMPARE(picker->isEnabled(), pickerEnabled);
        QVERIFY(toolbarShot(w, QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        if (state == State::batch) {
            // A failed check in checkBatchPill() returns only from there, so endBatch() still runs
            // and the held batch is ended before the window is destroyed.
            checkBatchPill(w);
            QVERIFY(w.endBatch());
        }
    }

    void noTwoActionsShareAShortcut()
    {
        Window w;
        QVERIFY(w.start(StudioTest::boxScript()));
        QHash<QKeySequence, QString> seen;
        int bound = 0;
        for (const QAction *action : everyAction(*w.window)) {
            // Reads the whole list of shortcuts, because an action's alternative key can clash
            // just as its first one can.
            for (const QKeySequence &keys : action->shortcuts()) {
                QVERIFY2(!seen.contains(keys),
                    qPrintable(keys.toString() + QStringLiteral(" is bound to ") + seen.value(keys)
                        + QStringLiteral(" and ") + action->text()));
                seen.insert(keys, action->text());
                ++bound;
            }
        }
        // Shortcuts of the panes' own, which would make a window key ambiguous as well.
        for (const QShortcut *shortcut : w.window->findChildren<QShortcut *>()) {
            QVERIFY2(!seen.contains(shortcut->key()), qPrintable(shortcut->key().toString()));
            seen.insert(shortcut->key(), shortcut->objectName());
        }
        // Guards against an empty success: if the search found no actions, the loops above would
        // have nothing to fail on.
        QVERIFY(bound >= 30);
        // Ctrl+Alt+Backspace can end the desktop session; painting has its own key.
        QVERIFY(!seen.contains(QKeySequence(QStringLiteral("Ctrl+Alt+Backspace"))));
        QCOMPARE(w.action(C::erasePaint)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+X")));
        // Every command of the window stands in a menu or on the toolbar.
        const QList<QAction *> shown
            = everyAction(*w.window->menuBar()) + w.window->toolbar().actions();
        // Compares the actions by identity and not by title, so it has to be the same QAction that
        // stands in the menu or on the toolbar, not another with the same text.
        for (QAction *action : w.actions().all()) {
            bool inMenu = false;
            for (QMenu *menu : w.window->menuBar()->findChildren<QMenu *>())
                inMenu = inMenu || menu->actions().contains(action);
            QVERIFY2(inMenu || shown.contains(action), qPrintable(action->text()));
        }
    }

    void typedShortcutTogglesTheParametersOnce_data()
    {
        // The focused widget gets the first chance to claim a key for itself, so the shortcut is
        // tried from three panes, a text editor among them.
        QTest::addColumn<QString>("focus");
        QTest::newRow("sidebar") << "Library";
        QTest::newRow("script text") << "Source";
        QTest::newRow("parameters") << "Parameters";
    }
    void typedShortcutTogglesTheParametersOnce()
    {
        QFETCH(QString, focus);
        Window w;
        w.home.defaults().setBool(QStringLiteral("showCode"), true);
        QVERIFY(w.start(StudioTest::boxScript()));
        auto *pane = w.window->findChild<QWidget *>(focus);
        QVERIFY(pane);
        // The focus where a user working in that pane has it.
        QWidget *target = pane;
        if (auto *text = pane->findChild<QPlainTextEdit *>())
            target = text;
        target->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(pane->isAncestorOf(QApplication::focusWidget()) || pane->hasFocus());

        QAction *toggle = w.action(C::parameters);
        // The counter runs over both rounds of the loop: 1 after hiding, 2 after showing again.
        // Keys delivered twice would add two in one round.
        QSignalSpy triggered(toggle, &QAction::triggered);
        QWidget *inspector = w.window->layoutOfPanes().panes().inspector;
        QVERIFY(inspector->isVisible());
        for (const bool shownAfter : {false, true}) {
            const QString failed = XKeystroke::chord({XKeystroke::control, XKeystroke::alt, 'i'});
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            // Once the keys have been taken, a second delivery would have flipped it back.
            QTRY_COMPARE(inspector->isVisible(), shownAfter);
            QCOMPARE(triggered.count(), shownAfter ? 2 : 1);
            QCOMPARE(w.home.defaults().boolValue(QStringLiteral("showParameters")), shownAfter);
            QCOMPARE(toggle->text(),
                shownAfter ? QStringLiteral("Hide Parameters") : QStringLiteral("Show Parameters"));
        }
        // A batch switches the toggle off, and its key with it.
        QVERIFY(w.buildFull());
        QVERIFY(w.holdBatch());
        // Qt does not fire the shortcut of a disabled action, so the keys are sent without trouble
        // and the inspector stays as it was.
        QVERIFY(XKeystroke::chord({XKeystroke::control, XKeystroke::alt, 'i'}).isEmpty());
        QVERIFY(inspector->isVisible());
        QVERIFY(w.endBatch());
    }

    void commandsCallTheWindowModel()
    {
        {
            // This window has a block of its own and is gone before the second one starts, which
            // will have builds to list. The clipboard is emptied before the command runs, so the
            // text found there can only come from it.
            Window empty;
            QVERIFY(empty.start());
            QApplication::clipboard()->clear();
            empty.action(C::copyTimings)->trigger();
            QCOMPARE(
                QApplication::clipboard()->text(), QStringLiteral("No builds yet this session."));
        }
        Window w;
        QVERIFY(w.start(StudioTest::boxScript()));

        // Build makes the final piece even while previews are switched on.
        w.studio->builds().setPreviewing(true);
        // Switching previews on can start a build; it is waited out so that it is not mixed up
        // with the one the command starts.
        QVERIFY(StudioTest::settledBuild(*w.studio));
        w.action(C::build)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w.studio->builds().currentRun()
                && !w.studio->builds().currentRun()->preview
                && w.studio->builds().status().is(StudioStatus::Case::done),
            StudioTest::buildWaitMs);
        w.action(C::copyTimings)->trigger();
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("script\t")));

        // The stage tool turns on and off again from one item.
        w.action(C::measure)->trigger();
        QCOMPARE(w.studio->stageTools().stageTool(), StageTool::measure);
        QCOMPARE(w.action(C::measure)->text(), QStringLiteral("Stop Measuring"));
        QCOMPARE(w.action(C::measure)->toolTip(),
            QStringLiteral("Click the part to measure (%1)").arg(keys(w.action(C::measure))));
        w.action(C::measure)->trigger();
        QCOMPARE(w.studio->stageTools().stageTool(), std::nullopt);
        QCOMPARE(w.action(C::measure)->text(), QStringLiteral("Measure\u2026"));

        // Erase Paint takes all hand paint off the build.
        w.studio->stagePaint().fillAllPaint();
        QVERIFY(w.studio->builds().colours()->hasPaint());
        QVERIFY(w.action(C::erasePaint)->isEnabled());
        w.action(C::erasePaint)->trigger();
        QVERIFY(!w.studio->builds().colours()->hasPaint());
        QVERIFY(!w.action(C::erasePaint)->isEnabled());

        // Ctrl+E asks for an STL, Ctrl+Shift+E for a 3MF.
        const QList<ExportPlace> &asked = w.home.prompts().asked;
        // Both commands are triggered before either request is waited for. asked refers to the
        // list itself and grows as the requests arrive, so its order shows which command asked for
        // which format.
        w.action(C::exportSTL)->trigger();
        w.action(C::export3MF)->trigger();
        QTRY_COMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).extension, QStringLiteral("stl"));
        QCOMPARE(asked.at(1).extension, QStringLiteral("3mf"));

        // Batch… and the inspector's batch button show the one batch sheet.
        w.action(C::batch)->trigger();
        BatchSheet *sheet = WidgetTest::shownSheet<BatchSheet>(*w.window);
        QVERIFY(sheet);
        sheet->reject();
        // The first sheet has to be gone before the inspector's button is tried, or the search for
        // a sheet could find the old one.
        QVERIFY(WidgetTest::sheetGone<BatchSheet>(*w.window));
        QPushButton *inspectorBatch = nullptr;
        for (QPushButton *button :
            w.window->layoutOfPanes().panes().inspector->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Batch\u2026"))
                inspectorBatch = button;
        }
        QVERIFY(inspectorBatch);
        inspectorBatch->click();
        sheet = WidgetTest::shownSheet<BatchSheet>(*w.window);
        QVERIFY(sheet);
        QCOMPARE(w.window->findChildren<BatchSheet *>().size(), 1);
        sheet->reject();

        // Preferences… and the status pill's set-up ask the window for the settings.
        QSignalSpy settings(w.window.get(), &MainWindow::settingsRequested);
        w.action(C::preferences)->trigger();
        QCOMPARE(settings.count(), 1);
        // The signal is emitted directly, since the log's set-up row is shown only after a failure
        // with OpenSCAD missing, which is not the case here.
        Q_EMIT w.window->findChild<StatusPill *>()->settingsRequested();
        QCOMPARE(settings.count(), 2);

        // The sidebar goes and comes back at the same width.
        QWidget *sidebar = w.window->layoutOfPanes().panes().sidebar;
        const int width = sidebar->width();
        w.action(C::toggleSidebar)->trigger();
        QVERIFY(sidebar->isHidden());
        QCOMPARE(w.action(C::toggleSidebar)->text(), QStringLiteral("Show Sidebar"));
        w.action(C::toggleSidebar)->trigger();
        QTRY_VERIFY(sidebar->isVisible());
        QTRY_COMPARE(sidebar->width(), width);

        // Rename Build… names the build on the stage; an empty name shows the time again.
        RenameBuildPrompt *prompt
            = RenameBuildPrompt::open(w.studio->builds(), w.studio->history(), w.window.get());
        QVERIFY(prompt);
        QVERIFY(QTest::qWaitForWindowExposed(prompt));
        QVERIFY(WidgetTest::screenshot(*prompt, QStringLiteral("rename-build")));
        prompt->field().setText(QStringLiteral("Tall & thin"));
        prompt->accept();
        QTRY_COMPARE(w.studio->builds().currentRun()->name, QStringLiteral("Tall & thin"));
    }

    // The sheet appears only when two things hold: the printer has print settings and Alt is not
    // pressed. The other two rows go straight to asking for a place to save.
    void threeMFOpensTheSheetUnlessAltIsHeld_data()
    {
        QTest::addColumn<bool>("profile");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("printer with print settings") << true << false << true;
        QTest::newRow("Alt held") << true << true << false;
        QTest::newRow("printer without print settings") << false << false << false;
    }
    void threeMFOpensTheSheetUnlessAltIsHeld()
    {
        QFETCH(bool, profile);
        QFETCH(bool, alt);
        QFETCH(bool, sheet);
        Window w;
        QVERIFY(w.start(StudioTest::boxScript()));
        QVERIFY(w.buildFull());
        // A fresh home already has a printer with print settings, so only the row without them
        // replaces the list. The comparison below confirms that each row really has the printer it
        // names.
        if (!profile) {
            const Printer own(
                QUuid::createUuid(), QStringLiteral("Workshop printer"), {200, 200, 200});
            w.studio->services().setPrinters(PrinterList({own}, own.id));
        }
        QCOMPARE(w.studio->exports().bambuProfile().has_value(), profile);
        const QList<ExportPlace> &asked = w.home.prompts().asked;
        auto *menu = w.window->findChild<ExportMenu *>();
        QVERIFY(menu);
        menu->popup(w.window->mapToGlobal(QPoint(900, 60)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // The second item, after STL. Its title is checked before the click, so a reordered menu
        // fails here and not with a puzzling result later.
        QAction *threeMF = menu->actions().at(1);
        QCOMPARE(threeMF->text(), QStringLiteral("3MF\u2026"));
        // The click is sent to the item's place in the menu because trigger() would carry no
        // modifier.
        QTest::mouseClick(menu, Qt::LeftButton, alt ? Qt::AltModifier : Qt::NoModifier,
            menu->actionGeometry(threeMF).center());
        // Where the sheet is expected, nothing may have been asked yet. Otherwise the request is
        // waited for first, since finding no sheet straight after the click would prove little.
        if (sheet) {
            QVERIFY(WidgetTest::shownSheet<ExportSheet>(*w.window));
            QVERIFY(asked.isEmpty());
        } else {
            QTRY_COMPARE(asked.size(), 1);
            QCOMPARE(asked.first().extension, QStringLiteral("3mf"));
            QVERIFY(WidgetTest::sheetGone<ExportSheet>(*w.window));
        }
    }

    void editCommandsReachTheFocusedWidget()
    {
        Window w;
        QVERIFY(w.start());
        auto *field = w.window->findChild<QLineEdit *>();
        QVERIFY(field);
        field->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(field->hasFocus());
        // setText() clears the field's undo history. After the cut and the paste, one undo
        // therefore takes back the paste alone and leaves the field empty, not with the text set
        // here.
        field->setText(QStringLiteral("hinge"));
        w.action(C::selectAll)->trigger();
        QCOMPARE(field->selectedText(), QStringLiteral("hinge"));
        w.action(C::cut)->trigger();
        QCOMPARE(field->text(), QString());
        w.action(C::paste)->trigger();
        QCOMPARE(field->text(), QStringLiteral("hinge"));
        w.action(C::undo)->trigger();
        QCOMPARE(field->text(), QString());
    }

    void menusAndToolbarInBothAppearances_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void menusAndToolbarInBothAppearances()
    {
        QFETCH(QString, appearance);
        // The theme is process-wide, so it is set before the window is built and put back at the
        // end for what runs next.
        Theme::setAppearance(appearance == QStringLiteral("dark") ? Theme::Appearance::dark
                                                                  : Theme::Appearance::light);
        Theme::setAccent(Accent::color(QStringLiteral("#3A6FD8")));
        Window w;
        w.home.defaults().setBool(QStringLiteral("showCode"), true);
        QVERIFY(w.start(StudioTest::boxScript()));
        QVERIFY(w.buildFull());
        // Makes the measure button the active one for the check on the accent further down, while
        // the rotate button stays off for contrast.
        w.studio->stageTools().toggle(StageTool::measure);
        // The toolbar's order: picker, then the build group, the stage tools, the pane toggles.
        const QList<QAction *> items = w.window->toolbar().actions();
        QList<QAction *> buttons;
        for (QAction *item : items) {
            // The toolbar also holds entries that are no commands, such as the picker, so only the
            // window's own actions are kept and their order compared.
            if (w.actions().all().contains(item))
                buttons.append(item);
        }
        QCOMPARE(buttons,
            (QList<QAction *> {w.action(C::build), w.action(C::exportMenu), w.action(C::sendMenu),
                w.action(C::move), w.action(C::rotate), w.action(C::measure), w.action(C::paint),
                w.action(C::chat), w.action(C::parameters), w.action(C::source)}));
        // The active tool and the shown panes take the accent.
        const auto accented = [](const QImage &image) {
            // One pixel within 20 of the accent on each channel is enough, as smoothing at the
            // edges mixes the colour with the background.
            const QColor accent = Theme::accent();
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (std::abs(pixel.red() - accent.red()) < 20
                        && std::abs(pixel.green() - accent.green()) < 20
                        && std::abs(pixel.blue() - accent.blue()) < 20)
                        return true;
                }
            }
            return false;
        };
        QTRY_VERIFY(accented(w.button(C::measure)->grab().toImage()));
        // Without this counterpart the check above would also pass if the accent were painted on
        // every tool.
        QVERIFY(!accented(w.button(C::rotate)->grab().toImage()));
        QVERIFY(toolbarShot(w, appearance));
        QVERIFY(
            WidgetTest::screenshot(*w.window, QStringLiteral("mainwindow-menus-") + appearance));
        for (QMenu *menu :
            w.window->menuBar()->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly)) {
            // The bar's own menu of the menus that do not fit has no title.
            if (menu->title().isEmpty())
                continue;
            menu->popup(w.window->mapToGlobal(QPoint(40, 40)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            // The ampersand marks the shortcut letter and does not belong in a file name: a title
            // of &File would give menu-file-light.
            const QString name = menu->title().remove(QLatin1Char('&')).toLower();
            QVERIFY(
                WidgetTest::screenshot(*menu, QStringLiteral("menu-%1-%2").arg(name, appearance)));
            // An open menu grabs the mouse and keyboard, so each is closed before the next one
            // pops up.
            menu->close();
        }
        ExportMenu *exports = w.window->findChild<ExportMenu *>();
        exports->popup(w.window->mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(exports));
        QVERIFY(WidgetTest::screenshot(*exports, QStringLiteral("menu-export-") + appearance));
        exports->close();
        Theme::setAppearance(Theme::Appearance::light);
        Theme::setAccent(Accent::color(Accent::defaultHex()));
    }

private:
    // The pill counts the piece being built; its help and the log count the pieces built.
    void checkBatchPill(Window &w)
    {
        // Expects a batch of two held on its first piece, as holdBatch() leaves it: none is built
        // and the first is under way, hence 1 of 2 in the pill and 0 of 2 in the help text. This
        // is a plain private method and not a slot, so Qt Test does not run it as a test of its
        // own.
        auto *pill = w.window->findChild<StatusPill *>();
        QVERIFY(pill);
        QTRY_COMPARE(pill->look().text, QStringLiteral("1 of 2"));
        QCOMPARE(pill->toolTip(), QStringLiteral("Batch: 0 of 2 built. Click for the log."));
        QTest::mouseClick(pill, Qt::LeftButton);
        QVERIFY(pill->showsLog());
        auto *log = pill->popover()->findChild<LogView *>();
        QVERIFY(log);
        QVERIFY(log->batchRow().isVisible());
        QCOMPARE(log->batchText().text(), QStringLiteral("Batch: 0 of 2 built"));
        QVERIFY(log->stopBatch().isVisible());
        QVERIFY(WidgetTest::screenshot(*pill->popover(), QStringLiteral("log-batch")));
        // Removed before the stop, so that no further piece would wait on it. The button in the
        // log, and not endBatch(), then has to end the batch.
        QFile::remove(w.holdFlag);
        log->stopBatch().click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.studio->batches().progress(), StudioTest::buildWaitMs);
        QTRY_VERIFY(!log->batchRow().isVisible());
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestWindowActions)
#include "tst_windowactions.moc"
