/*
 * Plays a user at the chat pane: real key presses and clicks go in, and the rows, the step list,
 * the thread and the requests the server received are compared afterwards. A test first queues the
 * fake model's replies, one for each request the turn will make, since a tool call leads to a
 * second request that carries its result. It then sends a message and uses the chat model's
 * streaming() to tell when the turn has begun and ended. Fixtures are built anew in init() and
 * taken down in the opposite order in cleanup().
 */
#include "Studio/ChatProvider.h"
#include "Studio/StudioFixture.h"
#include "WidgetTest.h"
#include "Window/XKeystroke.h"

#include "App/Chat/AttachmentChip.h"
#include "App/Chat/ChatPane.h"
#include "App/Chat/ChatTranscript.h"
#include "App/Chat/CommandApprovalSheet.h"
#include "App/Chat/Composer.h"
#include "App/Chat/MessageRow.h"
#include "App/Chat/MessageText.h"
#include "App/Chat/ModelCaption.h"
#include "App/Chat/ToolRow.h"
#include "App/Chat/Working.h"
#include "App/Theme/ElidedLabel.h"
#include "App/Theme/ThemedLabel.h"
#include "App/Window/MainPanes.h"
#include "App/Window/MainWindow.h"

#include "WexaCore/Agent/AttachmentStore.h"

#include <QPushButton>

#include <csignal>

using namespace StudioTest;
using ChatTest::Call;
using ChatTest::reply;

namespace {

// Upper limit for a whole turn, generous because a turn may include a real OpenSCAD build that the
// wrapper slows down further. Waits return as soon as their condition holds.
inline constexpr int turnWaitMs = 60000;
inline constexpr XKeystroke::KeySym returnKey = 0xff0d;

// An OpenSCAD whose builds take a second longer, so a test sees them run.
QString slowOpenSCAD(Home &home)
{
    // The script pads its arguments with spaces so that " -o " matches wherever the option stands.
    // Only calls that write an output sleep; others pass straight through. The exec turns the
    // shell into OpenSCAD under the same process id, so a signal sent to that id reaches OpenSCAD
    // itself.
    const QString wrapper = home.path(QStringLiteral("slow-openscad"));
    Home::write(wrapper,
        QStringLiteral("#!/bin/sh\n"
                       "case \" $* \" in\n"
                       "    *\" -o \"*) sleep 1 ;;\n"
                       "esac\n"
                       "exec '%1' \"$@\"\n")
            .arg(openscad));
    // A freshly written file is not executable, so the owner's execute bit has to be set before
    // the studio can start it.
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return wrapper;
}

// Types the text through the X server, key by key; letters, digits and spaces only.
QString typed(const QString &text)
{
    // For these characters the X keysym equals the character code, 'b' being 0x62 in both, so no
    // table is needed. The first chord that fails ends the typing and its problem is returned; an
    // empty string means success.
    for (const QChar c : text) {
        const QString problem = XKeystroke::chord({XKeystroke::KeySym(c.unicode())});
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

// Every label text inside the widget.
QStringList texts(const QWidget &widget)
{
    QStringList found;
    // findChildren searches the whole tree below the widget, so labels nested in inner containers
    // are found too.
    for (const QLabel *label : widget.findChildren<QLabel *>())
        found.append(label->text());
    return found;
}

} // namespace

// The chat pane in the main window under a real X server, over the window model with the real
// OpenSCAD and the fake provider on loopback: typing and sending, the answer streaming in, tool
// rows and the step list, stopping, the command sheet, and files dropped on the message box.
class ChatPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Test mode comes first, so that standard locations looked up later point away from the
        // user's own settings. The showAgent default has to be set before the window is made,
        // because the pane follows it.
        QStandardPaths::setTestModeEnabled(true);
        m_home = std::make_unique<Home>();
        m_home->skipSamples();
        m_home->defaults().setBool(QStringLiteral("showAgent"), true);
        m_script = m_home->project(QStringLiteral("Box"), boxScript());
        m_studio = m_home->start(slowOpenSCAD(*m_home));
        QVERIFY(openedAndBuilt(*m_studio, m_script));
        m_server = std::make_unique<ChatTest::ModelServer>(
            Provider::openai, QStringLiteral("gpt-5"), m_home->defaults());
        // The window takes references to the studio and the server's providers, so both have to
        // exist by now and outlive it.
        m_window = std::make_unique<MainWindow>(
            *m_studio, MainPanes::make(*m_studio, nullptr, m_server->providers.get()));
        // Key presses sent through the X server go to the window that has the focus, so the tests
        // can type only once this window is active and the message field has the focus.
        QVERIFY(WidgetTest::activate(*m_window));
        QVERIFY(pane().view());
        QTRY_VERIFY(composer().fieldHasFocus());
    }

    void cleanup()
    {
        // The window goes first because it uses the studio and the providers; the home folder goes
        // last because the others work on its files and defaults.
        m_window.reset();
        m_server.reset();
        m_studio.reset();
        m_home.reset();
    }

    // A message typed and sent with Return: the build runs in the step list, the answer
    // streams into its row, and the call shows under its message once the turn ends.
    void typeSendAndWatch()
    {
        // Built only for its summary(), the text that the step list and the tool row are expected
        // to show for the same call.
        const AgentToolCall build {.id = "call_1", .name = "build", .arguments = "{}"};
        // The first reply asks for a build and has no text; the second, queued below, answers the
        // request made after the build has finished.
        m_server->replies.push_back(
            FakeProvider::stream(reply(m_server->provider(), {}, {Call {"call_1", "build", {}}})));
        const QStringList pieces {"The box ", "is built ", "and twenty ", "wide."};
        m_server->replies.push_back(FakeProvider::stream(reply(m_server->provider(), pieces), 3));

        QVERIFY2(typed(QStringLiteral("build it")).isEmpty(), "could not type");
        // The keys arrive as X events, so the draft fills up only as the event loop runs; Return
        // must wait until the whole text is there.
        QTRY_COMPARE(m_studio->chat().draft(), QStringLiteral("build it"));
        QStringList seen;
        // Takes a snapshot of the last row at each piece, which later shows that the text grew on
        // screen and did not appear in one go.
        connect(&m_studio->chat(), &AgentChatModel::textAppended, this,
            [&] { seen.append(transcript().rows().last()->text()->toPlainText()); });
        QVERIFY(XKeystroke::chord({returnKey}).isEmpty());
        QTRY_VERIFY(m_studio->chat().streaming());
        QCOMPARE(m_studio->chat().draft(), QString());
        QVERIFY(composer().fieldHasFocus());

        // The build runs: it is the step list's status, and its message lists no call yet.
        QTRY_VERIFY_WITH_TIMEOUT(
            transcript().working() && texts(*transcript().working()).contains(build.summary()),
            10000);
        // Row 0 is the typed message and row 1 the model's message with the call. While the turn
        // runs the call belongs to the step list, so row 1 must have no tool row yet.
        QVERIFY(transcript().rows().size() >= 2);
        QVERIFY(transcript().rows().at(1)->toolRows().isEmpty());

        QVERIFY(QTest::qWaitFor([&] { return !m_studio->chat().streaming(); }, turnWaitMs));
        QVERIFY(!transcript().working());
        const QList<MessageRow *> &rows = transcript().rows();
        // The user message, the message that made the call and the final answer give three rows.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0)->text()->toPlainText(), QStringLiteral("build it"));
        QCOMPARE(rows.at(1)->toolRows().size(), 1);
        ToolRow *row = rows.at(1)->toolRows().first();
        QCOMPARE(row->call().name, QStringLiteral("build"));
        // The result is optional and is dereferenced on the next line, so its presence is checked
        // first.
        QVERIFY(row->call().result);
        QVERIFY2(!row->call().failed, qPrintable(*row->call().result));
        QVERIFY(texts(*row).contains(build.summary()));
        QCOMPARE(rows.at(2)->text()->toPlainText(), pieces.join(QString()));
        // The answer came in piece by piece.
        QVERIFY(seen.size() >= 2);
        // A first snapshot shorter than the joined pieces proves that the row was updated before
        // the answer was complete.
        QVERIFY(seen.first().size() < pieces.join(QString()).size());
        // The picture waits for the scroll animation, as otherwise it could show a position
        // halfway.
        QTRY_VERIFY(!transcript().scrolling());
        QVERIFY(WidgetTest::screenshot(*m_window, QStringLiteral("chat-pane-window")));
    }

    // The agent's command waits for the sheet; Run starts it, and the stop button ends the
    // turn and the command's process.
    void approveThenStop()
    {
        const QString pidFile = m_home->path(QStringLiteral("command.pid"));
        // The shell writes its own process id with $$ and then becomes sleep through exec, so the
        // id in the file is that of the running sleep.
        m_server->replies.push_back(FakeProvider::stream(reply(m_server->provider(), {},
            {Call {"call_1", "run_command",
                {{"command", QStringLiteral("echo $$ > '%1'; exec sleep 30").arg(pidFile)}}}})));
        send(QStringLiteral("check it"));
        CommandApprovalSheet *sheet = shownSheet();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("run")), Qt::LeftButton);
        // The redirection creates the file before echo fills it, so the test waits for content and
        // not merely for the file to exist.
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, 10000));
        const qint64 pid = Home::contents(pidFile).trimmed().toLongLong();
        QVERIFY(running(pid));
        QTRY_VERIFY(!m_window->findChild<CommandApprovalSheet *>());

        // One button sends and stops; it keeps the object name "send" while a turn runs.
        auto *stop = composer().findChild<QAbstractButton *>(QStringLiteral("send"));
        QVERIFY(stop->isEnabled());
        QTest::mouseClick(stop, Qt::LeftButton);
        // The chat has to stop within the click itself, so this is checked without waiting. The
        // process may take a moment to die and gets up to five seconds.
        QVERIFY(!m_studio->chat().streaming());
        QVERIFY(!transcript().working());
        QVERIFY(QTest::qWaitFor([&] { return !running(pid); }, 5000));
    }

    // "Don't run" refuses the command: nothing runs and the model hears so.
    void refuse()
    {
        // The command would create this file, so its absence at the end shows that the command did
        // not run.
        const QString marker = m_home->path(QStringLiteral("ran"));
        m_server->replies.push_back(FakeProvider::stream(reply(m_server->provider(), {},
            {Call {"call_1", "run_command",
                {{"command", QStringLiteral("touch '%1'").arg(marker)}}}})));
        m_server->replies.push_back(
            FakeProvider::stream(reply(m_server->provider(), {"Then I leave it."})));
        send(QStringLiteral("check it"));
        CommandApprovalSheet *sheet = shownSheet();
        QVERIFY(sheet);
        QTest::mouseClick(
            sheet->findChild<QPushButton *>(QStringLiteral("dontRun")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !m_studio->chat().streaming(); }, turnWaitMs));
        QVERIFY(!QFileInfo::exists(marker));
        const QList<MessageRow *> &rows = transcript().rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1)->toolRows().size(), 1);
        const AgentToolCall &call = rows.at(1)->toolRows().first()->call();
        QCOMPARE(call.name, QStringLiteral("run_command"));
        QVERIFY(call.result);
        // The refusal is passed on as the call's result: a second request is made, and its body
        // names call_1.
        QCOMPARE(m_server->chats().size(), 2);
        QVERIFY(m_server->chats().at(1).body.contains("call_1"));
        QCOMPARE(rows.at(2)->text()->toPlainText(), QStringLiteral("Then I leave it."));
    }

    // Files dropped on the message box are copied into the project and shown as chips, and the
    // message sent carries them.
    void dropAttachments()
    {
        const QString notes = m_home->path(QStringLiteral("wall-notes.txt"));
        Home::write(notes, QStringLiteral("walls 2 mm"));
        const WidgetTest::Dropped dropped
            = WidgetTest::dropUrls(composer(), {QUrl::fromLocalFile(notes)});
        QVERIFY(dropped.enterAccepted);
        QVERIFY(dropped.dropAccepted);

        const QList<AgentAttachment> &pending = m_studio->chat().pending();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().name, QStringLiteral("wall-notes.txt"));
        QCOMPARE(QFileInfo(pending.first().path).absolutePath(),
            QFileInfo(*AttachmentStore::folder(m_script)).absoluteFilePath());
        QCOMPARE(Home::contents(pending.first().path), QByteArray("walls 2 mm"));
        const QList<AttachmentChip *> chips = composer().findChildren<AttachmentChip *>();
        QCOMPARE(chips.size(), 1);
        QVERIFY(chips.first()->isVisible());
        QCOMPARE(chips.first()->attachment(), pending.first());
        // The copy's file name is read before the send, because sending takes the waiting
        // attachments out of the message box.
        const QString copy = QFileInfo(pending.first().path).fileName();

        m_server->replies.push_back(FakeProvider::stream(reply(m_server->provider(), {"Noted."})));
        QVERIFY(composer().fieldHasFocus());
        QVERIFY(XKeystroke::chord({returnKey}).isEmpty());
        QTRY_VERIFY(m_studio->chat().streaming());
        QVERIFY(QTest::qWaitFor([&] { return !m_studio->chat().streaming(); }, turnWaitMs));
        // The request is searched for the name of the stored copy, which shows that the model is
        // told about the file.
        QVERIFY(m_server->chats().first().body.contains(copy.toUtf8()));
        QVERIFY(composer().findChildren<AttachmentChip *>().isEmpty());
        const ElidedLabel *line = transcript().rows().first()->findChild<ElidedLabel *>();
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("wall-notes.txt"));
        QCOMPARE(m_studio->chat().thread(m_script).first().attachments.size(), 1);
    }

    // Hiding the pane and showing it again makes the chat anew: what was opened is closed.
    void shownAgainStartsAfresh()
    {
        m_server->replies.push_back(
            FakeProvider::stream(reply(m_server->provider(), {}, {Call {"call_1", "build", {}}})));
        m_server->replies.push_back(FakeProvider::stream(reply(m_server->provider(), {"Built."})));
        send(QStringLiteral("build it"));
        QVERIFY(QTest::qWaitFor([&] { return !m_studio->chat().streaming(); }, turnWaitMs));
        ToolRow *row = transcript().rows().at(1)->toolRows().first();
        QTest::mouseClick(row->findChild<QAbstractButton *>(), Qt::LeftButton);
        QVERIFY(transcript().expanded().contains(QStringLiteral("call_1")));

        // The pane listens to this default and drops its view, so the row pointer above must not
        // be used from here on.
        m_home->defaults().setBool(QStringLiteral("showAgent"), false);
        QTRY_VERIFY(!pane().view());
        m_home->defaults().setBool(QStringLiteral("showAgent"), true);
        QTRY_VERIFY(pane().view());
        QVERIFY(transcript().expanded().isEmpty());
        // The thread lives in the chat model and outlasts the view, so the three rows come back,
        // while the opened state kept by the old transcript is gone.
        QCOMPARE(transcript().rows().size(), 3);
        QVERIFY(!transcript().rows().at(1)->toolRows().first()->isExpanded());
    }

private:
    // These look the widgets up on each call and do not cache them, since hiding the pane replaces
    // its view. While the pane is hidden view() is null, and the two accessors below must not be
    // called.
    ChatPane &pane() const { return *m_window->findChild<ChatPane *>(); }
    ChatTranscript &transcript() const { return *pane().view()->transcript(); }
    Composer &composer() const { return *pane().view()->composer(); }

    // Sets the draft in the model directly and types only Return, so the message field needs the
    // focus. A failed check here returns from this helper alone; the calling test goes on.
    void send(const QString &text)
    {
        m_studio->chat().setDraft(text);
        QVERIFY(XKeystroke::chord({returnKey}).isEmpty());
        QTRY_VERIFY(m_studio->chat().streaming());
    }

    // Waits up to ten seconds for the sheet to come up, so callers check the pointer before they
    // click in it.
    CommandApprovalSheet *shownSheet() const
    {
        return WidgetTest::shownSheet<CommandApprovalSheet>(*m_window, 10000);
    }

    std::unique_ptr<Home> m_home;
    QString m_script;
    std::unique_ptr<Studio> m_studio;
    std::unique_ptr<ChatTest::ModelServer> m_server;
    std::unique_ptr<MainWindow> m_window;
};

TOLVAN_WIDGET_TEST_MAIN(ChatPaneTest)
#include "tst_chatpane.moc"
