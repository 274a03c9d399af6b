/*
 * Runs whole agent turns against a local fake model server and checks what the chat shows, what
 * the server received and what is on disk. A test queues the server's replies in the order the
 * requests will come, hands the server's providers to the chat, sets a draft and sends it. The
 * event loop then carries the streamed pieces, tool calls and approvals while the test waits on a
 * condition. Replies held open freeze a turn at a known point, so that a stop, a rename or a
 * second send can be tried in the middle of it.
 */
#include "ChatProvider.h"
#include "StudioFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/AgentContext.h"
#include "WexaCore/Agent/AgentSession.h"
#include "WexaCore/Agent/FixRequest.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <csignal>

using namespace StudioTest;
using ChatTest::Call;
using ChatTest::reply;

namespace {

// An upper limit for slow machines, not a delay: the waits that use it return as soon as their
// condition holds.
inline constexpr int turnWaitMs = 60000;

// Waits for the visible turn to end and keeps the event loop running meanwhile. After stop() this
// would return at once, since streaming() is already false then; those tests wait with
// StudioTest::ended() on chat.turns() for the task itself.
bool ended(AgentChatModel &chat)
{
    return QTest::qWaitFor([&] { return !chat.streaming(); }, turnWaitMs);
}

// Gives one line per message, so a whole thread can be compared as text. A call with a result
// reads [build=], one still without a result reads [build], and a note follows in brackets. An
// assistant message with calls but no text shows two spaces after the colon, one from the prefix
// and one from the call.
QString describe(const QList<AgentMessage> &messages)
{
    QStringList lines;
    for (const AgentMessage &message : messages) {
        QString line = (message.role == AgentMessage::Role::user ? QStringLiteral("user: ")
                                                                 : QStringLiteral("assistant: "))
            + message.text;
        for (const AgentToolCall &call : message.calls)
            line += QStringLiteral(" [") + call.name + (call.result ? "=" : "") + "]";
        if (message.note)
            line += QStringLiteral(" (") + *message.note + ")";
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

// The tool turns of a chat request, in order, with the text that answered each call.
QStringList toolAnswers(const FakeProvider::Request &request)
{
    // The body is searched as plain text, so one check serves the different request formats of the
    // providers. The names come out in the order of the list below.
    const QString body = QString::fromUtf8(request.body);
    QStringList found;
    for (const QString &name : {QStringLiteral("set_parameter"), QStringLiteral("build")}) {
        if (body.contains(name))
            found.append(name);
    }
    return found;
}

} // namespace

class StudioChatTurnTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QStandardPaths::setTestModeEnabled(true); }

    void wholeTurns_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("model");
        // The three rows send the same turn through three request and stream formats; the thread
        // must come out the same for each.
        QTest::newRow("openai") << "openai"
                                << "gpt-5";
        QTest::newRow("anthropic") << "anthropic"
                                   << "claude-sonnet-4-5";
        QTest::newRow("gemini") << "gemini"
                                << "gemini-2.5-pro";
    }

    // The model sets a parameter and builds, the answers go back to it, its reply streams in,
    // and the chat is in the project's file for the next start.
    void wholeTurns()
    {
        QFETCH(QString, provider);
        QFETCH(QString, model);
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), boxScript());
        // Declared outside the inner block because it must outlive the first studio. The block
        // ends that studio before the second one starts on the same home, so the second has to
        // read the chat from disk.
        QList<AgentMessage> thread;
        {
            auto studio = home.start();
            // The script is built once before the turn, so the project is loaded and its
            // parameters exist when the model sets one.
            QVERIFY(openedAndBuilt(*studio, script));
            ChatTest::ModelServer server(*Provider::fromId(provider), model, home.defaults());
            // The first reply has no text and two calls, which makes the chat run both tools and
            // send a second request. The second reply has text alone, which ends the turn.
            server.replies.push_back(FakeProvider::stream(reply(server.provider(), {},
                {Call {"call_1", "set_parameter", {{"name", "width"}, {"value", 40}}},
                    Call {"call_2", "build", {}}})));
            server.replies.push_back(FakeProvider::stream(
                reply(server.provider(), {"The box is ", "40 wide ", "and built."})));

            AgentChatModel &chat = studio->chat();
            chat.setProviders(*server.providers);
            QSignalSpy pieces(&chat, &AgentChatModel::textAppended);
            // The spaces and the line break around the text are there to be trimmed; the thread
            // below holds the bare sentence.
            chat.setDraft(QStringLiteral("  Make it 40 wide and build it.\n"));
            chat.send();
            // The event loop has not run since the send, so these checks see the state that send()
            // itself leaves: streaming, connecting and an empty message box.
            QVERIFY(chat.streaming());
            QCOMPARE(chat.phase(), AgentChatModel::connecting);
            QCOMPARE(chat.draft(), QString());
            QVERIFY(ended(chat));

            // Checked first, because a request that the server refused would explain the failures
            // that follow it.
            QVERIFY2(server.refusals.isEmpty(), qPrintable(server.refusals.join('\n')));
            thread = chat.thread(script);
            QCOMPARE(describe(thread),
                QStringLiteral("user: Make it 40 wide and build it.\n"
                               "assistant:  [set_parameter=] [build=]\n"
                               "assistant: The box is 40 wide and built."));
            for (const AgentToolCall &call : thread.at(1).calls)
                QVERIFY2(!call.failed, qPrintable(call.name + ": " + call.result.value_or("")));
            // The reply has three pieces but the signal comes twice: the first piece starts the
            // message, and the two after it are appended to it.
            QCOMPARE(pieces.count(), 2);
            // The tool call changed the studio's own parameter, not just the text of the chat.
            QCOMPARE(studio->parameters().values().value(QStringLiteral("width")),
                ParamValue::number(40));
            QVERIFY(!chat.phase());
            QVERIFY(!chat.error());

            const QList<FakeProvider::Request> chats = server.chats();
            QCOMPARE(chats.size(), 2);
            QCOMPARE(toolAnswers(chats.at(1)),
                (QStringList {QStringLiteral("set_parameter"), QStringLiteral("build")}));
            // The build's report went back to the model as it was stored.
            const QByteArray report = QJsonDocument(QJsonArray {*thread.at(1).calls.at(1).result})
                                          .toJson(QJsonDocument::Compact);
            // A JSON document cannot be made from a bare string, so the report is wrapped in an
            // array and the brackets are cut off. For example ["ok"] has 6 bytes, and 4 bytes from
            // index 1 give "ok" with its quotes. What is left is escaped as it would be inside the
            // request body.
            QVERIFY2(chats.at(1).body.contains(report.mid(1, report.size() - 2)),
                qPrintable(*thread.at(1).calls.at(1).result));
        }
        // A new studio on the same home has no thread in memory, so equality here covers the
        // roles, texts, calls and results that went through the file.
        auto restarted = home.start();
        restarted->chat().loadSession(script);
        QCOMPARE(restarted->chat().thread(script), thread);
    }

    // Stop ends the visible turn at once: the stream is closed, nothing is explained, and what
    // arrived is kept and saved when the task has unwound.
    void stopDuringAnAnswer()
    {
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), boxScript());
        auto studio = home.start();
        QVERIFY(opened(*studio, script));
        ChatTest::ModelServer server(Provider::openai, QStringLiteral("gpt-5"), home.defaults());
        // The stream has one piece and no end, and the connection stays open. The turn therefore
        // cannot finish by itself, and stop() is what ends it.
        FakeProvider::Answer held = FakeProvider::stream(ChatTest::unfinished({"Half an "}));
        held.end = FakeProvider::Answer::End::holdOpen;
        server.replies.push_back(held);
        QSignalSpy gone(&server.server, &FakeProvider::clientGone);

        AgentChatModel &chat = studio->chat();
        chat.setProviders(*server.providers);
        chat.setDraft(QStringLiteral("Explain the lid."));
        chat.send();
        // Waiting for the writing phase makes sure that the stream has begun to bring text before
        // the stop, so there is something to keep.
        QVERIFY(QTest::qWaitFor([&] { return chat.phase() == AgentChatModel::writing; }));
        chat.stop();
        QVERIFY(!chat.streaming());
        QVERIFY(!chat.phase());
        // The signal may have come already, and wait() sees only later ones, so the count is
        // looked at first.
        QVERIFY(gone.count() > 0 || gone.wait(5000));

        // streaming() is false already, but the save happens when the task unwinds. Without this
        // wait the file could be compared too early.
        QVERIFY(StudioTest::ended(chat.turns()));
        QCOMPARE(describe(chat.thread(script)),
            QStringLiteral("user: Explain the lid.\nassistant: Half an "));
        QCOMPARE(AgentSession::load(script)->messages, chat.thread(script));
    }

    void stopDuringACommand_data()
    {
        QTest::addColumn<bool>("allow");
        // In the first row the turn is stopped while the question is still open, in the second
        // while the approved process runs.
        QTest::newRow("waiting for approval") << false;
        QTest::newRow("running after approval") << true;
    }

    // A stopped turn takes back its question and ends its command: nothing is left waiting
    // and no process of it runs.
    void stopDuringACommand()
    {
        QFETCH(bool, allow);
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), boxScript());
        // The file has two uses: its content tells which process to watch, and its absence shows
        // that an unapproved command did not start.
        const QString pidFile = home.path(QStringLiteral("command.pid"));
        auto studio = home.start();
        QVERIFY(opened(*studio, script));
        ChatTest::ModelServer server(Provider::openai, QStringLiteral("gpt-5"), home.defaults());
        // The shell writes its own process id and then exec replaces it with sleep under the same
        // id. The number in the file is thus the id of the sleeping process, and no child is left
        // to be missed.
        server.replies.push_back(FakeProvider::stream(reply(server.provider(), {},
            {Call {"call_1", "run_command",
                {{"command", QStringLiteral("echo $$ > '%1'; exec sleep 30").arg(pidFile)}}}})));

        AgentChatModel &chat = studio->chat();
        chat.setProviders(*server.providers);
        chat.setDraft(QStringLiteral("Run the check."));
        chat.send();
        Approvals &approvals = studio->approvals();
        // The turn is now held at the approval, with the tool call received but no command
        // started.
        QVERIFY(QTest::qWaitFor([&] { return approvals.pendingCommand().has_value(); }, 10000));
        QCOMPARE(chat.phase(), QStringLiteral("Running run_command…"));
        qint64 pid = 0;
        if (allow) {
            approvals.answerCommand(true);
            // The redirection creates the file before echo writes to it, so the wait is for
            // content. A missing file has size 0 and keeps the wait going too.
            QVERIFY(QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, 10000));
            pid = Home::contents(pidFile).trimmed().toLongLong();
            QVERIFY(StudioTest::running(pid));
        }
        chat.stop();
        QVERIFY(!chat.streaming());
        // The question is taken back as soon as the event loop turns.
        QVERIFY(QTest::qWaitFor([&] { return !approvals.pendingCommand(); }, 1000));
        // Thirty seconds of sleep against a limit of five: the process can be gone in time only
        // because the stop ended it.
        if (allow)
            QVERIFY(QTest::qWaitFor([&] { return !StudioTest::running(pid); }, 5000));
        else
            QVERIFY(!QFileInfo::exists(pidFile));
        QVERIFY(StudioTest::ended(chat.turns()));
        QVERIFY(!approvals.pendingCommand());
        // A second request would mean that the stopped turn had sent a tool result back to the
        // model.
        QCOMPARE(server.chats().size(), 1);
        // The user's own stop is no failure, so no message in the thread may be marked as an
        // error.
        for (const AgentMessage &message : chat.thread(script))
            QVERIFY2(!message.isError, qPrintable(describe(chat.thread(script))));
    }

    // While a turn waits (here on the user's answer to a command), a second send, a clear and a
    // resend change nothing, and opening another script does not take the turn along: the rest
    // of it lands in the thread, and the file, of the script it began on.
    void turnStaysWithItsScript()
    {
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), boxScript());
        // A second project with its own chat file, so that messages landing in the wrong thread
        // would be seen in memory and on disk.
        const QString other = home.project(QStringLiteral("Lid"), boxScript(30));
        auto studio = home.start();
        QVERIFY(opened(*studio, script));
        ChatTest::ModelServer server(Provider::openai, QStringLiteral("gpt-5"), home.defaults());
        server.replies.push_back(FakeProvider::stream(reply(server.provider(), {"Checking."},
            {Call {"call_1", "run_command", {{"command", "echo checked"}}}})));
        server.replies.push_back(FakeProvider::stream(reply(server.provider(), {"All good."})));

        AgentChatModel &chat = studio->chat();
        chat.setProviders(*server.providers);
        chat.setDraft(QStringLiteral("Check it."));
        chat.send();
        Approvals &approvals = studio->approvals();
        // The open question keeps the turn waiting, which leaves time for the calls below. Until
        // it is answered the second reply stays in the queue.
        QVERIFY(QTest::qWaitFor([&] { return approvals.pendingCommand().has_value(); }, 10000));
        // A copy of the thread in the middle of the turn: the user's message and the assistant
        // message with its open call. The refused calls must leave it equal to this.
        const QList<AgentMessage> before = chat.thread(script);

        // A refused send must not take the text either, so the draft is expected back unchanged.
        chat.setDraft(QStringLiteral("And again."));
        chat.send();
        chat.clear(script);
        chat.replay(before.first());
        QCOMPARE(chat.draft(), QStringLiteral("And again."));
        QCOMPARE(chat.thread(script), before);
        QVERIFY(chat.streaming());

        // The script on view changes while the question is open. The answer given next still
        // belongs to the turn of the first script.
        QVERIFY(opened(*studio, other));
        approvals.answerCommand(true);
        QVERIFY(ended(chat));
        QCOMPARE(describe(chat.thread(script)),
            QStringLiteral("user: Check it.\nassistant: Checking. [run_command=]\n"
                           "assistant: All good."));
        // A tool result is stored as JSON text. Should it be missing, the empty string parses to
        // an empty object and the comparison below fails instead of the test crashing.
        const QJsonObject ran = QJsonDocument::fromJson(
            chat.thread(script).at(1).calls.first().result.value_or(QString()).toUtf8())
                                    .object();
        QCOMPARE(ran.value("output").toString(), QStringLiteral("exit 0\nchecked"));
        QVERIFY(!chat.hasThread(other));
        QCOMPARE(AgentSession::load(script)->messages, chat.thread(script));
        // No chat file at all for the other script, which is stricter than an empty one.
        QVERIFY(!AgentSession::load(other));
    }

    // The project is renamed while the answer streams in: the turn moves with its thread, so
    // the rest of the answer, the tool's result and the next reply land there, the chat file is
    // in the renamed project for the next start, and the old folder is not made again.
    void turnFollowsARenamedProject()
    {
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), boxScript());
        // Where the script will be once the project folder Box is called Crate. The path does not
        // exist yet; the test uses it as the thread's new key.
        const QString crate = home.path(QStringLiteral("Documents/Tolvan/Crate/src/main.scad"));
        QList<AgentMessage> thread;
        {
            auto studio = home.start();
            LibraryModel &library = studio->library();
            studio->receiver().add({home.path(QStringLiteral("Documents/Tolvan"))});
            // The rename works on an entry of the library, so the test waits until the added
            // folder has been scanned and shows its one project.
            QVERIFY(QTest::qWaitFor([&] { return library.visibleProjects().size() == 1; }));
            QVERIFY(opened(*studio, script));
            ChatTest::ModelServer server(
                Provider::openai, QStringLiteral("gpt-5"), home.defaults());
            // Three pieces and then a call: the rename falls between the pieces, so the third
            // piece, the tool's result and the second reply all arrive after it.
            server.replies.push_back(FakeProvider::stream(reply(server.provider(),
                {"Renaming ", "while ", "I write."}, {Call {"call_1", "list_models", {}}})));
            server.replies.push_back(FakeProvider::stream(reply(server.provider(), {"Done."})));

            AgentChatModel &chat = studio->chat();
            chat.setProviders(*server.providers);
            // Renamed as the second piece arrives; whether the turn still ran then is noted.
            std::optional<bool> streamingAtRename;
            // The signal comes again for the third piece, and the filled optional makes that call
            // return, so the project is renamed once. The value is true only if the turn still ran
            // and the script was already at its new path right after the rename.
            connect(&chat, &AgentChatModel::textAppended, this, [&] {
                if (streamingAtRename)
                    return;
                studio->projectActions().setRenaming(library.visibleProjects().first());
                studio->projectActions().setRenameName(QStringLiteral("Crate"));
                studio->projectActions().renameProject();
                streamingAtRename = chat.streaming() && QFileInfo::exists(crate);
            });
            chat.setDraft(QStringLiteral("Rename it."));
            chat.send();
            QVERIFY(ended(chat));
            // An empty optional would mean the signal did not come, and false that the rename
            // missed the running turn; in both cases the checks below would prove nothing.
            QCOMPARE(streamingAtRename, std::optional(true));
            QVERIFY2(!studio->projectActions().renameError(),
                qPrintable(studio->projectActions().renameError().value_or("")));

            thread = chat.thread(crate);
            QCOMPARE(describe(thread),
                QStringLiteral("user: Rename it.\nassistant: Renaming while I write. "
                               "[list_models=]\nassistant: Done."));
            QVERIFY(!thread.at(1).calls.first().failed);
            QCOMPARE(server.chats().size(), 2);
            // The thread has one key at a time. It is found under the new path, and the old path
            // has none.
            QVERIFY(!chat.hasThread(script));
            QCOMPARE(chat.runKey(), crate);
            // A late save under the old key would have made this folder again.
            QVERIFY(!QFileInfo::exists(home.path(QStringLiteral("Documents/Tolvan/Box"))));
            QCOMPARE(AgentSession::load(crate)->messages, thread);
        }
        // The first studio ended with the block above, so this one can find the chat only through
        // the file in the renamed project.
        auto restarted = home.start();
        restarted->chat().loadSession(crate);
        QCOMPARE(restarted->chat().thread(crate), thread);
    }

    // A resend that cannot start leaves the sent message's attachments pending; taking them
    // away then keeps the copies that the sent message still names.
    void resentAttachmentsStayWithTheirMessage()
    {
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), boxScript());
        const QString notes = home.path(QStringLiteral("notes.txt"));
        Home::write(notes, QStringLiteral("wall 2 mm"));
        auto studio = home.start();
        QVERIFY(opened(*studio, script));
        ChatTest::ModelServer server(Provider::openai, QStringLiteral("gpt-5"), home.defaults());
        server.replies.push_back(FakeProvider::stream(reply(server.provider(), {"Noted."})));

        AgentChatModel &chat = studio->chat();
        chat.setProviders(*server.providers);
        chat.attach({notes}, script);
        // No draft was set, so the message goes out with the attachment alone and gets a fixed
        // text in place of the user's words.
        chat.send();
        QVERIFY(ended(chat));
        const AgentMessage sent = chat.thread(script).first();
        QCOMPARE(sent.text, AgentChatModel::attachmentsOnly);
        QCOMPARE(sent.attachments.size(), 1);
        // The attached copy's file name has to be in the request, or the model could not know
        // about the file.
        QVERIFY(server.chats().first().body.contains(
            QFileInfo(sent.attachments.first().path).fileName().toUtf8()));

        // From here on the chosen model is not offered, so the replay is refused after it has put
        // the attachments back in the pending list.
        server.providers->selectChat(Provider::openai, QStringLiteral("gpt-retired"));
        chat.replay(sent);
        QCOMPARE(chat.error(), AgentChatModel::pickModel);
        QCOMPARE(chat.pending(), sent.attachments);
        // Detaching deletes the copy of a file that was not sent yet. This copy is still named by
        // a message in the thread, so it leaves the list and stays on disk.
        chat.detach(sent.attachments.first());
        QVERIFY(chat.pending().isEmpty());
        QVERIFY(QFileInfo::exists(sent.attachments.first().path));
    }

    void foldsALongChat_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("kept");
        // The summary is trimmed before it is kept. If nothing is left after trimming, a fixed
        // text takes its place, so the fold still has a first message.
        QTest::newRow("the model's summary")
            << QStringLiteral("  A box, made 40 wide.\n") << QStringLiteral("A box, made 40 wide.");
        QTest::newRow("a summary of white space")
            << QStringLiteral(" \n\t ") << AgentChatModel::summaryDropped;
    }

    // A chat over the model's budget is folded before the request goes out: the older messages
    // become one summary, the newest four stay, and the file holds that right after the fold.
    void foldsALongChat()
    {
        QFETCH(QString, summary);
        QFETCH(QString, kept);
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), boxScript());
        const Provider provider = Provider::openai;
        const QString model = QStringLiteral("gpt-5");
        // Ten saved messages that together pass the budget.
        const qsizetype each
            = AgentContext::budget(provider, model) * AgentContext::charsPerToken / 9;
        QList<AgentMessage> saved;
        for (int i = 0; i < 10; ++i) {
            // The leading digit makes the ten texts differ, so the comparison below can tell which
            // of them were kept.
            const QString text = QString::number(i) + QString(each, u'x');
            saved.append(i % 2 == 0 ? AgentMessage::user(text) : AgentMessage::assistant(text));
        }
        AgentSession {script, QDateTime::currentDateTimeUtc(), saved}.save();

        auto studio = home.start();
        QVERIFY(opened(*studio, script));
        ChatTest::ModelServer server(provider, model, home.defaults());
        // The first request asks for the summary and gets this reply. The second is the user's own
        // question, and its reply is held open so that the file can be looked at while the turn
        // still runs.
        server.replies.push_back(FakeProvider::stream(reply(provider, {summary})));
        FakeProvider::Answer held = FakeProvider::stream(ChatTest::unfinished({"On it."}));
        held.end = FakeProvider::Answer::End::holdOpen;
        server.replies.push_back(held);

        AgentChatModel &chat = studio->chat();
        chat.setProviders(*server.providers);
        chat.setDraft(QStringLiteral("Now the lid."));
        chat.send();
        // The second request goes out after the fold, so its arrival means that the shortened chat
        // is already stored.
        QVERIFY(QTest::qWaitFor([&] { return server.chats().size() == 2; }, turnWaitMs));
        QVERIFY2(server.refusals.isEmpty(), qPrintable(server.refusals.join('\n')));
        // The summary request offers no tools, so the model can answer it with text alone.
        QVERIFY(!server.chats().first().json().contains(QStringLiteral("tools")));

        const QList<AgentMessage> stored = AgentSession::load(script)->messages;
        // One summary and the newest four messages: the saved ones with index 7, 8 and 9, and the
        // question just sent. The seven messages from 0 to 6 are what the summary stands for.
        QCOMPARE(stored.size(), 5);
        const AgentMessage expected = AgentContext::summary(kept);
        QCOMPARE(stored.first().text, expected.text);
        QCOMPARE(stored.mid(1, 3), saved.mid(7));
        QCOMPARE(stored.last().text, QStringLiteral("Now the lid."));
        // Cut to five, because the start of the held answer may already be in memory as a sixth
        // message while the file does not have it.
        QCOMPARE(chat.thread(script).mid(0, 5), stored);
        // The held stream does not end by itself, so the turn is stopped before the server and the
        // studio go away.
        chat.stop();
    }

    void overflowIsRetriedOnce_data()
    {
        QTest::addColumn<bool>("callFirst");
        QTest::addColumn<bool>("secondOverflows");
        QTest::addColumn<QString>("last");
        // The requests per row are overflow and overflow, overflow and answer, then call and
        // overflow. That makes two each time.
        QTest::newRow("nothing written, the retry overflows too")
            << false << true << QStringLiteral("The chat is too long for this model.");
        QTest::newRow("nothing written, the retry answers")
            << false << false << QStringLiteral("Fine.");
        QTest::newRow("after a tool call there is no retry")
            << true << true << QStringLiteral("The chat is too long for this model.");
    }

    // An overflow before the model wrote anything is retried once, over a chat too short to
    // fold; a second one, or one after the model had called a tool, is explained in the chat.
    void overflowIsRetriedOnce()
    {
        QFETCH(bool, callFirst);
        QFETCH(bool, secondOverflows);
        QFETCH(QString, last);
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), boxScript());
        // Four short messages, too few to fold, so the retry goes out with the chat unchanged.
        AgentSession {script, QDateTime::currentDateTimeUtc(),
            {AgentMessage::user("One."), AgentMessage::assistant("Two."),
                AgentMessage::user("Three."), AgentMessage::assistant("Four.")}}
            .save();
        auto studio = home.start();
        QVERIFY(opened(*studio, script));
        ChatTest::ModelServer server(Provider::openai, QStringLiteral("gpt-5"), home.defaults());
        // The chat must recognise an overflow from this error reply, which comes with status 400
        // instead of a stream.
        const FakeProvider::Answer overflow = FakeProvider::json(400,
            "{\"error\":{\"message\":\"This model's maximum context length is 400000 tokens.\","
            "\"code\":\"context_length_exceeded\"}}");
        if (callFirst)
            server.replies.push_back(FakeProvider::stream(reply(server.provider(), {},
                {Call {"call_1", "set_parameter", {{"name", "width"}, {"value", 30}}}})));
        server.replies.push_back(overflow);
        // In the row that starts with a tool call this reply stays in the queue, because the
        // overflow before it ends the turn.
        server.replies.push_back(
            secondOverflows ? overflow : FakeProvider::stream(reply(server.provider(), {"Fine."})));

        AgentChatModel &chat = studio->chat();
        chat.setProviders(*server.providers);
        chat.setDraft(QStringLiteral("Five."));
        chat.send();
        QVERIFY(ended(chat));
        const QList<AgentMessage> thread = chat.thread(script);
        // Two requests in every row. A third would mean a second retry, or a retry after the tool
        // call.
        QCOMPARE(server.chats().size(), 2);
        // Two overflows in a row still leave one error message, since the first one is retried
        // without a trace in the thread.
        qsizetype failures = 0;
        for (const AgentMessage &message : thread)
            failures += message.isError ? 1 : 0;
        QCOMPARE(failures, secondOverflows ? 1 : 0);
        const AgentMessage &end = thread.last();
        // The explanation of a failure is in the message's note, an ordinary answer in its text.
        // The start is enough to compare, as more may follow.
        QVERIFY2((end.isError ? end.note.value_or(QString()) : end.text).startsWith(last),
            qPrintable(describe(thread)));
        // Index 4 comes right after the four saved messages: the question is in the thread once
        // and was not added again by the retry.
        QCOMPARE(thread.at(4).text, QStringLiteral("Five."));
        // The retry sent the same chat again: nothing was folded.
        if (!callFirst)
            QCOMPARE(server.chats().at(1).json().value("messages"),
                server.chats().at(0).json().value("messages"));
    }

    // A failed build goes to the agent as a message naming the script and quoting the log; a
    // second request while that turn runs only waits in the message box.
    void fixRequestGoesOutAsAMessage()
    {
        Home home;
        home.skipSamples();
        // The vector's closing bracket is missing, so the build fails and leaves the log that the
        // request quotes.
        const QString script = home.project(QStringLiteral("Broken"),
            QStringLiteral("width = 20; // [10:100]\ncube([width, 10);\n"));
        auto studio = home.start();
        QVERIFY(openedAndBuilt(*studio, script));
        QVERIFY(!studio->builds().log().isEmpty());
        ChatTest::ModelServer server(Provider::openai, QStringLiteral("gpt-5"), home.defaults());
        // Held open so that the turn is still running when the second request is made further
        // down.
        FakeProvider::Answer held = FakeProvider::stream(ChatTest::unfinished({"Looking."}));
        held.end = FakeProvider::Answer::End::holdOpen;
        server.replies.push_back(held);

        AgentChatModel &chat = studio->chat();
        chat.setProviders(*server.providers);
        chat.setDraft(QStringLiteral("What I was typing."));
        const QList<ScadFinding> findings = studio->scriptModel().findings();
        // Built with the same function and inputs as the expected message, so the test checks how
        // the request travels and not how it is worded.
        const QString request = FixRequest::message(
            QStringLiteral("main.scad"), findings, studio->builds().log(), FixRequest::tailLines);
        // The request takes the place of what was in the message box and is sent at once.
        // Afterwards the box is empty and the thread starts with the trimmed request.
        studio->chatFix().ask(findings);
        QVERIFY(chat.streaming());
        QCOMPARE(chat.draft(), QString());
        QCOMPARE(chat.thread(script).first().text, request.trimmed());
        // Waits until the first request has reached the server, so the turn is well under way
        // before the second one is made.
        QVERIFY(QTest::qWaitFor([&] { return server.chats().size() == 1; }, turnWaitMs));

        // The running turn refuses the send, so the text stays in the box as it was built, not
        // trimmed. The count below shows that no second user message was added.
        studio->chatFix().ask(findings);
        QCOMPARE(chat.draft(), request);
        const QList<AgentMessage> &thread = chat.thread(script);
        QCOMPARE(std::count_if(thread.begin(), thread.end(),
                     [](const AgentMessage &message) {
                         return message.role == AgentMessage::Role::user;
                     }),
            1);
        // Ends the held turn, which would otherwise still be running when the server and the
        // studio are destroyed.
        chat.stop();
    }
};

// A QCoreApplication is enough here, since the tests work on the studio's models and open no
// window.
QTEST_GUILESS_MAIN(StudioChatTurnTest)
#include "tst_studiochatturn.moc"
