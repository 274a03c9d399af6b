/*
 * Checks the pure functions that decide what the chat pane shows, with no window, provider or
 * studio. Each table row writes a conversation as a short string, which thread() turns into
 * messages, so a case can be read at a glance. The expected values are call ids or a single yes or
 * no.
 */
#include "TolvanTest.h"

#include "App/Chat/ChatSteps.h"

namespace {

// A thread written as words: "u" a user message, "a" an assistant message, "a:c1,c2" one that
// made the calls c1 and c2.
QList<AgentMessage> thread(const QString &words)
{
    QList<AgentMessage> messages;
    // Empty parts are skipped, so an empty string gives an empty thread. "u a:c1,c2" gives a user
    // message and then an assistant message with two calls, c1 and c2. A word other than "u"
    // becomes an assistant message.
    for (const QString &word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word == QStringLiteral("u")) {
            messages.append(AgentMessage::user(QStringLiteral("Do it.")));
            continue;
        }
        AgentMessage message = AgentMessage::assistant(QStringLiteral("On it."));
        const qsizetype colon = word.indexOf(QLatin1Char(':'));
        // A word without a colon gives -1 here and keeps its call list empty.
        if (colon >= 0) {
            for (const QString &id : word.mid(colon + 1).split(QLatin1Char(',')))
                message.calls.append(
                    {.id = id, .name = QStringLiteral("build"), .arguments = QStringLiteral("{}")});
        }
        messages.append(message);
    }
    return messages;
}

QStringList ids(const QList<AgentToolCall> &calls)
{
    QStringList found;
    for (const AgentToolCall &call : calls)
        found.append(call.id);
    return found;
}

} // namespace

// What the chat pane derives from a thread: the running turn's steps, the calls it keeps for
// the step list, and whether the message box may go.
class ChatStepsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Steps are the calls made after the last user message. In "u a:c1 u a:c2" the second "u"
    // starts a new turn, so c1 drops out and only c2 is left; without a user message there is no
    // turn and no step.
    void current_data()
    {
        QTest::addColumn<QString>("thread");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("empty thread") << QString() << QStringList();
        QTest::newRow("no user message") << QStringLiteral("a:c1") << QStringList();
        QTest::newRow("user message last") << QStringLiteral("a:c1 u") << QStringList();
        QTest::newRow("every message after the user's, in order")
            << QStringLiteral("u a:c1 a a:c2,c3") << QStringList {"c1", "c2", "c3"};
        QTest::newRow("only after the last user message")
            << QStringLiteral("u a:c1 u a:c2") << QStringList {"c2"};
    }

    void current()
    {
        QFETCH(QString, thread);
        QFETCH(QStringList, steps);
        // The fetched QString named thread hides the function of that name, hence the leading
        // "::".
        QCOMPARE(ids(ChatSteps::current(::thread(thread))), steps);
    }

    // The message column is an index into the words, counted from 0: in "u a:c1 u a a:c2" index 4
    // is "a:c2", which lies after the last "u" at index 2, so its calls are hidden while the turn
    // runs.
    void hidesCalls_data()
    {
        QTest::addColumn<QString>("thread");
        QTest::addColumn<int>("message");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<bool>("hides");
        QTest::newRow("no turn runs") << QStringLiteral("u a:c1") << 1 << false << false;
        QTest::newRow("after the last user message")
            << QStringLiteral("u a:c1") << 1 << true << true;
        QTest::newRow("an earlier turn keeps its calls")
            << QStringLiteral("u a:c1 u a:c2") << 1 << true << false;
        QTest::newRow("the running turn's later message")
            << QStringLiteral("u a:c1 u a a:c2") << 4 << true << true;
        QTest::newRow("the user message itself") << QStringLiteral("u a:c1") << 0 << true << false;
        QTest::newRow("no user message") << QStringLiteral("a:c1 a:c2") << 1 << true << false;
    }

    void hidesCalls()
    {
        QFETCH(QString, thread);
        QFETCH(int, message);
        QFETCH(bool, streaming);
        QFETCH(bool, hides);
        // The thread is built once and kept, because the id asked about has to come from the same
        // messages that are passed in.
        const QList<AgentMessage> messages = ::thread(thread);
        QCOMPARE(ChatSteps::hidesCalls(messages, messages.at(message).id, streaming), hides);
    }

    // A message the thread does not hold is never one of the turn's.
    void hidesCallsOfAStranger()
    {
        QVERIFY(!ChatSteps::hidesCalls(::thread("u a:c1"), QUuid::createUuid(), true));
    }

    // Sending needs no running turn and either an attachment or text with something other than
    // white space. The last two rows show that a running turn blocks both kinds.
    void canSend_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<int>("attachments");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<bool>("canSend");
        QTest::newRow("text") << QStringLiteral("Make it taller") << 0 << false << true;
        QTest::newRow("nothing") << QString() << 0 << false << false;
        QTest::newRow("white space and line breaks only")
            << QStringLiteral(" \n\t \r\n") << 0 << false << false;
        QTest::newRow("an attachment without text") << QString() << 1 << false << true;
        QTest::newRow("white space with an attachment")
            << QStringLiteral("  ") << 2 << false << true;
        QTest::newRow("text while a turn runs") << QStringLiteral("More") << 0 << true << false;
        QTest::newRow("an attachment while a turn runs") << QString() << 1 << true << false;
    }

    void canSend()
    {
        QFETCH(QString, draft);
        QFETCH(int, attachments);
        QFETCH(bool, streaming);
        QFETCH(bool, canSend);
        QList<AgentAttachment> pending;
        // The loop makes as many attachments as the row asks for, each with its own id.
        for (int i = 0; i < attachments; ++i)
            pending.append({.id = QUuid::createUuid(), .name = QStringLiteral("plan.pdf")});
        QCOMPARE(ChatSteps::canSend(draft, pending, streaming), canSend);
    }
};

TOLVAN_TEST_MAIN(ChatStepsTest)
#include "tst_chatsteps.moc"
