// The sheet that asks before the agent rewrites a read-only script, on a real window under X:
// raised by the agent's own write_file on the window model, answered by its buttons only, the
// answer seen in the file, its values file and the stage's lock switch.

#include "Studio/HostFixture.h"
#include "WidgetTest.h"
#include "Window/XKeystroke.h"

#include "App/Chat/WriteApprovalSheet.h"
#include "App/Stage/LockSwitch.h"
#include "App/Studio/Approvals.h"
#include "App/Window/MainPanes.h"
#include "App/Window/MainWindow.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

using HostTest::World;
using StudioTest::Home;

Q_DECLARE_METATYPE(ToolCaller::Kind)

namespace {

// X keysym values rather than Qt key codes, because XKeystroke::chord takes keysyms.
constexpr XKeystroke::KeySym escapeKey = 0xff1b;
constexpr XKeystroke::KeySym returnKey = 0xff0d;

// Builds the wording expected when the app's own agent asks. The noun is passed in beside the
// number because it changes with it: 1 gives "about 1 line changed", 2 gives "about 2 lines
// changed".
QString question(int changed, const QString &word)
{
    return QStringLiteral("You keep this script read only. The agent wants to rewrite it, about %1 "
                          "%2 changed. Nothing has been written yet.")
        .arg(changed)
        .arg(word);
}

} // namespace

// Each test starts a rewrite that stays pending while the sheet is up, answers or cancels it, then
// reads the outcome from the handle the rewrite returned. The file on disk, the stored editable
// flag and the lock switch are checked against that outcome.
class WriteApprovalSheetTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> m_world;
    // Parent of the sheet and of the lock switch. It has to go before m_world, since both work on
    // objects that the world's studio owns.
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through Qt parenting, so the pointer dangles once that window is reset.
    LockSwitch *m_switch = nullptr;

    // Valid only between init() and cleanup(), while m_world is set.
    Studio &studio() { return *m_world->studio; }
    Approvals &approvals() { return studio().approvals(); }

    // The sheet the window shows now, once it is up and takes the keys.
    WriteApprovalSheet *shownSheet()
    {
        return WidgetTest::shownSheet<WriteApprovalSheet>(*m_window);
    }
    bool sheetGone() { return WidgetTest::sheetGone<WriteApprovalSheet>(*m_window); }

    // A missing label gives a placeholder text instead of a null dereference, so the caller's
    // comparison fails and prints the name that was not found.
    static QString textOf(QWidget *sheet, const char *name)
    {
        const auto *label = sheet->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<no label %1>").arg(name);
    }

    // A failed QVERIFY in here records the failure but returns only from this helper; the calling
    // test carries on with its next line.
    void click(QWidget *sheet, const char *button)
    {
        auto *pressed = sheet->findChild<QPushButton *>(QString::fromLatin1(button));
        QVERIFY(pressed);
        QTest::mouseClick(pressed, Qt::LeftButton);
    }

private Q_SLOTS:
    // Qt Test runs this before every data row, so each row starts with its own world and a script
    // that is still read only.
    void init()
    {
        m_world = std::make_unique<World>();
        QVERIFY(StudioTest::opened(studio(), m_world->box));
        // The precondition of the whole suite: a script already open to edits would be rewritten
        // without a question, and no sheet would come up.
        QVERIFY(!studio().scriptModel().editingAllowed());
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 640);
        // Set up before any request exists; the sheet appears later, when a rewrite leaves a write
        // pending.
        WriteApprovalSheet::present(studio().approvals(), m_window.get());
        m_switch = new LockSwitch(studio().scriptModel(), m_window.get());
        QVERIFY(WidgetTest::activate(*m_window));
    }

    // Runs after a failed test too. The appearance is global and one row switches it to dark, so
    // it is put back here rather than at the end of that row.
    void cleanup()
    {
        Theme::setAppearance(Theme::Appearance::light);
        m_window.reset();
        m_world.reset();
    }

    // The count is the lines removed plus the lines added, as the diff lists them; a diff
    // refused for its length counts 1.
    void theSheetSaysWhatIsAsked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("changed");
        QTest::addColumn<QString>("word");
        const QString box = StudioTest::boxScript();
        QTest::newRow("one line added") << box + "sphere(2);\n" << 1 << "line";
        // The replaced line counts twice, once as removed and once as added: 1 + 1 = 2.
        QTest::newRow("one line replaced") << StudioTest::boxScript(50) << 2 << "lines";
        QString fewer = box;
        // The text taken out is three lines, the blank one included, and two go in, so the count
        // is 3 + 2 = 5.
        fewer.replace(QStringLiteral("// Show the lid\nlid = true;\n\n"),
            QStringLiteral("lid = false; // no lid\n// shown closed\n"));
        QTest::newRow("three removed, two added") << fewer << 5 << "lines";
        // 1300 lines are added, yet the expected count is 1, and the noun follows the count into
        // the singular.
        QTest::newRow("over 1200 lines")
            << box + QStringLiteral("// note\n").repeated(1300) << 1 << "line";
    }

    void theSheetSaysWhatIsAsked()
    {
        QFETCH(QString, text);
        QFETCH(int, changed);
        QFETCH(QString, word);
        const QString box = m_world->box;
        // Returns with the write still waiting for its answer; the handle is kept so the result
        // can be read after the click.
        const auto writing = HostTest::rewrite(studio(), box, text);
        WriteApprovalSheet *sheet = shownSheet();
        QVERIFY(sheet);
        QVERIFY(sheet->isModal());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->width(), WriteApprovalSheet::sheetWidth);
        QCOMPARE(sheet->request().changed, changed);
        QCOMPARE(textOf(sheet, "title"), QStringLiteral("Allow edits to main.scad?"));
        QCOMPARE(textOf(sheet, "question"), question(changed, word));
        auto *explanation = sheet->findChild<QLabel *>(QStringLiteral("question"));
        QVERIFY(explanation->wordWrap());
        // A wrapped label given less height than its text needs at this width would be cut off.
        QVERIFY(explanation->height() >= explanation->heightForWidth(explanation->width()));

        // The full path, selectable, in at most two lines.
        auto *file = sheet->findChild<QLabel *>(QStringLiteral("file"));
        QVERIFY(file);
        QCOMPARE(file->textFormat(), Qt::PlainText);
        QVERIFY(file->textInteractionFlags() & Qt::TextSelectableByMouse);
        // A long path may be broken by one inserted line feed. Taking it out must give back the
        // exact path, and the tooltip carries the path unbroken.
        QVERIFY(file->text().count(QLatin1Char('\n')) <= 1);
        QCOMPARE(file->text().remove(QLatin1Char('\n')), box);
        QCOMPARE(file->toolTip(), box);

        // In a Qt dialog, Return presses a default or auto-default button, and an ampersand in a
        // button's text adds an Alt shortcut. Either would let a key answer the sheet.
        for (auto *button : sheet->findChildren<QPushButton *>()) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
            QVERIFY(button->shortcut().isEmpty());
        }
        auto *keep = sheet->findChild<QPushButton *>(QStringLiteral("keep"));
        auto *allow = sheet->findChild<QPushButton *>(QStringLiteral("allow"));
        QCOMPARE(keep->text(), QStringLiteral("Keep it read only"));
        QCOMPARE(allow->text(), QStringLiteral("Allow"));
        QVERIFY(keep->x() < allow->x());
        // Focus arrives through the event loop, hence the retry. It must start on the button that
        // refuses.
        QTRY_COMPARE(QApplication::focusWidget(), keep);
        // One row is enough for the pictures. Events are processed after the switch to dark so the
        // sheet takes on the new colours before it is captured.
        if (QByteArray(QTest::currentDataTag()) == "one line replaced") {
            QVERIFY(WidgetTest::screenshot(*sheet, QStringLiteral("write-approval-sheet")));
            Theme::setAppearance(Theme::Appearance::dark);
            QCoreApplication::processEvents();
            QVERIFY(WidgetTest::screenshot(*sheet, QStringLiteral("write-approval-sheet-dark")));
        }

        QTest::mouseClick(keep, Qt::LeftButton);
        QVERIFY(sheetGone());
        QCOMPARE(HostTest::failure(writing), HostTest::keptMainReadOnly);
    }

    // Allow writes and leaves the script writable, so the next rewrite asks nothing; Keep
    // writes nothing and changes nothing.
    void theAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Allow") << "allow";
        QTest::newRow("Keep it read only") << "keep";
    }

    void theAnswers()
    {
        QFETCH(QString, button);
        const bool allow = button == QLatin1String("allow");
        const QString box = m_world->box;
        QCOMPARE(m_switch->text(), QStringLiteral("Read only"));
        const auto writing = HostTest::rewrite(studio(), box, StudioTest::boxScript(55));
        WriteApprovalSheet *sheet = shownSheet();
        QVERIFY(sheet);
        // With the sheet up and no answer given, the file still holds its old text.
        QCOMPARE(Home::contents(box), StudioTest::boxScript().toUtf8());
        click(sheet, qPrintable(button));
        QVERIFY(sheetGone());
        QCOMPARE(approvals().pendingWrite(), std::nullopt);
        if (!allow) {
            QCOMPARE(HostTest::failure(writing), HostTest::keptMainReadOnly);
            QCOMPARE(Home::contents(box), StudioTest::boxScript().toUtf8());
            // Compared with true rather than expected to be false, so a flag that was never stored
            // passes as well.
            QVERIFY(HostTest::storedEditable(box) != QJsonValue(true));
            QCOMPARE(m_switch->text(), QStringLiteral("Read only"));
            QVERIFY(!studio().scriptModel().editingAllowed());
            return;
        }
        QCOMPARE(HostTest::failure(writing), QStringLiteral("(it succeeded)"));
        QCOMPARE(Home::contents(box), StudioTest::boxScript(55).toUtf8());
        QCOMPARE(HostTest::storedEditable(box), QJsonValue(true));
        QCOMPARE(m_switch->text(), QStringLiteral("Writable"));
        // Created after the first answer, so it counts only what the second rewrite causes. Zero
        // signals shows that no request was raised at all, which is stronger than seeing no sheet.
        QSignalSpy asked(&approvals(), &Approvals::pendingWriteChanged);
        const auto again = HostTest::rewrite(studio(), box, StudioTest::boxScript(56));
        QCOMPARE(HostTest::failure(again), QStringLiteral("(it succeeded)"));
        QCOMPARE(Home::contents(box), StudioTest::boxScript(56).toUtf8());
        QCOMPARE(asked.size(), 0);
    }

    // The user opened another script before answering: Allow lets the write through and
    // unlocks the script it was for, not the one now open.
    void anotherScriptOpenedBeforeTheAnswer()
    {
        const QString box = m_world->box;
        const auto writing = HostTest::rewrite(studio(), box, StudioTest::boxScript(57));
        // A guarded pointer, because opening another script might delete the sheet; the check
        // below would then fail cleanly instead of reading freed memory.
        const QPointer<WriteApprovalSheet> sheet(shownSheet());
        QVERIFY(sheet);
        QVERIFY(StudioTest::opened(studio(), m_world->lid));
        QCoreApplication::processEvents();
        QVERIFY(sheet && sheet->isVisible());
        click(sheet, "allow");
        QVERIFY(sheetGone());
        QCOMPARE(HostTest::failure(writing), QStringLiteral("(it succeeded)"));
        QCOMPARE(Home::contents(box), StudioTest::boxScript(57).toUtf8());
        QCOMPARE(HostTest::storedEditable(box), QJsonValue(true));
        // This and the switch speak for the script now open, which stays locked, while the stored
        // flag above belongs to the script that was rewritten.
        QVERIFY(!studio().scriptModel().editingAllowed());
        QCOMPARE(m_switch->text(), QStringLiteral("Read only"));
    }

    // No key and no close answers the sheet; only its buttons or its caller going away do.
    void onlyTheButtonsClose_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<XKeystroke::KeySym>("key");
        // Two buttons times two keys make four rows, so each key is tried with the focus on either
        // answer.
        for (const char *focus : {"keep", "allow"}) {
            QTest::newRow(qPrintable(QStringLiteral("Escape on %1").arg(focus)))
                << QString(focus) << escapeKey;
            QTest::newRow(qPrintable(QStringLiteral("Return on %1").arg(focus)))
                << QString(focus) << returnKey;
        }
    }

    void onlyTheButtonsClose()
    {
        QFETCH(QString, focus);
        QFETCH(XKeystroke::KeySym, key);
        // Kept in a local so the test can cancel this very call later on.
        ToolCaller caller;
        const auto writing
            = HostTest::rewrite(studio(), m_world->box, StudioTest::boxScript(58), caller);
        const QPointer<WriteApprovalSheet> sheet(shownSheet());
        QVERIFY(sheet);
        auto *target = sheet->findChild<QWidget *>(focus);
        target->setFocus(Qt::TabFocusReason);
        // The keystroke goes to whatever holds the focus, so the row means nothing until the
        // target has it.
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // Gives an empty string on success, otherwise the text shown as the failure message.
        const QString typed = XKeystroke::chord({key});
        QVERIFY2(typed.isEmpty(), qPrintable(typed));
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(!writing->done());
        // A close request must be refused: the sheet stays visible and the write stays pending.
        sheet->close();
        QCoreApplication::processEvents();
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(approvals().pendingWrite());

        // The caller stopped (the chat's Stop, a client that hung up): the sheet goes with it.
        caller.cancel->cancel();
        // The guarded pointer turns null only when the sheet is destroyed, so hiding it would not
        // pass. The cancelled write then ends with the same message as a refusal.
        QTRY_VERIFY(!sheet);
        QCOMPARE(HostTest::failure(writing), HostTest::keptMainReadOnly);
        QCOMPARE(Home::contents(m_world->box), StudioTest::boxScript().toUtf8());
        QVERIFY(!studio().scriptModel().editingAllowed());
    }

    // The sheet names an outside agent as the one who asks.
    void namesAnOutsideAgent()
    {
        // The caller's kind is what changes the wording; the count is again one line removed plus
        // one added.
        const auto writing = HostTest::rewrite(studio(), m_world->box, StudioTest::boxScript(59),
            ToolCaller {ToolCaller::Kind::mcpClient});
        WriteApprovalSheet *sheet = shownSheet();
        QVERIFY(sheet);
        QCOMPARE(textOf(sheet, "question"),
            QStringLiteral("You keep this script read only. An outside agent, connected through "
                           "the MCP server, wants to rewrite it, about 2 lines changed. Nothing "
                           "has been written yet."));
        QVERIFY(WidgetTest::screenshot(*sheet, QStringLiteral("write-approval-mcp")));
        click(sheet, "keep");
        QVERIFY(sheetGone());
        QCOMPARE(HostTest::failure(writing), HostTest::keptMainReadOnly);
    }

    // The main window presents the sheet over itself.
    void theMainWindowAsks()
    {
        // The window from init() also presents sheets for these approvals, so it goes first and
        // leaves the main window as the only one to ask. m_switch dies with it and must not be
        // used in this test.
        m_window.reset();
        MainWindow window(studio(), MainPanes::make(studio(), nullptr));
        QVERIFY(WidgetTest::activate(window));
        const auto writing = HostTest::rewrite(studio(), m_world->box, StudioTest::boxScript(60));
        WriteApprovalSheet *sheet = nullptr;
        // The assignment sits inside the retried condition, so each attempt looks the sheet up
        // again until it exists and is visible.
        QTRY_VERIFY((sheet = window.findChild<WriteApprovalSheet *>()) && sheet->isVisible());
        QCOMPARE(sheet->parentWidget(), &window);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("allow")), Qt::LeftButton);
        QCOMPARE(HostTest::failure(writing), QStringLiteral("(it succeeded)"));
        QTRY_VERIFY(!window.findChild<WriteApprovalSheet *>());
        QVERIFY(studio().scriptModel().editingAllowed());
    }
};

TOLVAN_WIDGET_TEST_MAIN(WriteApprovalSheetTest)
#include "tst_writeapprovalsheet.moc"
