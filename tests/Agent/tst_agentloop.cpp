/*
 * Runs AgentLoop against a fake provider and checks both sides of it: the updates the chat gets
 * and the requests the model gets. A test scripts replies on a Turn, runs the loop into a Run,
 * then compares the updates, the error and the request bodies the server kept. Tests that depend
 * on the wire format repeat for openai, anthropic and gemini, with helpers that read each request
 * shape; the others make do with one provider or none. The last tests set the cancel flag during
 * or before a run and check that it ends quickly and quietly.
 */
#include "LoopFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/ToolCatalogue.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace LoopFixture;

// Lets a whole list of scripted answers be a column of the endings table.
Q_DECLARE_METATYPE(QList<FakeProvider::Answer>)

namespace {

// One provider for each request shape the helpers below can read. The tests that repeat per shape
// take their rows from this list, so a new entry also needs an expected value in
// failedToolsAreFlagged.
const QList<Provider> shapes {Provider::openai, Provider::anthropic, Provider::gemini};

// How soon a stopped run must have ended: a few turns of the event loop on a busy machine, far
// less than the stopped work would take.
constexpr int promptlyMs = 1000;

// Always in OpenAI's format, so its answers only suit turns that run with Provider::openai.
FakeProvider::Answer reply(QStringList pieces, QList<ScriptedReply::Call> calls = {})
{
    return FakeProvider::stream(
        ScriptedReply {std::move(pieces), std::move(calls), {}}.sse(Provider::openai));
}

// A call without arguments that many tests share. They rely on its texts, "call:build {}" and "Ran
// build.", and on its id, call_b.
const ScriptedReply::Call build {
    QStringLiteral("call_b"), QStringLiteral("build"), QStringLiteral("{}")};

// How many tools a request offers, in the request's own shape; -1 when it offers none.
qsizetype offered(const QJsonObject &body)
{
    if (!body.contains(QLatin1String("tools")))
        return -1;
    const QJsonArray tools = body.value(QLatin1String("tools")).toArray();
    // Gemini wraps its declarations in a single tool object, so the outer array has size 1 however
    // many there are, and the inner list is the one to count. The key is checked too, because
    // another shape may offer exactly one tool.
    if (tools.size() == 1
        && tools.first().toObject().contains(QLatin1String("functionDeclarations")))
        return tools.first()
            .toObject()
            .value(QLatin1String("functionDeclarations"))
            .toArray()
            .size();
    return tools.size();
}

// The texts of the user messages at the end of an OpenAI-shaped request, oldest first.
QStringList trailingUserTexts(const QJsonObject &body)
{
    QStringList texts;
    const QJsonArray messages = body.value(QLatin1String("messages")).toArray();
    // Walks back from the end and stops at the first message that is not the user's; prepend
    // restores the order. For user, assistant, tool, user the result is the last text alone, and a
    // request that ends in a tool message gives an empty list.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const QJsonObject message = messages.at(i).toObject();
        if (message.value(QLatin1String("role")) != QLatin1String("user"))
            break;
        texts.prepend(message.value(QLatin1String("content")).toString());
    }
    return texts;
}

// One string for the whole request lets a test compare positions to check order. QJsonObject
// writes its keys sorted, so such a comparison says something about the order of array entries,
// not of keys within one object.
QString compact(const QJsonObject &body)
{
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The answers to calls that a request carries, in its own shape: OpenAI's tool messages,
// Anthropic's tool_result blocks, Gemini's functionResponse objects.
QJsonArray answersIn(const QJsonObject &body, Provider provider)
{
    // Collects whole tool messages for OpenAI, the matching content blocks for Anthropic, and for
    // Gemini only the object inside functionResponse, without its wrapper.
    QJsonArray answers;
    const QString list = provider.shape() == Provider::Shape::gemini ? QStringLiteral("contents")
                                                                     : QStringLiteral("messages");
    for (const QJsonValue &entry : body.value(list).toArray()) {
        const QJsonObject message = entry.toObject();
        if (message.value(QLatin1String("role")) == QLatin1String("tool"))
            answers.append(message);
        const QString items = provider.shape() == Provider::Shape::gemini
            ? QStringLiteral("parts")
            : QStringLiteral("content");
        // When the content is a plain string, as in an OpenAI tool message, toArray gives an empty
        // array and this loop does nothing, so the message is not counted twice.
        for (const QJsonValue &item : message.value(items).toArray()) {
            const QJsonObject part = item.toObject();
            if (part.value(QLatin1String("type")) == QLatin1String("tool_result"))
                answers.append(part);
            if (part.contains(QLatin1String("functionResponse")))
                answers.append(part.value(QLatin1String("functionResponse")));
        }
    }
    return answers;
}

} // namespace

class AgentLoopTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two calls in one reply, answered in order, then the reply in words: in every wire shape
    // the answers go back in a request the real API accepts.
    void toolRoundsInEachShape_data()
    {
        QTest::addColumn<QString>("id");
        // The provider's id is both the row's name and its value. The other tests that run per
        // shape reuse these rows by calling this function.
        for (const Provider provider : shapes)
            QTest::newRow(qPrintable(provider.id())) << provider.id();
    }

    void toolRoundsInEachShape()
    {
        QFETCH(QString, id);
        const Provider provider = *Provider::fromId(id);
        Turn turn(provider);
        // The first scripted reply has text in two pieces and two calls; the second has text only,
        // which ends the turn.
        turn.answer({{QStringLiteral("Setting "), QStringLiteral("it.")},
            {{QStringLiteral("call_w"), QStringLiteral("set_parameter"),
                 QStringLiteral("{\"name\":\"width\",\"value\":40}")},
                build},
            {}});
        turn.answer({{QStringLiteral("Done: "), QStringLiteral("40 mm wide.")}, {}, {}});
        Run run;
        QCoro::waitFor(runInto(turn.loop(), Turn::history(), CancelFlag::make(), &run));

        QCOMPARE(run.errorText, QString());
        // Pieces of text are passed on one by one as they stream. Both calls are announced before
        // the first result, since they belong to one reply, and the results then come in the order
        // of the calls.
        QCOMPARE(run.updates,
            QStringList({"text:Setting ", "text:it.",
                "call:set_parameter {\"name\":\"width\",\"value\":40}", "call:build {}",
                "result:Ran set_parameter.", "result:Ran build.", "text:Done: ", "text:40 mm wide.",
                "done"}));
        // The updates only show what the chat was told. This list shows that the tools really ran,
        // once each, in order and with the model's arguments unchanged.
        QCOMPARE(turn.tools.ran,
            QStringList({"set_parameter {\"name\":\"width\",\"value\":40}", "build {}"}));
        // Two requests: the question, then the same conversation with the answers of the tools.
        // Both must carry the full set of tools and the system prompt, as the loop has to send
        // them again each round.
        const QList<QJsonObject> bodies = turn.bodies();
        QCOMPARE(bodies.size(), 2);
        for (const QJsonObject &body : bodies) {
            QCOMPARE(offered(body), AgentTools::specs().size());
            QVERIFY(compact(body).contains(QLatin1String("You work the studio.")));
        }
        const QString second = compact(bodies.at(1));
        QVERIFY(second.contains(QLatin1String("Ran set_parameter.")));
        // The reply streamed as "Setting " and "it." must go back joined as "Setting it.", ahead
        // of the answers to its calls.
        QVERIFY(second.indexOf(QLatin1String("Setting it."))
            < second.indexOf(QLatin1String("Ran set_parameter.")));
        QVERIFY(second.indexOf(QLatin1String("Ran set_parameter."))
            < second.indexOf(QLatin1String("Ran build.")));
    }

    // A picture comes back with the first of two calls; it is shown after both answers, so the
    // answers of one reply stay together as every API wants them.
    void picturesFollowTheAnswersOfTheirRound_data() { toolRoundsInEachShape_data(); }

    void picturesFollowTheAnswersOfTheirRound()
    {
        QFETCH(QString, id);
        const Provider provider = *Provider::fromId(id);
        Turn turn(provider);
        // The screenshot comes first on purpose: a picture placed right after its own answer would
        // land between the two answers.
        turn.answer({{},
            {{QStringLiteral("call_s"), QStringLiteral("screenshot"),
                 QStringLiteral("{\"view\":\"top\"}")},
                build},
            {}});
        turn.answer({{QStringLiteral("It looks right.")}, {}, {}});
        Run run;
        QCoro::waitFor(runInto(turn.loop(), Turn::history(), CancelFlag::make(), &run));

        QCOMPARE(run.errorText, QString());
        QCOMPARE(run.updates.last(), QStringLiteral("done"));
        const QString second = compact(turn.bodies().value(1));
        // The picture goes out in two forms, a text that names its path and the base64 data, and
        // the request must hold both.
        const QString shown = AgentLoop::pictureText(ToolBox::picture().path);
        QVERIFY(second.contains(shown));
        QVERIFY(second.contains(ToolBox::picture().base64));
        // Together with the next check this fixes the order: first answer, second answer, then the
        // picture.
        QVERIFY(second.indexOf(QLatin1String("Rendered."))
            < second.indexOf(QLatin1String("Ran build.")));
        QVERIFY(second.indexOf(QLatin1String("Ran build.")) < second.indexOf(shown));
    }

    // The pictures of the new message follow the history, and the model sees them in words and
    // as pictures.
    void attachedPicturesFollowTheHistory_data() { toolRoundsInEachShape_data(); }

    void attachedPicturesFollowTheHistory()
    {
        QFETCH(QString, id);
        const Provider provider = *Provider::fromId(id);
        Turn turn(provider);
        turn.answer({{QStringLiteral("A lid with a hinge.")}, {}, {}});
        // The picture travels as a user turn of its own, handed to runInto separately from the
        // history, with words as well as an image.
        ChatTurn picture = ChatTurn::user(QStringLiteral("The attached lid.png."));
        picture.image = ToolBox::picture();
        Run run;
        QCoro::waitFor(runInto(turn.loop(), Turn::history(), CancelFlag::make(), &run, {picture}));

        QCOMPARE(run.updates, QStringList({"text:A lid with a hinge.", "done"}));
        // The first request is the one to look at, as the picture has to be there before the model
        // says anything.
        const QString sent = compact(turn.bodies().value(0));
        QVERIFY(sent.contains(ToolBox::picture().base64));
        QVERIFY(sent.indexOf(Turn::history().first().text)
            < sent.indexOf(QLatin1String("The attached lid.png.")));
    }

    // A failed tool is told to the model as failed where the shape can say so, and every answer
    // goes back under the id the model gave its call.
    void failedToolsAreFlagged_data() { toolRoundsInEachShape_data(); }

    void failedToolsAreFlagged()
    {
        QFETCH(QString, id);
        const Provider provider = *Provider::fromId(id);
        Turn turn(provider);
        turn.answer({{},
            {{QStringLiteral("call_d"), QStringLiteral("delete_model"),
                 QStringLiteral("{\"path\":\"a.scad\"}")},
                build},
            {}});
        turn.answer({{QStringLiteral("It would not go.")}, {}, {}});
        Run run;
        QCoro::waitFor(runInto(turn.loop(), Turn::history(), CancelFlag::make(), &run));

        QCOMPARE(run.errorText, QString());
        QCOMPARE(run.updates.last(), QStringLiteral("done"));
        // The same two answers in three shapes. OpenAI's message has no field for failure and
        // carries only the text, Anthropic's adds is_error to the failed one alone, and Gemini's
        // uses the key "error" instead of "result".
        const QHash<QString, QByteArray> expected {
            {QStringLiteral("openai"),
                "[{\"role\":\"tool\",\"tool_call_id\":\"call_d\","
                "\"content\":\"Nothing to delete.\"},"
                "{\"role\":\"tool\",\"tool_call_id\":\"call_b\","
                "\"content\":\"Ran build.\"}]"},
            {QStringLiteral("anthropic"),
                "[{\"type\":\"tool_result\",\"tool_use_id\":\"call_d\","
                "\"content\":\"Nothing to delete.\",\"is_error\":true},"
                "{\"type\":\"tool_result\",\"tool_use_id\":\"call_b\",\"content\":\"Ran "
                "build.\"}]"},
            {QStringLiteral("gemini"),
                "[{\"id\":\"call_d\",\"name\":\"delete_model\","
                "\"response\":{\"error\":\"Nothing to delete.\"}},"
                "{\"id\":\"call_b\",\"name\":\"build\",\"response\":{\"result\":\"Ran "
                "build.\"}}]"}};
        // Both sides are compared as parsed JSON, so spacing and the order of keys do not matter,
        // while the order of the answers does. An id without an entry would give an empty array
        // and fail.
        QCOMPARE(answersIn(turn.bodies().value(1), provider),
            QJsonDocument::fromJson(expected.value(id)).array());
    }

    // How a turn ends, and what the last request held.
    void endings_data()
    {
        // "error" is what the run threw, empty if nothing. Trouble the loop handles itself shows
        // up in "updates" instead, as an error: or note: line followed by done.
        QTest::addColumn<QList<FakeProvider::Answer>>("answers");
        QTest::addColumn<int>("maxRounds");
        QTest::addColumn<QStringList>("updates");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("lastUserTurns");
        QTest::addColumn<bool>("lastOffersTools");

        const QString asked = Turn::history().first().text;
        const QString ranBuild = QStringLiteral("result:Ran build.");
        const QString callBuild = QStringLiteral("call:build {}");
        QTest::newRow("a reply in words") << QList {reply({"All ", "good."})} << 25
                                          << QStringList {"text:All ", "text:good.", "done"}
                                          << QString() << 1 << QStringList {asked} << true;
        // An empty first reply is reported as an update and nothing is thrown. Only one request is
        // made, because the nudge is kept for silence that follows tool calls.
        QTest::newRow("nothing at all, and no nudge without tools")
            << QList {reply({})} << 25 << QStringList {"error:" + AgentLoop::emptyError, "done"}
            << QString() << 1 << QStringList {asked} << true;
        // " \n " is still passed on as text but counts as silence. The requests are the call, the
        // silent reply and the nudged one, which makes 3.
        QTest::newRow("white space after tools gets the nudge once")
            << QList {reply({}, {build}), reply({" \n "}), reply({"Built it."})} << 25
            << QStringList {callBuild, ranBuild, "text: \n ", "text:Built it.", "done"} << QString()
            << 3 << QStringList {AgentLoop::nudge} << true;
        // The nudge is given only once: a second silence ends the turn with a note, not with a
        // fourth request.
        QTest::newRow("silent again after the nudge")
            << QList {reply({}, {build}), reply({}), reply({})} << 25
            << QStringList {callBuild, ranBuild, "note:" + AgentLoop::silentNote, "done"}
            << QString() << 3 << QStringList {AgentLoop::nudge} << true;
        // A limit of 0 acts as 1, so one round of calls is allowed. After it comes a closing
        // request that asks for a summary and offers no tools, which keeps the model from going
        // on.
        QTest::newRow("a round limit below one is one")
            << QList {reply({}, {build}), reply({"I built ", "it."})} << 0
            << QStringList {callBuild, ranBuild, "text:I built ", "text:it.",
                   "note:Stopped after 1 round of tool calls. Ask again to carry on.", "done"}
            << QString() << 2 << QStringList {AgentLoop::stepLimit} << false;
        // The silent reply uses up round 2 of 2, so the nudge has no round of its own. It goes out
        // in the closing request, directly followed by the step limit, and both show up as
        // trailing user texts.
        QTest::newRow("the nudge in the last round, then the limit")
            << QList {reply({}, {build}), reply({" "}), reply({"Summary."})} << 2
            << QStringList {callBuild, ranBuild, "text: ", "text:Summary.",
                   "note:Stopped after 2 rounds of tool calls. Ask again to carry on.", "done"}
            << QString() << 3 << QStringList {AgentLoop::nudge, AgentLoop::stepLimit} << false;
        // The second build call gets neither a call: line nor a result, and no third request
        // follows.
        QTest::newRow("calls in the closing summary are ignored")
            << QList {reply({}, {build}), reply({"Enough."}, {build})} << 1
            << QStringList {callBuild, ranBuild, "text:Enough.",
                   "note:Stopped after 1 round of tool calls. Ask again to carry on.", "done"}
            << QString() << 2 << QStringList {AgentLoop::stepLimit} << false;
        // By now the tools have done their work, so a failed summary must not turn the turn into
        // an error. The note carries the failure and done is still sent.
        QTest::newRow("a closing summary that fails is told in the note")
            << QList {reply({}, {build}),
                   FakeProvider::json(500, "{\"error\":{\"message\":\"Overloaded\"}}")}
            << 1
            << QStringList {callBuild, ranBuild,
                   "note:Stopped after 1 round of tool calls. Ask again to carry on. The closing "
                   "summary failed: The provider answered 500. Overloaded",
                   "done"}
            << QString() << 2 << QStringList {AgentLoop::stepLimit} << false;
        // The last request ends with the tool's answer and not with a user message, so the list of
        // trailing user texts is empty.
        QTest::newRow("a failed tool is answered and the turn goes on")
            << QList {reply({}, {{"call_d", "delete_model", "{\"path\":\"a.scad\"}"}}),
                   reply({"It would not go."})}
            << 25
            << QStringList {"call:delete_model {\"path\":\"a.scad\"}",
                   "result:Nothing to delete. (failed)", "text:It would not go.", "done"}
            << QString() << 2 << QStringList() << true;
        // The reply's first two events, then the connection is cut.
        FakeProvider::Answer cut = reply({"Partial"});
        // Finds the blank line that closes the event holding "Partial" and keeps its two
        // characters, hence the + 2. An event without its blank line would be incomplete and the
        // text would not be delivered.
        cut.body = cut.body.left(cut.body.indexOf("\n\n", cut.body.indexOf("Partial")) + 2);
        cut.end = FakeProvider::Answer::End::cutOff;
        // Text already shown stays in the updates, and the failure comes as a thrown error with no
        // done after it.
        QTest::newRow("a stream that fails after text throws, with no done")
            << QList {cut} << 25 << QStringList {"text:Partial"}
            << "The connection to the provider failed: Connection closed." << 1
            << QStringList {asked} << true;
        // A single request is expected: the loop does not try again by itself after a 429.
        QTest::newRow("a refused request throws")
            << QList {FakeProvider::json(429, "{\"error\":{\"message\":\"Slow down.\"}}")} << 25
            << QStringList() << "The provider answered 429. Slow down." << 1 << QStringList {asked}
            << true;
    }

    void endings()
    {
        QFETCH(QList<FakeProvider::Answer>, answers);
        QFETCH(int, maxRounds);
        QFETCH(QStringList, updates);
        QFETCH(QString, error);
        QFETCH(int, requests);
        QFETCH(QStringList, lastUserTurns);
        QFETCH(bool, lastOffersTools);
        Turn turn(Provider::openai, answers);
        Run run;
        QCoro::waitFor(runInto(turn.loop(maxRounds), Turn::history(), CancelFlag::make(), &run));

        QCOMPARE(run.errorText, error);
        QCOMPARE(run.updates, updates);
        const QList<QJsonObject> bodies = turn.bodies();
        // Checked before last() is called below, which needs a list that is not empty. Every row
        // expects at least one request, and a mismatch returns here.
        QCOMPARE(bodies.size(), requests);
        QCOMPARE(trailingUserTexts(bodies.last()), lastUserTurns);
        // offered gives -1 when the key is missing and 0 for an empty list; both count as no
        // tools.
        QCOMPARE(offered(bodies.last()) > 0, lastOffersTools);
    }

    void roundLimitIsClamped_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("kept");
        // The limit is held between 1 and 50, and the rows test both ends and one step beyond
        // each.
        QTest::newRow("negative") << -5 << 1;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("the chat's own") << 25 << 25;
        QTest::newRow("the most") << 50 << 50;
        QTest::newRow("past the most") << 51 << 50;
    }

    void roundLimitIsClamped()
    {
        QFETCH(int, given);
        QFETCH(int, kept);
        // Only the constructor's clamping is tested; the loop is never run, so it needs no prompt,
        // provider or tools.
        QCOMPARE(AgentLoop(QString(), {}, {}, given).maxRounds(), kept);
    }

    // Answers are counted in user-perceived characters and cut in the middle.
    void answersAreClipped_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("whole");
        QTest::newRow("exactly the cap") << "a" << 40000 << true;
        QTest::newRow("one past the cap") << "a" << 40001 << false;
        // Each unit is two UTF-16 code units but one character to the reader. The text has 80000
        // code units and 40000 characters, so it must stay whole; counting with QString::size
        // would clip it.
        QTest::newRow("letters with combining marks at the cap")
            << QString::fromUtf8("e\u0301") << 40000 << true;
        // A thumb with a skin tone is two code points and four UTF-16 units, yet one character.
        // Cutting by code units could split it and leave a broken emoji at the edge.
        QTest::newRow("emoji past the cap") << QString::fromUtf8("👍🏽") << 40003 << false;
    }

    void answersAreClipped()
    {
        QFETCH(QString, unit);
        QFETCH(int, count);
        QFETCH(bool, whole);
        const QString answer = unit.repeated(count);
        const QString clipped = AgentLoop::clipAnswer(answer);
        if (whole) {
            QCOMPARE(clipped, answer);
            return;
        }
        // With a cap of 40000, half is 20000. For 40003 emoji the result is 20000 of them, a line
        // that says 3 were dropped, and 20000 more. The line comes on top of the cap.
        const int half = AgentLoop::answerCap / 2;
        QCOMPARE(clipped,
            unit.repeated(half) + QString::fromUtf8("\n… ")
                + QString::number(count - AgentLoop::answerCap)
                + QStringLiteral(" characters dropped …\n") + unit.repeated(half));
    }

    // The clipped answer is what the model gets and what the chat is told.
    void longAnswersReachTheModelClipped()
    {
        Turn turn(Provider::anthropic);
        // 10 × 4500 = 45000 characters, so 5000 must be dropped from the middle.
        turn.tools.longAnswer = QStringLiteral("0123456789").repeated(4500);
        turn.answer({{}, {{"toolu_1", "read_file", "{\"path\":\"log.txt\"}"}}, {}});
        turn.answer({{QStringLiteral("Read it.")}, {}, {}});
        Run run;
        QCoro::waitFor(runInto(turn.loop(), Turn::history(), CancelFlag::make(), &run));

        const QString clipped = AgentLoop::clipAnswer(turn.tools.longAnswer);
        QVERIFY(clipped.contains(QString::fromUtf8("\n… 5000 characters dropped …\n")));
        // Entry 0 is the announced call and entry 1 its result, which already holds the clipped
        // text.
        QCOMPARE(run.updates.value(1), QStringLiteral("result:") + clipped);
        const QString second = compact(turn.bodies().value(1));
        // The request holds the text as a JSON string with its line breaks escaped, so the raw
        // text would not be found. Writing it as an array of one and removing the brackets with
        // mid(1) and chopped(1) gives the same escaped form.
        QVERIFY(second.contains(
            QString::fromUtf8(QJsonDocument(QJsonArray {clipped}).toJson(QJsonDocument::Compact))
                .mid(1)
                .chopped(1)));
        QVERIFY(!second.contains(turn.tools.longAnswer));
    }

    // A stop in the middle of a streamed reply ends the run at once: no more updates, no done,
    // no error, and the connection to the provider is closed.
    void stopDuringAStreamedReply_data() { toolRoundsInEachShape_data(); }

    void stopDuringAStreamedReply()
    {
        QFETCH(QString, id);
        const Provider provider = *Provider::fromId(id);
        FakeProvider::Answer held = FakeProvider::stream(
            ScriptedReply {{QStringLiteral("Thinking about it")}, {}, {}}.sse(provider), 4096);
        // The connection stays open after the text, so the reply never ends by itself and only the
        // stop can end the run.
        held.end = FakeProvider::Answer::End::holdOpen;
        Turn turn(provider, {held});
        // Set up before the run starts, so that the disconnect cannot be missed.
        QSignalSpy gone(&turn.server, &FakeProvider::clientGone);
        const auto cancel = CancelFlag::make();
        Run run;
        // The task is started but not waited for. The QTRY macros below keep the event loop
        // turning, which lets the run proceed while the test watches it.
        const QCoro::Task<void> running = runInto(turn.loop(), Turn::history(), cancel, &run);
        QTRY_COMPARE(run.updates, QStringList {"text:Thinking about it"});
        // Without this check a run that had ended by itself would pass for one that was stopped.
        QVERIFY(!run.over);

        QElapsedTimer clock;
        clock.start();
        cancel->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(run.over, promptlyMs);
        QVERIFY2(clock.elapsed() < promptlyMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(run.updates, QStringList {"text:Thinking about it"});
        QVERIFY(!run.error);
        // The signal may have arrived already, and wait would then wait in vain for another one;
        // so the count is checked first.
        QVERIFY(gone.count() == 1 || gone.wait(2000));
        QCOMPARE(turn.server.requests.size(), 1);
    }

    // A stop while a tool runs ends the run without waiting for the tool; its late answer
    // reaches nobody, and nothing more is asked of the model.
    void stopDuringAToolCall()
    {
        Turn turn(Provider::openai, {reply({"Building."}, {build}), reply({"Built."})});
        // The tool takes 3000 ms while the run must end within 1000 ms, so a loop that waited for
        // the tool would fail the test.
        turn.tools.buildTime = std::chrono::milliseconds(3 * promptlyMs);
        const auto cancel = CancelFlag::make();
        Run run;
        const QCoro::Task<void> running = runInto(turn.loop(), Turn::history(), cancel, &run);
        // The stop must come while the tool is at work, so the test waits for its flag before it
        // cancels.
        QTRY_VERIFY(turn.tools.building);

        QElapsedTimer clock;
        clock.start();
        cancel->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(run.over, promptlyMs);
        QVERIFY2(clock.elapsed() < promptlyMs, qPrintable(QString::number(clock.elapsed())));
        // The tool is still busy although the run is over, which proves that the run did not wait
        // for it.
        QVERIFY(turn.tools.building);
        const QStringList before {"text:Building.", "call:build {}"};
        QCOMPARE(run.updates, before);
        QVERIFY(!run.error);

        // Allows twice the tool's 3000 ms, then checks that its late result changed nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!turn.tools.building, 6 * promptlyMs);
        // What the tool's end queued has been handled too.
        QCoreApplication::processEvents();
        QCOMPARE(run.updates, before);
        // The second scripted reply, "Built.", must never be asked for.
        QCOMPARE(turn.server.requests.size(), 1);
    }

    // A flag set before the run starts sends nothing at all.
    void aStoppedTurnSendsNothing()
    {
        Turn turn(Provider::openai, {reply({"Hello."})});
        const auto cancel = CancelFlag::make();
        cancel->cancel();
        Run run;
        // Waiting is possible here because the run ends by itself: the flag is already set, so it
        // finishes without a request, an update or an error.
        QCoro::waitFor(runInto(turn.loop(), Turn::history(), cancel, &run));
        QVERIFY(run.updates.isEmpty());
        QVERIFY(!run.error);
        QVERIFY(turn.server.requests.isEmpty());
    }
};

TOLVAN_TEST_MAIN(AgentLoopTest)
#include "tst_agentloop.moc"
