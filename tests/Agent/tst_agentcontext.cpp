/*
 * Checks the arithmetic that keeps a chat inside a model's window: token estimates, windows and
 * budgets, the clipping of old answers, the point where a chat is folded, and the transcript sent
 * for its summary. Most tests are tables whose expected values are worked out by hand, apart from
 * the code under test. The builders at the top make the messages, and one test sends the summary
 * request through the real client to a fake server. The last tests cover the short number labels
 * and which failures allow another try.
 */
#include "LoopFixture.h"
#include "RecordsPrint.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/AgentContext.h"
#include "WexaCore/Providers/ProviderError.h"
#include "WexaCore/Support/PerceivedText.h"

#include <stdexcept>

using namespace LoopFixture;

// Lets an exception pointer be the type of a test data column, as canRetry_data() needs.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// The id comes from the name, as in "c-build", so two calls of one tool share an id. A nullopt
// result stands for a call not answered yet.
AgentToolCall answeredCall(
    const QString &name, const QString &arguments, std::optional<QString> result)
{
    return {QStringLiteral("c-") + name, name, arguments, std::nullopt, std::move(result), false};
}

AgentMessage assistant(QString text, QList<AgentToolCall> calls = {})
{
    AgentMessage message = AgentMessage::assistant(std::move(text));
    message.calls = std::move(calls);
    return message;
}

// Each use makes a new id. Tests that compare against the line() of a second attachment therefore
// rely on that line not depending on the id.
AgentAttachment attachment()
{
    return {QUuid::createUuid(), QStringLiteral("lid.png"),
        QStringLiteral("/home/u/Documents/Tolvan/Box/docs/agent/uploads/lid.png"),
        AgentAttachment::Kind::image, QStringLiteral("image/png"), 250000};
}

// A chat of `count` messages, users and assistants in turn, whose first holds a call with the
// given answer.
QList<AgentMessage> chat(qsizetype count, const QString &firstAnswer)
{
    // The list starts with the message that holds the call, so a count of 0 gives one message,
    // just as 1 does.
    QList<AgentMessage> messages {assistant(QStringLiteral("Reading."),
        {answeredCall(
            QStringLiteral("read_file"), QStringLiteral("{\"path\":\"log\"}"), firstAnswer)})};
    while (messages.size() < count) {
        // The size before the append is the new message's index: odd ones are the user's and even
        // ones the assistant's, following the assistant at 0.
        messages.append(messages.size() % 2 ? AgentMessage::user(QStringLiteral("Go on."))
                                            : AgentMessage::assistant(QStringLiteral("Done.")));
    }
    return messages;
}

// Spells out the form of a clipped text by hand. The marker comes on top of head and tail, so a
// clipped text can be longer than the two together, and even than the text it replaces.
QString marked(const QString &head, qsizetype dropped, const QString &tail)
{
    return head + QString::fromUtf8("\n… ") + QString::number(dropped)
        + QStringLiteral(" characters dropped …\n") + tail;
}

// The text of a reply, or the sentence of the error that ended it.
QCoro::Task<QString> textOf(std::unique_ptr<ReplyStream> stream)
{
    QString text;
    try {
        for (;;) {
            QCoro::Task<std::optional<ChatEvent>> reading = stream->next();
            const std::optional<ChatEvent> event = co_await std::move(reading);
            // An empty optional is the end of the stream.
            if (!event)
                break;
            // Events that carry no text give a null pointer and are passed over.
            if (const QString *piece = event->textPiece())
                text += *piece;
        }
    } catch (const TolvanError &error) {
        // The error's sentence replaces the text read so far, so a failing comparison shows why
        // the stream broke. Exceptions of other types pass on to the caller.
        text = error.message();
    }
    co_return text;
}

} // namespace

// QTest pairs each slot with the "_data" slot of the same name and runs it once per row; a slot
// without one runs once. Column names in QFETCH must match those added in the data slot.
class AgentContextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textTokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("tokens");
        // The estimate is a floor of four characters to a token, but never below 1: 7 / 4 gives 1,
        // 11 / 4 gives 2, and empty text still costs 1.
        QTest::newRow("empty") << QString() << qint64(1);
        QTest::newRow("seven characters") << QString(7, u'a') << qint64(1);
        QTest::newRow("eight characters") << QString(8, u'a') << qint64(2);
        QTest::newRow("eleven characters") << QString(11, u'a') << qint64(2);
        QTest::newRow("twelve characters") << QString(12, u'a') << qint64(3);
        // Sixteen code units but eight perceived characters. Counting units would give 4 tokens.
        QTest::newRow("eight letters with combining marks")
            << QString::fromUtf8("e\u0301").repeated(8) << qint64(2);
        // Each of these is four UTF-16 units, so counting units would give 8 tokens and not 2.
        QTest::newRow("eight emoji with skin tones")
            << QString::fromUtf8("👍🏽").repeated(8) << qint64(2);
    }

    void textTokens()
    {
        QFETCH(QString, text);
        QFETCH(qint64, tokens);
        QCOMPARE(AgentContext::tokens(text), tokens);
    }

    void messageTokens_data()
    {
        QTest::addColumn<AgentMessage>("message");
        QTest::addColumn<qint64>("tokens");
        const QString eight(8, u'a');
        QTest::newRow("text alone") << AgentMessage::user(eight) << qint64(2);
        // Eight letters give 2, twelve braces 3 and the missing result 1. The tool's name adds
        // nothing.
        QTest::newRow("a call without a result counts 1 for it")
            << assistant(eight, {answeredCall("build", QString(12, u'{'), std::nullopt)})
            << qint64(2 + 3 + 1);
        // The empty text and the two-character arguments cost the least of 1 each, and forty
        // characters of result cost 10.
        QTest::newRow("a call with its result")
            << assistant(QString(), {answeredCall("build", "{}", QString(40, u'r'))})
            << qint64(1 + 1 + 10);
        AgentMessage attached = AgentMessage::user(eight);
        attached.attachments = {attachment(), attachment()};
        // Every attachment is estimated on its own line and the results are added, not the lines
        // joined first.
        QTest::newRow("attachments count their lines")
            << attached << 2 + 2 * AgentContext::tokens(attachment().line());
        // The 400 characters would cost 100 tokens as text. The 1 expected is the cost of the
        // empty text, so failure() must keep them out of it.
        AgentMessage remarked = AgentMessage::failure(QString(400, u'n'));
        QTest::newRow("note and error flag do not count") << remarked << qint64(1);
        AgentToolCall signedCall = answeredCall("build", "{}", QStringLiteral("ok"));
        // As in the row above, 400 counted characters would add 100 and make the miss plain.
        signedCall.signature = QString(400, u's');
        signedCall.failed = true;
        QTest::newRow("signature and failure flag do not count")
            << assistant(QString(), {signedCall}) << qint64(1 + 1 + 1);
    }

    void messageTokens()
    {
        QFETCH(AgentMessage, message);
        QFETCH(qint64, tokens);
        QCOMPARE(AgentContext::tokens(message), tokens);
        // A list costs the plain sum of its messages, with nothing added for the list itself.
        QCOMPARE(AgentContext::tokens(QList {message, message}), 2 * tokens);
    }

    void windows_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("model");
        QTest::addColumn<qint64>("window");
        QTest::addColumn<qint64>("budget");
        // In these rows the budget is 60 percent of the window: 4000 gives 2400 and 128000 gives
        // 76800. The rest is left free.
        QTest::newRow("apple") << "apple"
                               << "" << qint64(4000) << qint64(2400);
        QTest::newRow("ollama") << "ollama"
                                << "llama3.2" << qint64(32000) << qint64(19200);
        QTest::newRow("anthropic") << "anthropic"
                                   << "claude-sonnet-4-5" << qint64(200000) << qint64(120000);
        // A claude name widens the window for openrouter, in any letter case, but not for openai,
        // as the openrouter rows below show.
        QTest::newRow("openai, a claude name ignored")
            << "openai"
            << "claude-like" << qint64(128000) << qint64(76800);
        QTest::newRow("gemini") << "gemini"
                                << "gemini-2.5-pro" << qint64(1000000) << qint64(600000);
        QTest::newRow("grok") << "grok"
                              << "grok-4" << qint64(256000) << qint64(153600);
        QTest::newRow("openrouter, CLAUDE in capitals")
            << "openrouter"
            << "anthropic/CLAUDE-opus" << qint64(200000) << qint64(120000);
        QTest::newRow("openrouter, another model")
            << "openrouter"
            << "openai/gpt-5" << qint64(128000) << qint64(76800);
        QTest::newRow("deepseek") << "deepseek"
                                  << "deepseek-chat" << qint64(128000) << qint64(76800);
    }

    void windows()
    {
        QFETCH(QString, provider);
        QFETCH(QString, model);
        QFETCH(qint64, window);
        QFETCH(qint64, budget);
        // The optional is read without a check, so each row must use an id that fromId() knows.
        const Provider chosen = *Provider::fromId(provider);
        QCOMPARE(AgentContext::window(chosen, model), window);
        QCOMPARE(AgentContext::budget(chosen, model), budget);
        QVERIFY(AgentContext::budget(chosen, model) >= AgentContext::leastBudget);
    }

    // A request exactly at the budget is sent as it is; one token more must be folded. The
    // system text is sized from the estimate of everything else.
    void foldingStartsPastTheBudget_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("model");
        QTest::newRow("ollama") << "ollama"
                                << "llama3.2";
        QTest::newRow("openai") << "openai"
                                << "gpt-5";
        QTest::newRow("openrouter with claude") << "openrouter"
                                                << "anthropic/claude-sonnet";
    }

    void foldingStartsPastTheBudget()
    {
        QFETCH(QString, provider);
        QFETCH(QString, model);
        const Provider chosen = *Provider::fromId(provider);
        // Six messages, so the old long answer is measured clipped.
        const QList<AgentMessage> messages = chat(6, QString(9000, u'x'));
        // The messages are estimated as they would be sent, after clipping, and the tools' own
        // tokens are added.
        const qint64 rest = AgentContext::toolTokens()
            + AgentContext::tokens(AgentContext::trimmedForSending(messages));
        // Guards the setup: 9000 characters are 2250 tokens unclipped, but about 382 once cut to
        // 1500 and a marker. Without that gap the test could not tell which of the two forms
        // used() measures.
        QVERIFY(AgentContext::tokens(messages)
            > AgentContext::tokens(AgentContext::trimmedForSending(messages)));
        // What is left for the system text. It must be positive, or the string below could not
        // fill the request up to the budget.
        const qint64 room = AgentContext::budget(chosen, model) - rest;
        QVERIFY(room > 1);
        // A whole multiple of the characters per token, so the floor in the estimate loses nothing
        // and the sum lands exactly on the budget.
        const QString system(room * AgentContext::charsPerToken, u's');
        QCOMPARE(AgentContext::used(system, messages), AgentContext::budget(chosen, model));
        QVERIFY(!AgentContext::needsCompression(system, messages, chosen, model));
        // A full token's worth of characters is needed; fewer would be lost in the rounding.
        const QString over = system + QString(AgentContext::charsPerToken, u's');
        QVERIFY(AgentContext::needsCompression(over, messages, chosen, model));
    }

    void trimmedForSending_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("sent");
        const QString hundredThousand = QStringLiteral("0123456789").repeated(10000);
        QTest::newRow("four messages are sent unchanged")
            << 4 << hundredThousand << hundredThousand;
        // The fifth message pushes the first out of the newest four. Of its 100000 characters 1000
        // stay at the head and 500 at the tail, so 98500 are dropped.
        QTest::newRow("a fifth clips the oldest answer")
            << 5 << hundredThousand
            << marked(hundredThousand.left(1000), 98500, hundredThousand.right(500));
        const QString cap(AgentContext::oldAnswerCap, u'c');
        QTest::newRow("an answer at the cap is unchanged") << 9 << cap << cap;
        // Dropping one character costs a marker of 26, so 1501 characters become 1526. The cap is
        // a strict limit, not a promise of a shorter text.
        const QString past = cap + QStringLiteral("d");
        QTest::newRow("one character past the cap")
            << 9 << past << marked(past.left(1000), 1, past.right(500));
        // There are 3002 code units for 1501 perceived characters. The head of 1000 characters is
        // thus 2000 units and the tail of 500 is 1000, which leaves one character to drop.
        const QString marks = QString::fromUtf8("a\u0308").repeated(1501);
        QTest::newRow("characters with marks count once")
            << 5 << marks << marked(marks.left(2000), 1, marks.right(1000));
    }

    void trimmedForSending()
    {
        QFETCH(int, count);
        QFETCH(QString, answer);
        QFETCH(QString, sent);
        QList<AgentMessage> messages = chat(count, answer);
        // The newest four are never clipped, however long.
        messages.last().calls = {answeredCall("read_file", "{}", answer)};
        // An unanswered call must stay unanswered and not turn into an empty result. Index 1 lies
        // outside the newest four only in the rows with nine messages.
        messages[1].calls = {answeredCall("build", "{}", std::nullopt)};
        const QList<AgentMessage> before = messages;
        const QList<AgentMessage> trimmed = AgentContext::trimmedForSending(messages);
        // Clipping works on a copy: the list passed in keeps its full answers.
        QCOMPARE(messages, before);
        QCOMPARE(trimmed.size(), messages.size());
        QCOMPARE(trimmed.first().calls.first().result, std::optional(sent));
        QCOMPARE(trimmed.last(), messages.last());
        QCOMPARE(trimmed.at(1).calls.first().result, std::nullopt);
        // Only results are cut; the text and the arguments of an old message go out whole.
        QCOMPARE(trimmed.first().text, messages.first().text);
        QCOMPARE(trimmed.first().calls.first().arguments, messages.first().calls.first().arguments);
    }

    void clip_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("head");
        QTest::addColumn<int>("tail");
        // The head is two thirds of the limit and the tail one third, each rounded down: 4000
        // gives 2666 and 1333, so one character less than the limit is kept.
        QTest::newRow("4000") << 4000 << 2666 << 1333;
        QTest::newRow("1500") << 1500 << 1000 << 500;
        QTest::newRow("500") << 500 << 333 << 166;
    }

    void clip()
    {
        QFETCH(int, limit);
        QFETCH(int, head);
        QFETCH(int, tail);
        const QString atLimit = QStringLiteral("ab").repeated(limit / 2) + QString(limit % 2, u'z');
        // A text exactly at the limit comes back without a marker.
        QCOMPARE(AgentContext::clip(atLimit, limit), atLimit);
        QString longer;
        // The letters run through the alphabet so that a cut in the wrong place shows up, which a
        // single repeated letter would hide.
        for (int i = 0; i < 3 * limit; ++i)
            longer += QChar(u'a' + i % 26);
        // For a limit of 4000 the text has 12000 characters, and 12000 - 2666 - 1333 = 8001 are
        // dropped.
        QCOMPARE(AgentContext::clip(longer, limit),
            marked(longer.left(head), 3 * limit - head - tail, longer.right(tail)));
    }

    void foldPoint_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("point");
        // The column holds -1 for no fold point. Five messages would leave only one to fold beside
        // the newest four, and that is not done.
        for (int count = 0; count <= 5; ++count)
            QTest::addRow("%d messages", count) << count << -1;
        // The point is the number of messages to fold, which leaves the newest four: 6 - 4 = 2 and
        // 20 - 4 = 16.
        QTest::newRow("6 messages") << 6 << 2;
        QTest::newRow("7 messages") << 7 << 3;
        QTest::newRow("20 messages") << 20 << 16;
    }

    void foldPoint()
    {
        QFETCH(int, count);
        QFETCH(int, point);
        const std::optional<qsizetype> found = AgentContext::foldPoint(chat(count, QString()));
        QCOMPARE(found ? int(*found) : -1, point);
    }

    void summaryTurns_data()
    {
        QTest::addColumn<QList<AgentMessage>>("messages");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("transcript");

        AgentMessage asked = AgentMessage::user(QStringLiteral("Make a box."));
        asked.attachments = {attachment()};
        // Tool answers are clipped at 500 in the transcript, so 600 - 333 - 166 = 101 characters
        // are dropped.
        const QString longAnswer = QStringLiteral("0123456789").repeated(60);
        // Message texts are clipped at 4000, so this one is just past the limit and loses 2
        // characters.
        const QString longText = QString(4001, u't');
        // Five messages give seven entries: the attachment and each call get their own, while the
        // failure and the assistant message without text give none for their empty text.
        const QList<AgentMessage> every {asked,
            assistant(QStringLiteral("Building."),
                {answeredCall(
                     "set_parameter", "{\"name\":\"width\",\"value\":40}", QStringLiteral("Set.")),
                    answeredCall("build", "{}", std::nullopt)}),
            AgentMessage::failure(QStringLiteral("The provider answered 500.")),
            assistant(
                QString(), {answeredCall("read_file", "{\"path\":\"docs/notes.md\"}", longAnswer)}),
            AgentMessage::assistant(longText)};
        const QStringList entries {QStringLiteral("User: Make a box."),
            QStringLiteral("Attached: ") + attachment().line(),
            QStringLiteral("Assistant: Building."), QStringLiteral("Tool Set width to 40: Set."),
            QStringLiteral("Tool Build: (no answer)"),
            QStringLiteral("Tool Read notes.md: ")
                + marked(longAnswer.left(333), 101, longAnswer.right(166)),
            QStringLiteral("Assistant: ") + marked(longText.left(2666), 2, longText.right(1333))};
        const auto length = [](const QString &text) { return PerceivedText::length(text); };
        qint64 all = 0;
        // Each entry is charged its perceived length and two for the separator, so the sum holds
        // one separator more than the joined text.
        for (const QString &entry : entries)
            all += length(entry) + 2;
        QTest::newRow("every kind of entry, in order")
            << every << all << entries.join(QStringLiteral("\n\n"));
        // Seven entries need six separators, so this limit is exactly the length of the joined
        // transcript.
        QTest::newRow("exactly room for all but the separator after the oldest")
            << every << all - 2 << entries.join(QStringLiteral("\n\n"));
        // One character less and the oldest entry goes as a whole; entries are not cut further to
        // fit.
        QTest::newRow("one short of the oldest")
            << every << all - 3 << entries.mid(1).join(QStringLiteral("\n\n"));
        // Counted from the newest backwards, with the one separator between the two.
        const qint64 newestTwo = length(entries.at(5)) + 2 + length(entries.at(6));
        QTest::newRow("the newest two")
            << every << newestTwo << entries.mid(5).join(QStringLiteral("\n\n"));
        QTest::newRow("the newest alone too long")
            << every << length(entries.last()) - 1 << QString();
        // The walk ends at the first entry that does not fit, though an older one would.
        const QList<AgentMessage> gap {AgentMessage::user(QStringLiteral("a")),
            AgentMessage::assistant(QString(300, u'b')), AgentMessage::user(QStringLiteral("c"))};
        // "User: c" takes 7 characters. The middle entry takes 311 and ends the walk, though
        // "User: a" would bring the total to just 16.
        QTest::newRow("an older short entry past a long one is dropped")
            << gap << qint64(40) << QStringLiteral("User: c");
        QTest::newRow("no messages") << QList<AgentMessage>() << qint64(100) << QString();
    }

    void summaryTurns()
    {
        QFETCH(QList<AgentMessage>, messages);
        QFETCH(qint64, limit);
        QFETCH(QString, transcript);
        const QList<ChatTurn> turns = AgentContext::summaryTurns(messages, limit);
        // The three turns are there even when the transcript is empty, and their order matters:
        // instruction, transcript, then the request to write.
        QCOMPARE(turns,
            QList<ChatTurn>(
                {ChatTurn::system(AgentContext::summaryInstruction), ChatTurn::user(transcript),
                    ChatTurn::user(QStringLiteral("Write the summary now."))}));
    }

    // The summary request is one the real APIs take, with no tools, in every wire shape.
    void summaryRequestIsAccepted_data()
    {
        QTest::addColumn<QString>("id");
        for (const Provider provider : {Provider::openai, Provider::anthropic, Provider::gemini})
            QTest::newRow(qPrintable(provider.id())) << provider.id();
    }

    void summaryRequestIsAccepted()
    {
        QFETCH(QString, id);
        const Provider provider = *Provider::fromId(id);
        Turn turn(provider);
        // The reply comes in two pieces, so the comparison below also shows that the streamed text
        // is joined.
        turn.answer(
            {{QStringLiteral("The user wants a box "), QStringLiteral("40 mm wide.")}, {}, {}});
        const QList<AgentMessage> messages = chat(8, QStringLiteral("log text"));
        // Eight messages are enough for a fold point, so the optional can be read directly. It is
        // 4, and the part before it includes the message with the call.
        const qsizetype point = *AgentContext::foldPoint(messages);
        const ProviderClient client(
            provider, QString::fromUtf8(key), turn.server.base(basePath(provider)));
        // The limit is in characters and the budget in tokens. At four characters a token, twice
        // the budget is about half of it: 76800 tokens allow 153600 characters, or about 38400
        // tokens.
        const QString summary = QCoro::waitFor(textOf(client.stream(provider.defaultModel(),
            AgentContext::summaryTurns(messages.mid(0, point),
                2 * AgentContext::budget(provider, provider.defaultModel())),
            {})));
        QCOMPARE(summary, QStringLiteral("The user wants a box 40 mm wide."));
        const QJsonObject body = turn.server.requests.last().json();
        QVERIFY(!body.contains(QLatin1String("tools")));
        const QString sent = QString::fromUtf8(turn.server.requests.last().body);
        // Both phrases are free of characters that JSON escapes, so they can be sought in the raw
        // body whatever the shape.
        QVERIFY(sent.contains(QStringLiteral("Summarise this conversation for yourself")));
        QVERIFY(sent.contains(QStringLiteral("Tool Read log: log text")));

        const AgentMessage folded = AgentContext::summary(summary);
        // The summary takes the place of the folded messages as something the user said, so it
        // goes out like any other turn.
        QCOMPARE(folded.role, AgentMessage::Role::user);
        QCOMPARE(folded.text,
            QStringLiteral("Summary of the earlier conversation, folded to stay inside the "
                           "model's window:\n\nThe user wants a box 40 mm wide."));
        QVERIFY(folded.calls.isEmpty() && folded.attachments.isEmpty() && !folded.note
            && !folded.isError);
        QVERIFY(!folded.id.isNull());
        // The same text gives a new id each time, so two summaries in a chat stay distinct.
        QVERIFY(AgentContext::summary(summary).id != folded.id);
    }

    void shortCounts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // Counts below 1000 are written in full, and so are negative ones of any size.
        QTest::newRow("negative") << qint64(-5000) << "-5000";
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1.0k";
        QTest::newRow("1500") << qint64(1500) << "1.5k";
        // Below 10000 one decimal is shown and rounded: 9.999 becomes 10.0. From 10000 on the
        // thousands are whole and cut off, so 12999 gives 12k.
        QTest::newRow("9999 rounds up") << qint64(9999) << "10.0k";
        QTest::newRow("10000") << qint64(10000) << "10k";
        QTest::newRow("12999 truncates") << qint64(12999) << "12k";
        QTest::newRow("999999") << qint64(999999) << "999k";
        QTest::newRow("1000000") << qint64(1000000) << "1.0M";
        // 1.25 lies halfway between 1.2 and 1.3, and this row fixes the lower one.
        QTest::newRow("1250000") << qint64(1250000) << "1.2M";
    }

    void shortCounts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(AgentContext::shortCount(count), text);
    }

    void gaugeLabel()
    {
        // Both numbers go through the short form on their own, so their units may differ.
        QCOMPARE(AgentContext::label(1500, 128000), QStringLiteral("1.5k / 128k"));
        QCOMPARE(AgentContext::label(12, 4000), QStringLiteral("12 / 4.0k"));
    }

    void canRetry_data()
    {
        // A pointer keeps the exception's real class, so one column can hold provider errors and
        // others alike.
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<bool>("retry");
        // The status 413 is enough by itself, with no wording to go by.
        QTest::newRow("413 with no message")
            << std::make_exception_ptr(ProviderError::http(413, QString())) << true;
        QTest::newRow("400 Bad request")
            << std::make_exception_ptr(ProviderError::http(400, QStringLiteral("Bad request")))
            << false;
        // Wording about the context does not help when the status is a server error.
        QTest::newRow("500 that speaks of the context") << std::make_exception_ptr(
            ProviderError::http(500, QStringLiteral("context length exceeded")))
                                                        << false;
        // A stop is judged by its wording here, without regard to the capital letter.
        QTest::newRow("a stop at the maximum context") << std::make_exception_ptr(
            ProviderError::stopped(QStringLiteral("Maximum context reached")))
                                                       << true;
        // The same wording as in the 500 row, but the type alone rules it out.
        QTest::newRow("not a provider error")
            << std::make_exception_ptr(std::runtime_error("context length exceeded")) << false;
    }

    void canRetry()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(bool, retry);
        try {
            // Throwing again is the way to reach the object behind the pointer. The reference to
            // the base class keeps its real type, so canRetry() can still tell a provider error
            // from another.
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            QCOMPARE(AgentContext::canRetry(error), retry);
        }
    }
};

TOLVAN_TEST_MAIN(AgentContextTest)
#include "tst_agentcontext.moc"
