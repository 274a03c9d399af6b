/*
 * Pins down how the agent's conversation records are read from JSON, written back, turned into
 * chat turns and described to the user. Most tests are table-driven: a data slot lists inputs with
 * expected results, and the slot of the same name runs once per row. Reading is checked together
 * with its error text, which must be empty exactly when a value came back, and readable records
 * are then written and read again to show that nothing is lost. Small builders at the top make
 * calls and attachments, so that the rows show only what matters to them.
 */
#include "RecordsPrint.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/ToolResult.h"
#include "WexaCore/Support/Json.h"

#include <QJsonArray>

namespace {

// Text that does not parse becomes an empty object. A typo in a row's JSON therefore shows up as
// missing keys, not as a parse error, which matters when adding rows that expect a refusal.
QJsonObject object(const char *json)
{
    return Json::parseObject(QByteArray(json)).value_or(QJsonObject {});
}

// Makes a call that has its result. Arguments are always the text "{}" and there is no signature;
// tests that need one set it afterwards.
AgentToolCall answered(const char *id, const char *name, const char *result, bool failed = false)
{
    return {QString::fromUtf8(id), QString::fromUtf8(name), QStringLiteral("{}"), std::nullopt,
        QString::fromUtf8(result), failed};
}

// The result is absent, not empty: that absence is what marks a call as still open when turns are
// built.
AgentToolCall unanswered(const char *id, const char *name)
{
    return {QString::fromUtf8(id), QString::fromUtf8(name), QStringLiteral("{}"), std::nullopt,
        std::nullopt, false};
}

// Each call draws a new id, so two attachments built from the same arguments are not equal. Tests
// that need the same one twice must keep it in a variable.
AgentAttachment attachment(const char *path, AgentAttachment::Kind kind, qint64 bytes)
{
    return {QUuid::createUuid(), QStringLiteral("a"), QString::fromUtf8(path), kind,
        QStringLiteral("application/octet-stream"), bytes};
}

// The same id as in the JSON rows below, which write it in capitals or in small letters but
// without braces. Comparing with it shows that letter case does not matter on reading.
const QUuid someId = QUuid(QStringLiteral("{6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8}"));

} // namespace

// Qt Test runs the private slots as tests and pairs each with its "_data" slot by name, so the two
// must be renamed together. QFETCH likewise finds a column by its variable's name and needs the
// same type.
class AgentRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only id and name are required. Other keys may be missing and then take a default, but a key
    // that is present with the wrong type makes the whole call unreadable.
    void toolCallReads_data()
    {
        // A bare string literal streamed into a row is stored as a QString, so rows for this
        // column wrap theirs in QByteArray; otherwise the types would not match.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<AgentToolCall>("expected");
        const AgentToolCall full {QStringLiteral("c1"), QStringLiteral("build"),
            QStringLiteral("{\"preview\":true}"), QStringLiteral("sig=="),
            QStringLiteral("Built in 2 s."), true};
        QTest::newRow("every key") << QJsonDocument(
            QJsonObject {{"id", "c1"}, {"name", "build"}, {"arguments", "{\"preview\":true}"},
                {"signature", "sig=="}, {"result", "Built in 2 s."},
                {"failed", true}}).toJson()
                                   << true << full;
        // Missing arguments become the text "{}", and a missing failed flag means false.
        QTest::newRow("only id and name")
            << QByteArray(R"({"id":"c2","name":"status"})") << true
            << AgentToolCall {QStringLiteral("c2"), QStringLiteral("status"), QStringLiteral("{}"),
                   std::nullopt, std::nullopt, false};
        // Arguments that are present but empty stay empty; the "{}" default is only for a missing
        // key.
        QTest::newRow("unknown keys ignored")
            << QByteArray(R"({"id":"c3","name":"build","arguments":"","colour":"red","n":1})")
            << true
            << AgentToolCall {QStringLiteral("c3"), QStringLiteral("build"), QString(),
                   std::nullopt, std::nullopt, false};
        // The trailing comma makes these arguments invalid JSON. They must survive anyway, because
        // a call carries its arguments as text and reading it does not parse or reformat them.
        QTest::newRow("arguments kept byte for byte") << QJsonDocument(
            QJsonObject {{"id", "c4"}, {"name", "paint"},
                {"arguments", "{ \"a\" : 1 , }"}}).toJson()
                                                      << true
                                                      << AgentToolCall {QStringLiteral("c4"),
                                                             QStringLiteral("paint"),
                                                             QStringLiteral("{ \"a\" : 1 , }"),
                                                             std::nullopt, std::nullopt, false};
        QTest::newRow("no id") << QByteArray(R"({"name":"build"})") << false << AgentToolCall {};
        QTest::newRow("no name") << QByteArray(R"({"id":"c"})") << false << AgentToolCall {};
        QTest::newRow("id a number")
            << QByteArray(R"({"id":7,"name":"build"})") << false << AgentToolCall {};
        QTest::newRow("arguments an object")
            << QByteArray(R"({"id":"c","name":"build","arguments":{}})") << false
            << AgentToolCall {};
        QTest::newRow("failed a text") << QByteArray(R"({"id":"c","name":"build","failed":"yes"})")
                                       << false << AgentToolCall {};
        // Null is not the same as a missing key: without a result the call is readable, with a
        // null one it is refused.
        QTest::newRow("result null") << QByteArray(R"({"id":"c","name":"build","result":null})")
                                     << false << AgentToolCall {};
        QTest::newRow("signature a number")
            << QByteArray(R"({"id":"c","name":"build","signature":3})") << false
            << AgentToolCall {};
    }

    void toolCallReads()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(AgentToolCall, expected);
        QString error;
        const std::optional<AgentToolCall> call = AgentToolCall::fromJson(object(json), &error);
        QCOMPARE(call.has_value(), readable);
        // The error text is filled exactly when reading fails, so a caller may rely on either
        // sign.
        QCOMPARE(error.isEmpty(), readable);
        // Refused rows stop here; their expected call is only a filler for the column.
        if (!call)
            return;
        QCOMPARE(*call, expected);
        // Both sides are optionals, so this also fails if the written form cannot be read back at
        // all.
        QCOMPARE(AgentToolCall::fromJson(call->toJson()), call);
    }

    // An absent signature or result must be left out of the object, not written as null: the
    // reader refuses a null result, so a stored call would become unreadable.
    void toolCallWritesOnlyWhatIsThere()
    {
        const AgentToolCall bare = unanswered("c", "build");
        QCOMPARE(
            bare.toJson(), object(R"({"id":"c","name":"build","arguments":"{}","failed":false})"));
        AgentToolCall full = answered("c", "build", "ok", true);
        full.signature = QStringLiteral("s");
        QCOMPARE(full.toJson(),
            object(R"({"id":"c","name":"build","arguments":"{}","failed":true,)"
                   R"("signature":"s","result":"ok"})"));
        // The part sent to the model keeps id, name, arguments and signature, and drops the result
        // and the failed flag.
        QCOMPARE(full.call(),
            (ToolCall {QStringLiteral("c"), QStringLiteral("build"), QStringLiteral("{}"),
                QStringLiteral("s")}));
    }

    // Only the role is required, and it must be exactly "user" or "assistant" in small letters.
    // Wrong types are refused as for calls, and a fault in a nested call or attachment refuses the
    // whole message.
    void messageReads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("calls");
        QTest::addColumn<int>("attachments");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("isError");
        QTest::newRow("only role") << QByteArray(R"({"role":"assistant"})") << true << QString()
                                   << 0 << 0 << QString() << false;
        // Covers several things in one row: an id in capitals, a nested call with only its
        // required keys, an empty attachment list and an unknown key holding an object.
        QTest::newRow("everything")
            << QByteArray(R"({"id":"6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8","role":"assistant",)"
                          R"("text":"Done.","calls":[{"id":"c","name":"build"}],"note":"n",)"
                          R"("isError":true,"attachments":[],"extra":{"x":1}})")
            << true << "Done." << 1 << 0 << "n" << true;
        QTest::newRow("lower-case id")
            << QByteArray(R"({"id":"6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8","role":"user"})") << true
            << QString() << 0 << 0 << QString() << false;
        QTest::newRow("with an attachment") << QByteArray(
            R"({"role":"user","text":"Look","attachments":[{"id":)"
            R"("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8","name":"a.png","path":"/p/a.png",)"
            R"("kind":"image","mimeType":"image/png","bytes":12}]})")
                                            << true << "Look" << 0 << 1 << QString() << false;
        QTest::newRow("no role") << QByteArray(R"({"text":"x"})") << false << QString() << 0 << 0
                                 << QString() << false;
        QTest::newRow("system role") << QByteArray(R"({"role":"system"})") << false << QString()
                                     << 0 << 0 << QString() << false;
        QTest::newRow("role in capitals") << QByteArray(R"({"role":"User"})") << false << QString()
                                          << 0 << 0 << QString() << false;
        QTest::newRow("id not a UUID") << QByteArray(R"({"role":"user","id":"m1"})") << false
                                       << QString() << 0 << 0 << QString() << false;
        // QUuid itself accepts braces, so this refusal comes from the reader's own, stricter rule:
        // the bare form only.
        QTest::newRow("id in braces")
            << QByteArray(R"({"role":"user","id":"{6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8}"})")
            << false << QString() << 0 << 0 << QString() << false;
        QTest::newRow("text a number") << QByteArray(R"({"role":"user","text":5})") << false
                                       << QString() << 0 << 0 << QString() << false;
        QTest::newRow("note null") << QByteArray(R"({"role":"user","note":null})") << false
                                   << QString() << 0 << 0 << QString() << false;
        QTest::newRow("isError a number") << QByteArray(R"({"role":"user","isError":1})") << false
                                          << QString() << 0 << 0 << QString() << false;
        QTest::newRow("calls an object") << QByteArray(R"({"role":"assistant","calls":{}})")
                                         << false << QString() << 0 << 0 << QString() << false;
        // The call is not skipped: one call without a name makes the message unreadable, so no
        // reply loses part of its calls silently.
        QTest::newRow("a call without a name")
            << QByteArray(R"({"role":"assistant","calls":[{"id":"c"}]})") << false << QString() << 0
            << 0 << QString() << false;
        QTest::newRow("a call that is a text")
            << QByteArray(R"({"role":"assistant","calls":["build"]})") << false << QString() << 0
            << 0 << QString() << false;
        // An attachment has no optional keys, so the missing MIME type alone is enough to refuse
        // the message around it.
        QTest::newRow("an attachment without a MIME type") << QByteArray(
            R"({"role":"user","attachments":[{"id":)"
            R"("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8","name":"a.png","path":"/p/a.png",)"
            R"("kind":"image","bytes":12}]})") << false << QString()
                                                           << 0 << 0 << QString() << false;
    }

    void messageReads()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(QString, text);
        QFETCH(int, calls);
        QFETCH(int, attachments);
        QFETCH(QString, note);
        QFETCH(bool, isError);
        QString error;
        const std::optional<AgentMessage> message = AgentMessage::fromJson(object(json), &error);
        QCOMPARE(message.has_value(), readable);
        QCOMPARE(error.isEmpty(), readable);
        if (!message)
            return;
        // Holds for rows without an id too, since the reader then makes one.
        QVERIFY(!message->id.isNull());
        QCOMPARE(message->text, text);
        QCOMPARE(message->calls.size(), calls);
        QCOMPARE(message->attachments.size(), attachments);
        // An empty note column stands for no note. A row therefore cannot expect a note that is
        // present but empty; that would need a column of its own.
        QCOMPARE(message->note.value_or(QString()), note);
        QCOMPARE(message->note.has_value(), !note.isEmpty());
        QCOMPARE(message->isError, isError);
        // Only a given id can be predicted. Rows that carry one must use the value of someId, in
        // either letter case.
        if (object(json).contains(QStringLiteral("id")))
            QCOMPARE(message->id, someId);
    }

    // The id is made anew at each reading, so the same JSON without an id gives two messages that
    // are not equal. Code that needs a stable identity has to store the message after reading it.
    void aMessageWithoutIdGetsAFreshOne()
    {
        const QJsonObject bare = object(R"({"role":"user"})");
        const std::optional<AgentMessage> first = AgentMessage::fromJson(bare);
        const std::optional<AgentMessage> second = AgentMessage::fromJson(bare);
        QVERIFY(first && second);
        QVERIFY(first->id != second->id);
    }

    // Covers optional parts present and absent, text outside the basic character plane, and line
    // breaks and tabs that JSON must escape.
    void messageRoundTrip_data()
    {
        QTest::addColumn<AgentMessage>("message");
        QTest::newRow("user") << AgentMessage::user(QStringLiteral("Make it wider"));
        AgentMessage withFiles = AgentMessage::user(QString());
        withFiles.attachments
            = {attachment("/p/docs/agent/uploads/a.png", AgentAttachment::Kind::image, 2'500'000),
                attachment("/p/docs/agent/uploads/notes", AgentAttachment::Kind::file, 10)};
        QTest::newRow("user with attachments") << withFiles;
        AgentMessage reply = AgentMessage::assistant(QStringLiteral("Built it."));
        // The second call has a signature but no result, so the two optional fields must be kept
        // independently of each other.
        reply.calls = {answered("c1", "build", "ok"), unanswered("c2", "status")};
        reply.calls[1].signature = QStringLiteral("opaque");
        reply.note = QStringLiteral("Folded earlier messages.");
        QTest::newRow("assistant with calls and a note") << reply;
        QTest::newRow("failure") << AgentMessage::failure(
            QStringLiteral("The provider answered 500."));
        QTest::newRow("unicode text")
            << AgentMessage::user(QStringLiteral("Größe 👍🏽 — ok\n\ttab"));
    }

    // Checks the exact set of keys first, then that the message comes back equal, id included.
    void messageRoundTrip()
    {
        QFETCH(AgentMessage, message);
        const QJsonObject json = message.toJson();
        // These keys are written even when they hold nothing, such as an empty list of calls. Only
        // the note may be left out, and only when there is none.
        const QStringList always {QStringLiteral("attachments"), QStringLiteral("calls"),
            QStringLiteral("id"), QStringLiteral("isError"), QStringLiteral("role"),
            QStringLiteral("text")};
        QStringList keys = always;
        if (message.note)
            keys.append(QStringLiteral("note"));
        // QJsonObject returns its keys in sorted order, so the expected list has to be sorted once
        // "note" is appended; it belongs between "isError" and "role".
        keys.sort();
        QCOMPARE(json.keys(), keys);
        QCOMPARE(json.value(QStringLiteral("id")).toString(), Json::uuidText(message.id));
        // 32 hexadecimal digits and 4 hyphens make 36 characters; the braces QUuid adds by default
        // would make 38, and the reader refuses them.
        QCOMPARE(json.value(QStringLiteral("id")).toString().size(), 36);
        // Through the bytes of a file, as a session stores it.
        const std::optional<AgentMessage> back
            = AgentMessage::fromJson(Json::parseObject(Json::pretty(json)).value());
        QVERIFY(back);
        QCOMPARE(*back, message);
    }

    // A failure is an assistant message whose words go into the note while its text stays empty,
    // so the error is shown but yields no turns for the model.
    void factories()
    {
        const AgentMessage failure = AgentMessage::failure(QStringLiteral("x"));
        QCOMPARE(failure.role, AgentMessage::Role::assistant);
        QCOMPARE(failure.text, QString());
        QCOMPARE(failure.note, QStringLiteral("x"));
        QVERIFY(failure.isError);
        QVERIFY(failure.calls.isEmpty() && failure.attachments.isEmpty());
        QVERIFY(failure.turns().isEmpty());
        const AgentMessage user = AgentMessage::user(QStringLiteral("Hi"));
        const AgentMessage again = AgentMessage::user(QStringLiteral("Hi"));
        QCOMPARE(user.role, AgentMessage::Role::user);
        QVERIFY(!user.isError && !user.note);
        QVERIFY(user.id != again.id);
        // Equality includes the id, so two messages with the same words are still different
        // messages.
        QVERIFY(user != again);
        QCOMPARE(AgentMessage::assistant(QStringLiteral("a")).role, AgentMessage::Role::assistant);
        QCOMPARE(ToolResult::refused(QStringLiteral("no")),
            (ToolResult {QStringLiteral("no"), false, std::nullopt}));
    }

    // What a message contributes to the conversation sent to the model. User text and attachment
    // lines are merged into one turn; a reply becomes an assistant turn followed by one tool turn
    // for each answered call. Notes are never part of it.
    void turns_data()
    {
        QTest::addColumn<AgentMessage>("message");
        QTest::addColumn<QList<ChatTurn>>("turns");
        // Kept in variables because each attachment has its own id and the messages and expected
        // lines must refer to the same ones.
        const AgentAttachment first
            = attachment("/p/docs/agent/uploads/a.png", AgentAttachment::Kind::image, 2'500'000);
        const AgentAttachment second
            = attachment("/p/docs/agent/uploads/b.txt", AgentAttachment::Kind::file, 999);

        // With neither text nor attachments there is no turn at all, not an empty one.
        QTest::newRow("empty user message") << AgentMessage::user(QString()) << QList<ChatTurn> {};
        AgentMessage lone = AgentMessage::user(QString());
        lone.attachments = {first};
        QTest::newRow("only an attachment")
            << lone << QList<ChatTurn> {ChatTurn::user(first.line())};
        // Blank lines separate the parts: "Hi", then the first attachment's line, then the
        // second's. With an attachment alone, as in the row above, there is no leading blank line.
        AgentMessage two = AgentMessage::user(QStringLiteral("Hi"));
        two.attachments = {first, second};
        QTest::newRow("text and two attachments")
            << two
            << QList<ChatTurn> {ChatTurn::user(QStringLiteral("Hi\n\n") + first.line()
                   + QStringLiteral("\n\n") + second.line())};
        // The error flag silences assistant messages only. A user message is sent despite it, and
        // without its note.
        AgentMessage errorUser = AgentMessage::user(QStringLiteral("Hi"));
        errorUser.isError = true;
        errorUser.note = QStringLiteral("not sent");
        QTest::newRow("user text whatever its flags")
            << errorUser << QList<ChatTurn> {ChatTurn::user(QStringLiteral("Hi"))};

        // Of two calls only c1 has a result, so the assistant turn lists c1 alone and one tool
        // turn follows. The open call c2 is left out, which keeps each call in the turns paired
        // with an answer.
        AgentMessage half = AgentMessage::assistant(QStringLiteral("Let me build."));
        half.calls = {answered("c1", "build", "Built."), unanswered("c2", "status")};
        QTest::newRow("one call of two answered")
            << half
            << QList<ChatTurn> {
                   ChatTurn {ChatTurn::Role::assistant, QStringLiteral("Let me build."),
                       {half.calls[0].call()}, {}, {}, {}},
                   ChatTurn::answer(QStringLiteral("Built."), half.calls[0].call())};
        // Once the open calls are dropped there is neither text nor a call left, so no assistant
        // turn is made.
        AgentMessage none = AgentMessage::assistant(QString());
        none.calls = {unanswered("c1", "build"), unanswered("c2", "status")};
        QTest::newRow("no text, nothing answered") << none << QList<ChatTurn> {};
        QTest::newRow("empty reply") << AgentMessage::assistant(QString()) << QList<ChatTurn> {};
        QTest::newRow("plain reply") << AgentMessage::assistant(QStringLiteral("Done."))
                                     << QList<ChatTurn> {ChatTurn {ChatTurn::Role::assistant,
                                            QStringLiteral("Done."), {}, {}, {}, {}}};
        // The text is empty, yet the assistant turn is kept because it carries the call that the
        // tool turn answers. The tool turn repeats the call's id and name and ends with the failed
        // flag set; the signature travels with the call in the assistant turn.
        AgentMessage refused = AgentMessage::assistant(QString());
        refused.calls = {answered("c9", "run_command", "The user did not allow this.", true)};
        refused.calls[0].signature = QStringLiteral("sig");
        refused.note = QStringLiteral("a note never sent");
        QTest::newRow("failed call as a tool turn flagged failed")
            << refused
            << QList<ChatTurn> {ChatTurn {ChatTurn::Role::assistant, QString(),
                                    {refused.calls[0].call()}, {}, {}, {}},
                   ChatTurn {ChatTurn::Role::tool, QStringLiteral("The user did not allow this."),
                       {}, QStringLiteral("c9"), QStringLiteral("run_command"), {}, true}};
        // A failure yields nothing even when it holds partial text and an answered call, so the
        // error flag is decisive, not the lack of content.
        AgentMessage failed = AgentMessage::failure(QStringLiteral("x"));
        failed.text = QStringLiteral("partial reply");
        failed.calls = {answered("c1", "build", "Built.")};
        QTest::newRow("failure message with content") << failed << QList<ChatTurn> {};
    }

    void turns()
    {
        QFETCH(AgentMessage, message);
        QFETCH(QList<ChatTurn>, turns);
        QCOMPARE(message.turns(), turns);
    }

    // Arguments come from the model as text and may be anything. Whatever is not a complete JSON
    // object, be it empty, cut short, an array or a number, is read as an empty object, so that
    // code using them needs no separate error path.
    void parsed_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("object") << R"({"name":"w","value":[1,2]})"
                                << QByteArray(R"({"name":"w","value":[1,2]})");
        QTest::newRow("empty text") << QString() << QByteArray("{}");
        QTest::newRow("cut short") << R"({"name":"w")" << QByteArray("{}");
        QTest::newRow("array") << "[1,2]" << QByteArray("{}");
        QTest::newRow("number") << "3" << QByteArray("{}");
        QTest::newRow("unicode") << R"({"name":"Größe"})" << QByteArray(R"({"name":"Größe"})");
    }

    void parsed()
    {
        QFETCH(QString, arguments);
        QFETCH(QByteArray, expected);
        const AgentToolCall call {
            QStringLiteral("c"), QStringLiteral("x"), arguments, std::nullopt, std::nullopt, false};
        QCOMPARE(call.parsed(), object(expected.constData()));
    }

    // The label shown for a call. Tools with wording of their own usually add a subject taken from
    // the arguments, trying name, then path, then project, and fall back to a general phrase when
    // none is usable. Other tools get their name turned into words.
    void summary_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("label");
        // Takes plain literals so that a row stays short; it reads all of them as UTF-8.
        const auto row
            = [](const char *name, const char *tool, const char *arguments, const char *label) {
                  QTest::newRow(name) << QString::fromUtf8(tool) << QString::fromUtf8(arguments)
                                      << QString::fromUtf8(label);
              };
        row("set whole number", "set_parameter", R"({"name":"width","value":40})",
            "Set width to 40");
        row("set array", "set_parameter", R"({"name":"size","value":[10,20.5]})",
            "Set size to [10, 20.5]");
        // Booleans are shown as "on" and "off", also inside arrays, as the mixed array row shows.
        row("set true", "set_parameter", R"({"name":"lid","value":true})", "Set lid to on");
        row("set false", "set_parameter", R"({"name":"lid","value":false})", "Set lid to off");
        row("set fraction", "set_parameter", R"({"name":"t","value":0.1})", "Set t to 0.1");
        row("set negative", "set_parameter", R"({"name":"t","value":-3})", "Set t to -3");
        // JSON has one number type, so 12.0 is shown as 12. The next row makes sure that a large
        // whole number is written out in digits, not as 1e+17.
        row("set whole number written with a fraction", "set_parameter",
            R"({"name":"t","value":12.0})", "Set t to 12");
        row("set large whole number", "set_parameter", R"({"name":"t","value":1e17})",
            "Set t to 100000000000000000");
        row("set text", "set_parameter", R"({"name":"label","value":"Hello"})",
            "Set label to Hello");
        // With a name but no value the sentence is still built, so the label ends in a space; a
        // null value gives the same.
        row("set without value", "set_parameter", R"({"name":"w"})", "Set w to ");
        row("set null", "set_parameter", R"({"name":"w","value":null})", "Set w to ");
        // A parameter name is shown whole, slash included, whereas other tools show only the last
        // part of their subject, such as "b.scad" for "a/b.scad".
        row("set keeps the whole subject", "set_parameter", R"({"name":"a/b","value":1})",
            "Set a/b to 1");
        row("set array of mixed", "set_parameter", R"({"name":"v","value":[true,"x",[1]]})",
            "Set v to [on, x, [1]]");
        row("set empty array", "set_parameter", R"({"name":"v","value":[]})", "Set v to []");
        // Without a usable name there is no sentence about a value, even if a value is given;
        // missing, empty and unreadable arguments all end in the same phrase.
        row("set without arguments", "set_parameter", "", "Change a parameter");
        row("set with empty name", "set_parameter", R"({"name":"","value":3})",
            "Change a parameter");
        row("set arguments not JSON", "set_parameter", "{name", "Change a parameter");
        row("list models", "list_models", "{}", "Look through the library");
        row("inspect", "inspect_model", R"({"path":"/lib/P/src/main.scad"})", "Inspect main.scad");
        row("inspect without arguments", "inspect_model", "", "Inspect the model");
        // An empty name counts as missing, so the path is used next. A name that is neither text
        // nor a number, such as an array, is passed over in the same way.
        row("empty name falls through to the path", "inspect_model",
            R"({"name":"","path":"x/y.scad"})", "Inspect y.scad");
        row("name before path", "inspect_model", R"({"name":"gear","path":"x/y.scad"})",
            "Inspect gear");
        // The slash at the end is ignored, so "/lib/Gears/" gives "Gears" and not an empty
        // subject.
        row("project last", "inspect_model", R"({"project":"/lib/Gears/"})", "Inspect Gears");
        row("number as subject", "read_file", R"({"name":12})", "Read 12");
        row("array as subject is none", "read_file", R"({"name":["a"],"path":"b.txt"})",
            "Read b.txt");
        // Nothing remains of "/" once slashes are removed, so the general phrase is used.
        row("only slashes", "read_file", R"({"path":"/"})", "Read a file");
        row("builds", "list_builds", "{}", "Look at the builds");
        row("builds of", "list_builds", R"({"path":"/p/src/main.scad"})",
            "Look at the builds of main.scad");
        row("note", "set_note", "{}", "Write a note on a build");
        row("note of", "set_note", R"({"path":"a/b.scad"})", "Write a note on a build of b.scad");
        // The path is given but not shown: this label is fixed, as it is for running a command.
        row("list files", "list_files", R"({"path":"src"})", "List the project files");
        row("read", "read_file", R"({"path":"docs/notes.md"})", "Read notes.md");
        row("read without arguments", "read_file", "{}", "Read a file");
        row("write", "write_file", R"({"path":"src/part.scad","apply":true})", "Write part.scad");
        row("write folder with trailing slash", "write_file", R"({"path":"docs/src/"})",
            "Write src");
        row("write without arguments", "write_file", "{}", "Write a file");
        row("run", "run_command", R"({"command":"ls"})", "Run a command");
        row("open", "load_model", R"({"path":"/lib/P/src/main.scad"})", "Open main.scad");
        row("open without arguments", "load_model", "{}", "Open a model");
        row("close", "unload_model", "{}", "Close the model");
        row("build", "build", R"({"preview":true})", "Build");
        row("status", "status", "{}", "Check the build");
        row("hide", "hide_model", R"({"path":"a/g.scad"})", "Hide g.scad from the sidebar");
        row("hide without arguments", "hide_model", "{}", "Hide from the sidebar");
        row("show", "show_model", R"({"name":"gear"})", "Put gear back in the sidebar");
        // The label must tell a real change from a dry run. Only true or the number 1 for apply
        // gives "Rewrite"; false, 2, the text "true" or no apply at all gives "Look at".
        row("replace applied", "replace_model", R"({"path":"a/b.scad","apply":true})",
            "Rewrite b.scad");
        row("replace applied by 1", "replace_model", R"({"path":"a/b.scad","apply":1})",
            "Rewrite b.scad");
        row("replace not applied", "replace_model", R"({"path":"a/b.scad","apply":false})",
            "Look at b.scad");
        row("replace applied by text is not", "replace_model",
            R"({"path":"a/b.scad","apply":"true"})", "Look at b.scad");
        row("replace by 2 is not", "replace_model", R"({"path":"a/b.scad","apply":2})",
            "Look at b.scad");
        row("replace dry run", "replace_model", R"({"path":"a/b.scad"})", "Look at b.scad");
        row("delete", "delete_model", R"({"path":"p/q.scad"})", "Move q.scad to the Trash");
        row("export 3mf", "export_model", R"({"format":"3mf"})", "Export as 3mf");
        // A missing or empty format is shown as stl.
        row("export without arguments", "export_model", "{}", "Export as stl");
        row("export with empty format", "export_model", R"({"format":""})", "Export as stl");
        // The label does not name the chosen slicer.
        row("slicer", "send_to_slicer", R"({"slicer":"PrusaSlicer"})", "Send to the slicer");
        row("create", "create_project", R"({"name":"Box"})", "Create Box");
        row("create without arguments", "create_project", "{}", "Create a project");
        row("copy", "duplicate_project", R"({"name":"Box copy"})", "Copy the project as Box copy");
        row("copy without arguments", "duplicate_project", "{}", "Copy the project");
        // From here on the names have no wording of their own: underscores become spaces and each
        // word gets a capital. Arguments are ignored, so reading an image does not show its path.
        row("batch", "batch_build", "{}", "Batch Build");
        row("paint report", "paint_report", "{}", "Paint Report");
        row("paint", "paint", R"({"colour":"red"})", "Paint");
        row("erase", "erase_paint", "{}", "Erase Paint");
        row("read image", "read_image", R"({"path":"pics/a.png"})", "Read Image");
        row("screenshot", "screenshot", "{}", "Screenshot");
        row("web search", "web_search", R"({"query":"m3 thread"})", "Web Search");
        // The rest of each word is put in small letters too, so "MAKE_thing" becomes "Make Thing".
        row("unknown name in capitals", "MAKE_thing", "{}", "Make Thing");
        // Each underscore becomes a space of its own, so a double one leaves two spaces.
        row("unknown name with double underscore", "a__b", "{}", "A  B");
    }

    void summary()
    {
        QFETCH(QString, tool);
        QFETCH(QString, arguments);
        QFETCH(QString, label);
        const AgentToolCall call {
            QStringLiteral("c"), tool, arguments, std::nullopt, std::nullopt, false};
        QCOMPARE(call.summary(), label);
    }

    // Units are decimal: 1000 bytes to a KB, a million to an MB. KB are cut to whole numbers with
    // a minimum of 1; MB are rounded to one decimal.
    void attachmentSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("size");
        QTest::addColumn<double>("megabytes");
        // The casts are needed: a plain 1 would be stored as an int and not match the qint64
        // column.
        QTest::newRow("one byte") << qint64(1) << "1 KB" << 0.000001;
        QTest::newRow("999 bytes") << qint64(999) << "1 KB" << 0.000999;
        // 1999 / 1000 is cut to 1, while 999 / 1000 would give 0 and is raised to 1.
        QTest::newRow("1999 bytes truncated") << qint64(1999) << "1 KB" << 0.001999;
        QTest::newRow("2000 bytes") << qint64(2000) << "2 KB" << 0.002;
        // One byte below a million still counts in KB, and cutting gives 999 where rounding would
        // give 1000 KB.
        QTest::newRow("999999 bytes") << qint64(999'999) << "999 KB" << 0.999999;
        QTest::newRow("a million") << qint64(1'000'000) << "1.0 MB" << 1.0;
        QTest::newRow("2.5 million") << qint64(2'500'000) << "2.5 MB" << 2.5;
        // 2.96 MB is rounded to 3.0, unlike the KB rows, which are cut.
        QTest::newRow("rounded up") << qint64(2'960'000) << "3.0 MB" << 2.96;
        QTest::newRow("thirty million") << qint64(30'000'000) << "30.0 MB" << 30.0;
    }

    void attachmentSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, size);
        QFETCH(double, megabytes);
        const AgentAttachment file = attachment("/p/x", AgentAttachment::Kind::file, bytes);
        QCOMPARE(file.size(), size);
        // QCOMPARE allows for tiny rounding differences between doubles, so the decimal literals
        // in the rows need not match to the last bit.
        QCOMPARE(file.megabytes(), megabytes);
    }

    // This line is what the model sees of an attachment, so it gives the full path and not the
    // name, and the tool to reopen it with: read_image for an image, read_file for any other file.
    // The kind decides, not the ending, as the file without one shows.
    void attachmentLine()
    {
        QCOMPARE(attachment("/p/docs/agent/uploads/a.png", AgentAttachment::Kind::image, 2'500'000)
                     .line(),
            QStringLiteral("- /p/docs/agent/uploads/a.png \u2014 image, 2.5 MB. Use read_image if "
                           "you need it again."));
        QCOMPARE(attachment("/p/docs/agent/uploads/Makefile", AgentAttachment::Kind::file, 250'000)
                     .line(),
            QStringLiteral("- /p/docs/agent/uploads/Makefile \u2014 file, 250 KB. Use read_file if "
                           "you need it again."));
    }

    // Unlike a call, an attachment needs all six keys. The byte count must be a whole number and
    // not negative, and the kind must be a known one; other keys are ignored.
    void attachmentJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        // The shared pieces leave out the commas between them and the outer braces, so each row
        // has to add its own.
        const QByteArray id = R"("id":"6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8")";
        const QByteArray rest = R"("name":"a.png","path":"/p/a.png","kind":"image")";
        QTest::newRow("all six") << "{" + id + "," + rest + R"(,"mimeType":"image/png","bytes":12})"
                                 << true;
        QTest::newRow("other keys ignored")
            << "{" + id + "," + rest + R"(,"mimeType":"image/png","bytes":12,"x":[]})" << true;
        QTest::newRow("no MIME type") << "{" + id + "," + rest + R"(,"bytes":12})" << false;
        QTest::newRow("no bytes") << "{" + id + "," + rest + R"(,"mimeType":"image/png"})" << false;
        QTest::newRow("no id") << "{" + rest + R"(,"mimeType":"image/png","bytes":12})" << false;
        QTest::newRow("fractional bytes")
            << "{" + id + "," + rest + R"(,"mimeType":"image/png","bytes":1.5})" << false;
        QTest::newRow("negative bytes")
            << "{" + id + "," + rest + R"(,"mimeType":"image/png","bytes":-1})" << false;
        QTest::newRow("unknown kind") << "{" + id
                + R"(,"name":"a","path":"/p/a","kind":"video","mimeType":"video/mp4","bytes":1})"
                                      << false;
    }

    void attachmentJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QString error;
        const std::optional<AgentAttachment> read = AgentAttachment::fromJson(object(json), &error);
        QCOMPARE(read.has_value(), readable);
        QCOMPARE(error.isEmpty(), readable);
        if (!read)
            return;
        // These values are fixed, not taken from the table, so a new readable row must use the
        // same id, the image kind and 12 bytes.
        QCOMPARE(read->id, someId);
        QCOMPARE(read->kind, AgentAttachment::Kind::image);
        QCOMPARE(read->bytes, 12);
        const QJsonObject written = read->toJson();
        // QUuid writes small letters by itself, so the capitals in stored ids are a form of their
        // own that the writer must keep.
        QCOMPARE(written.value(QStringLiteral("id")).toString(),
            QStringLiteral("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8"));
        QCOMPARE(AgentAttachment::fromJson(written), read);
        // Equal attachments must hash alike, or a QSet or QHash would treat the copy read back as
        // a different key.
        QCOMPARE(qHash(*AgentAttachment::fromJson(written)), qHash(*read));
    }

    // An update is equal to another only if both its case and its contents match. Text, note and
    // error can all carry the same string, so comparing the string alone would confuse them.
    void updatesCompareCaseAndPayload_data()
    {
        QTest::addColumn<AgentUpdate>("a");
        QTest::addColumn<AgentUpdate>("b");
        QTest::addColumn<bool>("equal");
        const AgentToolCall call = unanswered("c", "build");
        QTest::newRow("same text") << AgentUpdate::text(QStringLiteral("a"))
                                   << AgentUpdate::text(QStringLiteral("a")) << true;
        QTest::newRow("other text") << AgentUpdate::text(QStringLiteral("a"))
                                    << AgentUpdate::text(QStringLiteral("b")) << false;
        QTest::newRow("note is no error") << AgentUpdate::note(QStringLiteral("a"))
                                          << AgentUpdate::error(QStringLiteral("a")) << false;
        QTest::newRow("text is no note") << AgentUpdate::text(QStringLiteral("a"))
                                         << AgentUpdate::note(QStringLiteral("a")) << false;
        QTest::newRow("same call") << AgentUpdate::call(call) << AgentUpdate::call(call) << true;
        // Only the ok flag differs here and only the call id in the next row, so each field is
        // shown to count by itself.
        QTest::newRow("result ok differs")
            << AgentUpdate::result(QStringLiteral("c"), QStringLiteral("x"), true)
            << AgentUpdate::result(QStringLiteral("c"), QStringLiteral("x"), false) << false;
        QTest::newRow("result id differs")
            << AgentUpdate::result(QStringLiteral("c"), QStringLiteral("x"), true)
            << AgentUpdate::result(QStringLiteral("d"), QStringLiteral("x"), true) << false;
        QTest::newRow("done") << AgentUpdate::done() << AgentUpdate::done() << true;
        // Done carries nothing; it must still differ from a text update that happens to be empty.
        QTest::newRow("done is no empty text")
            << AgentUpdate::done() << AgentUpdate::text(QString()) << false;
    }

    void updatesCompareCaseAndPayload()
    {
        QFETCH(AgentUpdate, a);
        QFETCH(AgentUpdate, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Compared the other way round as well, so that equality does not depend on which side
        // comes first.
        QCOMPARE(b == a, equal);
    }
};

// The moc output is included below because the class with Q_OBJECT is declared in this source
// file, not in a header; it has to come after the class definition.
TOLVAN_TEST_MAIN(AgentRecordsTest)
#include "tst_agentrecords.moc"
