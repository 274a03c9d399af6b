/*
 * Follows a shell command from the request to the user's answer, with a real Studio and a real
 * window. asked() starts a coroutine that waits on Approvals and leaves the result in a shared
 * Answer; the sheet appears on the window that was handed to CommandApprovalSheet::present. Tests
 * then answer by button, through answerCommand, by cancelling the caller or by destroying the
 * window, and read the Answer. Requests queue up, so each test settles its own before it ends. The
 * window must go before the Studio, because a closing sheet still answers through the Studio's
 * approvals.
 */
#include "Studio/StudioFixture.h"
#include "WidgetTest.h"
#include "Window/XKeystroke.h"

#include "App/Chat/CommandApprovalSheet.h"
#include "App/Chat/CommandView.h"
#include "App/Studio/Approvals.h"
#include "App/Window/MainPanes.h"
#include "App/Window/MainWindow.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include <qcoro/qcorotask.h>

#include <memory>

using StudioTest::Home;

// Lets the caller's kind be a column of test data in namesWhoAsked_data. The macro specialises a
// template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(ToolCaller::Kind)

namespace {

using Answer = std::shared_ptr<std::optional<bool>>;

// Strings, caller and answer are taken by value because the coroutine outlives the call that
// started it: references to the arguments of asked() would dangle once it is suspended. Only
// approvals is a reference, and it must live until the answer comes.
QCoro::Task<> ask(
    Approvals &approvals, QString command, QString folder, ToolCaller caller, Answer answer)
{
    auto asking = approvals.askToRun(std::move(command), std::move(folder), std::move(caller));
    const bool run = co_await std::move(asking);
    *answer = run;
}

// Asks as the agent does; the answer is filled in when the user gives it.
Answer asked(
    Approvals &approvals, const QString &command, const QString &folder, ToolCaller caller = {})
{
    // Three states matter to the tests: empty while the command waits, false when refused, true
    // when allowed. The coroutine holds its own share of the pointer, so the value can still be
    // written if a test has already returned.
    Answer answer = std::make_shared<std::optional<bool>>();
    ask(approvals, command, folder, std::move(caller), answer);
    return answer;
}

// X tells the main Return key from the keypad's Enter, so both are tried.
constexpr XKeystroke::KeySym returnKey = 0xff0d;
constexpr XKeystroke::KeySym enterKey = 0xff8d;
constexpr XKeystroke::KeySym escapeKey = 0xff1b;

} // namespace

// The sheet on a real window under X: what it shows, which keys do nothing, and how the
// answers reach the waiting command.
class CommandApprovalSheetTest : public QObject
{
    Q_OBJECT

    Home m_home;
    // Members are destroyed in reverse order, so the window goes before the studio here just as in
    // cleanup().
    std::unique_ptr<Studio> m_studio;
    std::unique_ptr<QWidget> m_window;

    // Valid only between init() and cleanup(), while m_studio is set.
    Approvals &approval() { return m_studio->approvals(); }

    // The sheet the window shows now, once it is up and takes the keys.
    CommandApprovalSheet *shownSheet()
    {
        return WidgetTest::shownSheet<CommandApprovalSheet>(*m_window);
    }
    bool sheetGone() { return WidgetTest::sheetGone<CommandApprovalSheet>(*m_window); }

private Q_SLOTS:
    void init()
    {
        m_home.skipSamples();
        m_studio = m_home.start();
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 640);
        // Done once per window, before anything is asked; each later request then brings up its
        // sheet by itself.
        CommandApprovalSheet::present(m_studio->approvals(), m_window.get());
        // Keys and focus reach only an active window, and several tests depend on both.
        QVERIFY(WidgetTest::activate(*m_window));
    }

    void cleanup()
    {
        // The window goes first: a sheet still open answers no through the approvals as it is
        // destroyed, and these belong to the studio. Resetting is harmless when a test has already
        // dropped the window.
        m_window.reset();
        m_studio.reset();
    }

    void showsTheRequest()
    {
        // Long enough not to fit the folder label's two lines, so the middle has to be left out.
        const QString folder = m_home.path(
            QStringLiteral("Documents/Tolvan/Workshop projects/Shelf brackets/round ones/with a "
                           "long name/Final part"));
        // Holds a right-to-left override, a zero-width space and an escape character, next to
        // ordinary line breaks and indentation that must come through unmarked.
        const QString command = QString::fromUtf16(
            u"python3 tools/check.py --strict \\\n    --out report.txt\nrm -rf build\u202E"
            u"txt.exe\u200B && echo \x1b[2J done");
        const Answer answer = asked(approval(), command, folder);
        CommandApprovalSheet *sheet = shownSheet();
        QVERIFY(sheet);
        QVERIFY(sheet->isModal());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->width(), CommandApprovalSheet::sheetWidth);

        // The sheet's parts are found by object name throughout these tests, so renaming one in
        // the sheet breaks the lookup here.
        auto *text = sheet->findChild<QTextEdit *>(QStringLiteral("command"));
        QVERIFY(text);
        QVERIFY(text->isReadOnly());
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Line by line, every hidden character marked where it stands.
        QCOMPARE(text->toPlainText(),
            QString::fromUtf16(u"python3 tools/check.py --strict \\\n    --out report.txt\nrm -rf "
                               u"build\u27E8U+202E\u27E9txt.exe\u27E8U+200B\u27E9 && echo "
                               u"\u27E8U+001B\u27E9[2J done"));
        auto *hidden = sheet->findChild<QLabel *>(QStringLiteral("hidden"));
        QVERIFY(hidden && hidden->isVisible());
        // U+202E, U+200B and U+001B make three; the two line breaks are not counted.
        QVERIFY2(
            hidden->text().contains(QStringLiteral("3 characters")), qPrintable(hidden->text()));

        auto *shownFolder = sheet->findChild<QLabel *>(QStringLiteral("folder"));
        QVERIFY(shownFolder);
        // As plain text, a folder name that looks like markup is shown literally.
        QCOMPARE(shownFolder->textFormat(), Qt::PlainText);
        const QStringList lines = shownFolder->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        // The first line is the start of the path, the second an ellipsis and then its end, so
        // both the root and the last folder stay readable. The tooltip has the whole path.
        QVERIFY(folder.startsWith(lines[0]));
        QVERIFY(lines[1].startsWith(QStringLiteral("\u2026")));
        QVERIFY(lines[1].endsWith(QStringLiteral("/Final part")));
        QCOMPARE(shownFolder->toolTip(), folder);

        auto *question = sheet->findChild<QLabel *>(QStringLiteral("question"));
        QVERIFY(question && question->wordWrap());
        // Read before the answer is given, since pendingCommand() is empty afterwards and could
        // not be dereferenced.
        QCOMPARE(question->text(), CommandApprovalSheet::question(*approval().pendingCommand()));
        // The question wraps rather than being cut: the sheet is tall enough for all of it.
        QVERIFY(question->height() >= question->heightForWidth(question->width()));

        QVERIFY(WidgetTest::screenshot(*sheet, QStringLiteral("command-approval-sheet")));
        approval().answerCommand(false);
        QVERIFY(sheetGone());
        QCOMPARE(*answer, std::optional(false));
    }

    void aPlainCommandCopiesAsItIs()
    {
        const QString command = QStringLiteral("ls -la\nwc -l notes.txt");
        const Answer answer = asked(approval(), command, m_home.path());
        CommandApprovalSheet *sheet = shownSheet();
        QVERIFY(sheet);
        // With nothing to mark, the notice is absent altogether, not merely hidden.
        QVERIFY(!sheet->findChild<QLabel *>(QStringLiteral("hidden")));
        auto *text = sheet->findChild<QTextEdit *>(QStringLiteral("command"));
        // A text document keeps line breaks as separate blocks, so this checks that they return to
        // plain newlines on the clipboard.
        text->selectAll();
        text->copy();
        QCOMPARE(QApplication::clipboard()->text(), command);
        approval().answerCommand(false);
        QVERIFY(sheetGone());
    }

    // A long command wraps anywhere and, past its cap of lines, scrolls instead of growing.
    void longCommandsWrapThenScroll_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("scrolls");
        // Without a space to break at, the text fits the width only if it may wrap inside a word.
        QTest::newRow("one long word") << QString(2000, u'x') << true;
        QTest::newRow("a few lines") << QStringLiteral("a\nb\nc") << false;
        QStringList many;
        // Tied to the cap, so the row stays three times too long if maxLines changes.
        for (int i = 0; i < 3 * CommandView::maxLines; ++i)
            many += QStringLiteral("echo %1").arg(i);
        QTest::newRow("many lines") << many.join(QLatin1Char('\n')) << true;
    }

    void longCommandsWrapThenScroll()
    {
        QFETCH(QString, command);
        QFETCH(bool, scrolls);
        const Answer answer = asked(approval(), command, m_home.path());
        CommandApprovalSheet *sheet = shownSheet();
        QVERIFY(sheet);
        auto *view = sheet->findChild<CommandView *>();
        QVERIFY(view);
        QTextEdit *text = view->text();
        QCOMPARE(text->toPlainText(), command);
        // A maximum of 0 means there is nothing to scroll sideways: every line has wrapped.
        QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
        const int cap = CommandView::maxLines * text->fontMetrics().lineSpacing();
        QVERIFY(text->height() <= cap);
        // Only the rows longer than the cap have a vertical range; three short lines must not have
        // one.
        QCOMPARE(text->verticalScrollBar()->maximum() > 0, scrolls);
        QVERIFY(sheet->geometry().bottom() > view->geometry().bottom());
        // Spaces in the row's name become hyphens, so "many lines" is saved as
        // command-approval-many-lines.
        QVERIFY(WidgetTest::screenshot(*sheet,
            QStringLiteral("command-approval-")
                + QString(QTest::currentDataTag()).replace(u' ', u'-')));
        approval().answerCommand(false);
        QVERIFY(sheetGone());
    }

    // No key closes or answers the sheet: not Return or Enter wherever the focus is, not
    // Escape, not the window's close button.
    void keysDoNotAnswer_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<XKeystroke::KeySym>("key");
        // Three places for the focus times three keys make nine rows, each run on a fresh studio
        // and window.
        for (const char *focus : {"run", "dontRun", "command"}) {
            QTest::newRow(qPrintable(QStringLiteral("Return on %1").arg(focus)))
                << QString(focus) << returnKey;
            QTest::newRow(qPrintable(QStringLiteral("Enter on %1").arg(focus)))
                << QString(focus) << enterKey;
            QTest::newRow(qPrintable(QStringLiteral("Escape on %1").arg(focus)))
                << QString(focus) << escapeKey;
        }
    }

    void keysDoNotAnswer()
    {
        QFETCH(QString, focus);
        QFETCH(XKeystroke::KeySym, key);
        const Answer answer = asked(approval(), QStringLiteral("rm -rf build"), m_home.path());
        CommandApprovalSheet *sheet = shownSheet();
        QVERIFY(sheet);
        auto *target = sheet->findChild<QWidget *>(focus);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        // The key goes to whatever holds the focus, so pressing it earlier would test the wrong
        // widget.
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // chord() gives back an empty string when the key was sent, otherwise a text that becomes
        // the failure message.
        const QString typed = XKeystroke::chord({key});
        QVERIFY2(typed.isEmpty(), qPrintable(typed));
        QVERIFY(sheet->isVisible());
        // Empty rather than false: the key must leave the question open, not refuse the command.
        QCOMPARE(*answer, std::nullopt);
        QVERIFY(approval().pendingCommand());

        // Sends the same close event as the window's close button. Events are then processed so
        // that a delayed hiding would show up too.
        sheet->close();
        QCoreApplication::processEvents();
        QVERIFY(sheet->isVisible());
        QCOMPARE(*answer, std::nullopt);
        approval().answerCommand(false);
        QVERIFY(sheetGone());
    }

    void theSafeAnswerHoldsTheFocus()
    {
        const Answer answer = asked(approval(), QStringLiteral("make"), m_home.path());
        CommandApprovalSheet *sheet = shownSheet();
        QVERIFY(sheet);
        QTRY_COMPARE(
            QApplication::focusWidget(), sheet->findChild<QWidget *>(QStringLiteral("dontRun")));
        for (auto *button : sheet->findChildren<QPushButton *>()) {
            // In a dialog, push buttons are auto-default unless told otherwise, and Return would
            // then press one even without the focus being on it.
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
            // An "&" in the text would create an Alt shortcut, one more key that could answer.
            QVERIFY2(!button->text().contains(QLatin1Char('&')), qPrintable(button->text()));
        }
        approval().answerCommand(false);
        QVERIFY(sheetGone());
    }

    void buttonsAnswer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("run");
        // The first column is the button's object name, the second the answer the waiting command
        // must receive.
        QTest::newRow("Run") << "run" << true;
        QTest::newRow("Don't run") << "dontRun" << false;
    }

    void buttonsAnswer()
    {
        QFETCH(QString, button);
        QFETCH(bool, run);
        const Answer answer = asked(approval(), QStringLiteral("make test"), m_home.path());
        CommandApprovalSheet *sheet = shownSheet();
        QVERIFY(sheet);
        auto *pressed = sheet->findChild<QPushButton *>(button);
        QVERIFY(pressed);
        QTest::mouseClick(pressed, Qt::LeftButton);
        QVERIFY(sheetGone());
        QCOMPARE(*answer, std::optional(run));
        // The answered request has also left the queue, so no further sheet is due.
        QCOMPARE(approval().pendingCommand(), std::nullopt);
    }

    // Two commands asked for together are shown one after the other, each on a sheet of its
    // own, the second as soon as the first is answered.
    void oneRequestAtATime()
    {
        const Answer first = asked(approval(), QStringLiteral("make"), m_home.path());
        const Answer second = asked(approval(), QStringLiteral("make install"), m_home.path());
        CommandApprovalSheet *sheet = shownSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->request().command, QStringLiteral("make"));
        // Gives a second sheet the chance to appear before the sheets are counted.
        QCoreApplication::processEvents();
        QCOMPARE(m_window->findChildren<CommandApprovalSheet *>().size(), 1);
        const QPointer<CommandApprovalSheet> firstSheet(sheet);
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("run")), Qt::LeftButton);
        // Read without waiting: the click resumes the waiting coroutine before mouseClick returns.
        QCOMPARE(*first, std::optional(true));
        QCOMPARE(*second, std::nullopt);
        // Waits until the first sheet is really deleted, so that shownSheet() cannot find it again
        // in place of the second.
        QTRY_VERIFY(!firstSheet);
        CommandApprovalSheet *next = shownSheet();
        QVERIFY(next);
        QCOMPARE(next->request().command, QStringLiteral("make install"));
        QTest::mouseClick(
            next->findChild<QPushButton *>(QStringLiteral("dontRun")), Qt::LeftButton);
        QVERIFY(sheetGone());
        QCOMPARE(*second, std::optional(false));
    }

    // The sheet says who asked, so a command from an outside program is not taken for the
    // chat's.
    void namesWhoAsked_data()
    {
        QTest::addColumn<ToolCaller::Kind>("asker");
        QTest::addColumn<QString>("question");
        // The wording is spelled out here, while showsTheRequest compares with the sheet's own
        // question().
        QTest::newRow("the chat") << ToolCaller::Kind::chat
                                  << "The agent in the chat asked to run a shell command in "
                                     "your project. Nothing has run yet.";
        QTest::newRow("an MCP client")
            << ToolCaller::Kind::mcpClient
            << "An outside agent, connected through the MCP server, asked to run a shell command "
               "in your project. Nothing has run yet.";
    }

    void namesWhoAsked()
    {
        QFETCH(ToolCaller::Kind, asker);
        QFETCH(QString, question);
        ToolCaller caller;
        caller.kind = asker;
        const Answer answer = asked(approval(), QStringLiteral("ls"), m_home.path(), caller);
        CommandApprovalSheet *sheet = shownSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("question"))->text(), question);
        if (asker == ToolCaller::Kind::mcpClient)
            QVERIFY(WidgetTest::screenshot(*sheet, QStringLiteral("command-approval-mcp")));
        approval().answerCommand(false);
        QVERIFY(sheetGone());
    }

    // A request withdrawn by its caller (the chat stopped, the client hung up) takes its sheet
    // with it, and the next request gets a sheet of its own.
    void aWithdrawnRequestClosesItsSheet()
    {
        // Kept by the test because the copy passed on shares its cancel object: cancelling here
        // reaches the waiting command. The second request has a caller of its own and is left
        // alone.
        ToolCaller stopping;
        const Answer first
            = asked(approval(), QStringLiteral("sleep 100"), m_home.path(), stopping);
        const Answer second = asked(approval(), QStringLiteral("date"), m_home.path());
        const QPointer<CommandApprovalSheet> sheet(shownSheet());
        QVERIFY(sheet);
        stopping.cancel->cancel();
        QTRY_VERIFY(!sheet);
        // To the code that asked, a withdrawn request ends like a refused one, with false.
        QCOMPARE(*first, std::optional(false));
        CommandApprovalSheet *next = shownSheet();
        QVERIFY(next);
        QCOMPARE(next->request().command, QStringLiteral("date"));
        QCOMPARE(*second, std::nullopt);
        // Applies to the request now pending, the second, since the first has already been
        // settled.
        approval().answerCommand(true);
        QVERIFY(sheetGone());
        QCOMPARE(*second, std::optional(true));
    }

    // The main window shows the sheet of a waiting command over itself.
    void theMainWindowAsks()
    {
        // That window also presents sheets for these approvals, so it goes before the command is
        // asked for and the main window alone shows one.
        m_window.reset();
        MainWindow window(*m_studio, MainPanes::make(*m_studio, nullptr));
        QVERIFY(WidgetTest::activate(window));
        const Answer answer = asked(approval(), QStringLiteral("make"), m_home.path());
        CommandApprovalSheet *sheet = nullptr;
        // shownSheet() looks in m_window, which is empty here, so the main window is searched
        // directly.
        QTRY_VERIFY((sheet = window.findChild<CommandApprovalSheet *>()) && sheet->isVisible());
        QCOMPARE(sheet->parentWidget(), &window);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("run")), Qt::LeftButton);
        QCOMPARE(*answer, std::optional(true));
        QTRY_VERIFY(!window.findChild<CommandApprovalSheet *>());
    }

    // The window taking its sheets away answers no: nothing runs unasked.
    void aWindowThatGoesAnswersNo()
    {
        const Answer answer = asked(approval(), QStringLiteral("make"), m_home.path());
        QVERIFY(shownSheet());
        m_window.reset();
        // Destroying the window destroys its sheet and resumes the coroutine on the way, so the
        // answer is there as soon as reset() returns.
        QCOMPARE(*answer, std::optional(false));
        QCOMPARE(approval().pendingCommand(), std::nullopt);
    }
};

TOLVAN_WIDGET_TEST_MAIN(CommandApprovalSheetTest)
#include "tst_commandapprovalsheet.moc"
