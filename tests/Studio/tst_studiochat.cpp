/*
 * Qt tests that drive the chat model of a started studio in cases where no model answers: reading
 * saved threads, moving them between scripts, attaching files and refusing a send. Each test
 * builds its own Home, writes scripts and chat files into it, starts a studio on it and calls the
 * chat directly. Results are compared in the model's memory and, where files are involved, on
 * disk. Small helpers turn string lists into alternating messages and back, so expected
 * conversations read as plain text. Files must be written before the load or attach that is to
 * find them.
 */
#include "ChatProvider.h"
#include "StudioFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/AgentSession.h"
#include "WexaCore/Providers/MemoryKeyStore.h"
#include "WexaCore/Providers/ProvidersModel.h"

#include <QDir>
#include <QFileInfo>

using namespace StudioTest;

namespace {

QString sessionFile(const QString &script)
{
    const QFileInfo info(script);
    const QString stem = info.completeBaseName();
    return info.dir().filePath(QStringLiteral("../docs/agent/")
        + (stem == QLatin1String("main") ? QStringLiteral("session.json")
                                         : QStringLiteral("session-") + stem + ".json"));
}

QList<AgentMessage> conversation(const QStringList &texts)
{
    QList<AgentMessage> messages;
    // The size is read before the append, so texts 0 and 2 become user messages and texts 1 and 3
    // become assistant messages.
    for (const QString &text : texts)
        messages.append(
            messages.size() % 2 == 0 ? AgentMessage::user(text) : AgentMessage::assistant(text));
    return messages;
}

QStringList texts(const QList<AgentMessage> &messages)
{
    QStringList found;
    for (const AgentMessage &message : messages)
        found.append(message.text);
    return found;
}

// Writes the file without going through the chat model, as an earlier process would have done. The
// time is a parameter because the order of a merge in moves() depends on which chat is older.
void saveChat(const QString &script, const QStringList &lines, const QDateTime &saved)
{
    AgentSession {script, saved, conversation(lines)}.save();
}

// A missing file and a chat without messages both come back as an empty list, so a test that must
// tell them apart also checks sessionFile().
QList<AgentMessage> savedChat(const QString &script)
{
    const std::optional<AgentSession> session = AgentSession::load(script);
    return session ? session->messages : QList<AgentMessage>();
}

} // namespace

class StudioChatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test run, once per data row too, so the standard paths point
    // to test locations before a studio starts.
    void init() { QStandardPaths::setTestModeEnabled(true); }

    // A saved chat is read once per script and process: the file is not read again once the
    // thread is in memory, and a cleared chat does not come back.
    void threadsAreReadOnce()
    {
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), boxScript());
        auto studio = home.start();
        AgentChatModel &chat = studio->chat();

        // Neither an empty key nor a script without a chat file leaves a thread behind. The miss
        // is not remembered either: once a file has been saved, the same call reads it.
        chat.loadSession(QString());
        chat.loadSession(script);
        QVERIFY(chat.threads().isEmpty());

        saveChat(script, {"Make it wider.", "Done."}, QDateTime::currentDateTimeUtc());
        chat.loadSession(script);
        QCOMPARE(texts(chat.thread(script)), (QStringList {"Make it wider.", "Done."}));

        // The file now differs from memory, so a second read would show up as "Something else." in
        // the comparison below.
        saveChat(script, {"Something else."}, QDateTime::currentDateTimeUtc());
        chat.loadSession(script);
        QCOMPARE(texts(chat.thread(script)), (QStringList {"Make it wider.", "Done."}));

        // Clearing deletes the file but keeps an empty thread in memory, which is why hasThread()
        // stays true while thread() is empty.
        chat.clear(script);
        QVERIFY(chat.hasThread(script));
        QVERIFY(chat.thread(script).isEmpty());
        QVERIFY(!QFileInfo::exists(sessionFile(script)));
        chat.loadSession(script);
        QVERIFY(chat.thread(script).isEmpty());
    }

    void moves_data()
    {
        // The first column says whether the source thread is loaded before the move, the third
        // whether the target's saved chat is loaded as well. The last column is the target's
        // thread after the move.
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("heldAtTarget");
        QTest::addColumn<bool>("targetInMemory");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("never loaded: nothing moves")
            << false << QStringList() << false << QStringList();
        QTest::newRow("loaded onto an empty place")
            << true << QStringList() << false << QStringList {"Old one.", "Old answer."};
        // The conversation at the new place changed first, so it leads.
        QTest::newRow("onto a saved conversation")
            << true << QStringList {"Earlier here.", "Yes."} << false
            << QStringList {"Earlier here.", "Yes.", "Old one.", "Old answer."};
        QTest::newRow("onto a conversation in memory")
            << true << QStringList {"Earlier here.", "Yes."} << true
            << QStringList {"Earlier here.", "Yes.", "Old one.", "Old answer."};
    }

    void moves()
    {
        QFETCH(bool, loaded);
        QFETCH(QStringList, heldAtTarget);
        QFETCH(bool, targetInMemory);
        QFETCH(QStringList, expected);

        Home home;
        home.skipSamples();
        const QString from = home.project(QStringLiteral("Box"), boxScript());
        // The target is a second script in the same folder, so both chat files share one
        // docs/agent folder and differ in name alone.
        const QString to = QFileInfo(from).dir().filePath(QStringLiteral("lid.scad"));
        Home::write(to, boxScript());
        auto studio = home.start();
        AgentChatModel &chat = studio->chat();

        if (!heldAtTarget.isEmpty()) {
            // An hour older than the source chat saved below. This gap decides the expected order,
            // with the target's messages ahead of the moved ones.
            saveChat(to, heldAtTarget, QDateTime::currentDateTimeUtc().addSecs(-3600));
            if (targetInMemory)
                chat.loadSession(to);
        }
        saveChat(from, {"Old one.", "Old answer."}, QDateTime::currentDateTimeUtc());
        if (loaded)
            chat.loadSession(from);

        chat.moveThread(from, to);
        // A thread that was not in memory is left where it is: the source file stays and the
        // target gains nothing, neither a thread nor messages on disk.
        if (!loaded) {
            QVERIFY(!chat.hasThread(to));
            QVERIFY(QFileInfo::exists(sessionFile(from)));
            QCOMPARE(texts(savedChat(to)), heldAtTarget);
            return;
        }
        // After a real move the source is gone from memory and disk, and the target's file already
        // holds the merged chat without a separate save.
        QVERIFY(!chat.hasThread(from));
        QCOMPARE(texts(chat.thread(to)), expected);
        QVERIFY(!QFileInfo::exists(sessionFile(from)));
        QCOMPARE(texts(savedChat(to)), expected);

        // Moving back and forth keeps each message once.
        chat.moveThread(to, from);
        // A merge that added messages again on the way back would give more than the expected
        // list, for instance eight messages instead of four.
        chat.moveThread(from, to);
        QCOMPARE(texts(chat.thread(to)), expected);
        chat.moveThread(to, to);
        QCOMPARE(texts(chat.thread(to)), expected);
    }

    // Every file is tried; the refusals are joined in the order of the list, and an error of
    // an earlier attach stays when a later one succeeds.
    void attachments()
    {
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), boxScript());
        const QString notes = home.path(QStringLiteral("notes.txt"));
        const QString photo = home.path(QStringLiteral("photo.txt"));
        Home::write(notes, QStringLiteral("wall 2 mm"));
        Home::write(photo, QStringLiteral("not a picture"));
        QDir().mkpath(home.path(QStringLiteral("folder")));
        auto studio = home.start();
        AgentChatModel &chat = studio->chat();

        // Without a script there is no place to attach to, so the call sets the error and adds
        // nothing.
        chat.attach({notes}, std::nullopt);
        QCOMPARE(chat.error(), AgentChatModel::noScriptToAttach);
        QVERIFY(chat.pending().isEmpty());

        // The folder in the middle is refused while the files on both sides of it are taken, which
        // leaves two pending and an error that names the folder.
        chat.attach({notes, home.path(QStringLiteral("folder")), photo}, script);
        QCOMPARE(chat.pending().size(), 2);
        QVERIFY(chat.error());
        QVERIFY2(chat.error()->contains(QStringLiteral("folder")), qPrintable(*chat.error()));
        const std::optional<QString> refusal = chat.error();
        chat.attach({notes}, script);
        QCOMPARE(chat.error(), refusal);
        QCOMPARE(chat.pending().size(), 3);
        for (const AgentAttachment &attachment : chat.pending())
            QVERIFY2(QFileInfo::exists(attachment.path), qPrintable(attachment.path));
        // The same file was attached a second time, so its copy gets a numbered name instead of
        // replacing the first copy, which is still pending.
        QCOMPARE(QFileInfo(chat.pending().at(2).path).fileName(), QStringLiteral("notes-2.txt"));

        // Copied before the detach, because the path is needed afterwards to see that the attached
        // copy was deleted. The user's own notes.txt must survive.
        const AgentAttachment first = chat.pending().first();
        chat.detach(first);
        QCOMPARE(chat.pending().size(), 2);
        QVERIFY(!QFileInfo::exists(first.path));
        QVERIFY(QFileInfo::exists(notes));

        const QList<AgentAttachment> rest = chat.pending();
        chat.clearPending();
        QVERIFY(chat.pending().isEmpty());
        for (const AgentAttachment &attachment : rest)
            QVERIFY(!QFileInfo::exists(attachment.path));
    }

    void refusedSendKeepsWhatWasPrepared_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("error");
        QTest::newRow("no provider set up")
            << false << QString()
            << QStringLiteral("No provider is set up. Add one in Settings, Providers.");
        QTest::newRow("the chosen model is not offered")
            << true << QStringLiteral("gpt-retired") << AgentChatModel::pickModel;
    }

    // A send that cannot start keeps the message box and the attachments, so the user loses
    // nothing to a missing model.
    void refusedSendKeepsWhatWasPrepared()
    {
        QFETCH(bool, listed);
        QFETCH(QString, chosen);
        QFETCH(QString, error);
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), boxScript());
        const QString notes = home.path(QStringLiteral("notes.txt"));
        Home::write(notes, QStringLiteral("wall 2 mm"));
        auto studio = home.start();
        QVERIFY(opened(*studio, script));
        AgentChatModel &chat = studio->chat();
        // Both holders are declared outside the branches so that the pointer to the chosen
        // providers stays valid until the end of the test. Just one of them is filled per row.
        std::optional<ChatTest::ModelServer> server;
        std::optional<ProvidersModel> unlisted;
        ProvidersModel *providers = nullptr;
        if (listed) {
            server.emplace(Provider::openai, QStringLiteral("gpt-5"), home.defaults());
            // The server was set up with gpt-5, so this choice names a model that it does not
            // offer.
            server->providers->selectChat(Provider::openai, chosen);
            providers = server->providers.get();
        } else {
            providers = &unlisted.emplace(std::make_shared<MemoryKeyStore>(), &home.defaults());
        }

        chat.setDraft(QStringLiteral("Make it wider."));
        chat.attach({notes}, script);
        // Taken before the send, to show below that the pending list is unchanged and not merely
        // the same length.
        const QList<AgentAttachment> attached = chat.pending();
        QCOMPARE(attached.size(), 1);
        chat.setProviders(*providers);
        chat.send();
        QCOMPARE(chat.error(), error);
        QCOMPARE(chat.draft(), QStringLiteral("Make it wider."));
        QCOMPARE(chat.pending(), attached);
        QVERIFY(QFileInfo::exists(attached.first().path));
        QVERIFY(!chat.streaming());
        // The refusal comes before the user's message enters the thread, and in the row with a
        // server no chat request goes out.
        QVERIFY(chat.thread(script).isEmpty());
        if (server)
            QVERIFY(server->chats().isEmpty());
    }
};

// Runs the tests on a QCoreApplication, without a GUI. The moc include after it is needed because
// the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(StudioChatTest)
#include "tst_studiochat.moc"
