#include "RecordsPrint.h"
#include "TestErrors.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/AgentSession.h"
#include "WexaCore/Agent/AttachmentStore.h"
#include "WexaCore/Support/Json.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

namespace QTest {
template <> inline char *toString(const AgentSession &value)
{
    return RecordsPrint::print(value);
}
} // namespace QTest

namespace {

struct Place
{
    QTemporaryDir root;
    QString project = root.filePath(QStringLiteral("P"));
    QString script = project + QStringLiteral("/src/main.scad");
    QString chat = project + QStringLiteral("/docs/agent/session.json");
    QString uploads = project + QStringLiteral("/docs/agent/uploads");
    QString outside = root.filePath(QStringLiteral("outside"));
};

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

AgentSession sample(const QString &script, const QString &uploads)
{
    AgentMessage ask = AgentMessage::user(QStringLiteral("Make the lid 3 mm thicker"));
    ask.attachments
        = {{QUuid::createUuid(), QStringLiteral("lid.png"), uploads + QStringLiteral("/lid.png"),
            AgentAttachment::Kind::image, QStringLiteral("image/png"), 1234}};
    AgentMessage reply = AgentMessage::assistant(QStringLiteral("Done, and built."));
    reply.calls = {{QStringLiteral("call_1"), QStringLiteral("set_parameter"),
                       QStringLiteral("{\"name\":\"lid\",\"value\":3}"), QStringLiteral("sig"),
                       QStringLiteral("lid is now 3"), false},
        {QStringLiteral("call_2"), QStringLiteral("build"), QStringLiteral("{}"), std::nullopt,
            std::nullopt, false}};
    reply.note = QStringLiteral("Stopped.");
    return {script, at("2025-01-31T12:34:56Z"),
        {ask, reply, AgentMessage::failure(QStringLiteral("The provider answered 500."))}};
}

// A session file with one message holding one attachment at `path`.
QByteArray withAttachment(const QString &script, const QString &path)
{
    AgentMessage message = AgentMessage::user(QStringLiteral("look"));
    message.attachments = {{QUuid::createUuid(), QStringLiteral("a.png"), path,
        AgentAttachment::Kind::image, QStringLiteral("image/png"), 10}};
    return AgentSession {script, at("2025-01-31T12:34:56Z"), {message}}.toJson();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System);
}

} // namespace

class AgentSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileNames_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("file");
        QTest::newRow("main") << "/L/P/src/main.scad"
                              << "/L/P/docs/agent/session.json";
        QTest::newRow("Main is not main") << "/L/P/src/Main.scad"
                                          << "/L/P/docs/agent/session-Main.json";
        QTest::newRow("capital extension is still main") << "/L/P/src/main.SCAD"
                                                         << "/L/P/docs/agent/session.json";
        QTest::newRow("stem with a dot") << "/L/P/src/gear.small.scad"
                                         << "/L/P/docs/agent/session-gear.small.json";
        QTest::newRow("flattened variant") << "/L/P/dist/gear_wexa.scad"
                                           << "/L/P/docs/agent/session-gear_wexa.json";
        QTest::newRow("loose script") << "/L/loose/main.scad" << QString();
        QTest::newRow("dist without the suffix") << "/L/P/dist/gear.scad" << QString();
    }

    void fileNames()
    {
        QFETCH(QString, script);
        QFETCH(QString, file);
        QCOMPARE(AgentSession::filePath(script).value_or(QString()), file);
    }

    void savedIsReadBack()
    {
        const Place place;
        QVERIFY(QDir().mkpath(place.project + QStringLiteral("/src")));
        const AgentSession session = sample(place.script, place.uploads);
        session.save();
        // docs/agent made, one file in it and no temporary left behind.
        QCOMPARE(entries(place.project + QStringLiteral("/docs/agent")),
            QStringList {QStringLiteral("session.json")});
        QCOMPARE(AgentSession::load(place.script), session);
        const QByteArray bytes = TestFiles::read(place.chat);
        const QJsonObject object = Json::parseObject(bytes).value();
        QCOMPARE(bytes, Json::pretty(object));
        QCOMPARE(object.keys(),
            (QStringList {
                QStringLiteral("messages"), QStringLiteral("saved"), QStringLiteral("script")}));
        QCOMPARE(object.value(QStringLiteral("saved")).toString(),
            QStringLiteral("2025-01-31T12:34:56Z"));
        QCOMPARE(object.value(QStringLiteral("script")).toString(), place.script);
        QCOMPARE(object.value(QStringLiteral("messages")).toArray().size(), 3);
        QVERIFY(bytes.contains("\n    \"messages\": [\n"));
    }

    void saveReplacesTheWholeFile()
    {
        const Place place;
        AgentSession session = sample(place.script, place.uploads);
        session.save();
        session.messages = {AgentMessage::user(QStringLiteral("only this"))};
        session.saved = at("2026-02-01T00:00:00Z");
        session.save();
        QCOMPARE(AgentSession::load(place.script), session);
    }

    void datesAreStoredInUtcWholeSeconds_data()
    {
        QTest::addColumn<QDateTime>("saved");
        QTest::addColumn<QString>("text");
        QTest::newRow("utc") << at("2025-01-31T12:34:56Z") << "2025-01-31T12:34:56Z";
        QTest::newRow("offset becomes utc")
            << at("2025-01-31T14:34:56+02:00") << "2025-01-31T12:34:56Z";
        QTest::newRow("milliseconds dropped")
            << at("2025-01-31T12:34:56Z").addMSecs(789) << "2025-01-31T12:34:56Z";
    }

    void datesAreStoredInUtcWholeSeconds()
    {
        QFETCH(QDateTime, saved);
        QFETCH(QString, text);
        const QByteArray bytes = AgentSession {QStringLiteral("/s"), saved, {}}.toJson();
        QCOMPARE(Json::parseObject(bytes)->value(QStringLiteral("saved")).toString(), text);
        QCOMPARE(AgentSession::fromJson(bytes)->saved, at(text.toLatin1().constData()));
    }

    void fileContents_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("messages");
        const QByteArray good = R"({"messages":[{"role":"user","text":"hi"}],)"
                                R"("saved":"2025-01-31T12:34:56Z","script":"/elsewhere/x.scad"})";
        QTest::newRow("another script's file still reads") << good << QString() << 1;
        QTest::newRow("other members ignored")
            << QByteArray(R"({"messages":[],"saved":"2025-01-31T12:34:56Z","script":"s",)"
                          R"("version":2,"extra":{"a":[1]}})")
            << QString() << 0;
        QTest::newRow("offset date")
            << QByteArray(R"({"messages":[],"saved":"2025-01-31T13:34:56+01:00","script":"s"})")
            << QString() << 0;
        QTest::newRow("empty file")
            << QByteArray() << "It is not valid JSON (illegal value at byte 0)." << 0;
        QTest::newRow("cut short") << good.left(good.size() - 20)
                                   << "It is not valid JSON (unterminated object at byte 82)." << 0;
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe", 3)
                                << "It is not valid JSON (illegal value at byte 1)." << 0;
        QTest::newRow("array at the top")
            << QByteArray("[]") << "Its top level is not a JSON object." << 0;
        QTest::newRow("foreign object")
            << QByteArray(R"({"name":"x","version":1})")
            << "It has no \"script\" text, so it is not a chat file." << 0;
        QTest::newRow("no saved") << QByteArray(R"({"messages":[],"script":"s"})")
                                  << "Its \"saved\" is not a date such as 2025-01-31T12:34:56Z."
                                  << 0;
        QTest::newRow("saved with milliseconds")
            << QByteArray(R"({"messages":[],"saved":"2025-01-31T12:34:56.000Z","script":"s"})")
            << "Its \"saved\" is not a date such as 2025-01-31T12:34:56Z." << 0;
        QTest::newRow("saved without a zone")
            << QByteArray(R"({"messages":[],"saved":"2025-01-31T12:34:56","script":"s"})")
            << "Its \"saved\" is not a date such as 2025-01-31T12:34:56Z." << 0;
        QTest::newRow("saved as seconds")
            << QByteArray(R"({"messages":[],"saved":759933296,"script":"s"})")
            << "Its \"saved\" is not a date such as 2025-01-31T12:34:56Z." << 0;
        QTest::newRow("impossible date")
            << QByteArray(R"({"messages":[],"saved":"2025-02-30T12:34:56Z","script":"s"})")
            << "Its \"saved\" is not a date such as 2025-01-31T12:34:56Z." << 0;
        QTest::newRow("offset carrying the date before year 1")
            << QByteArray(R"({"messages":[],"saved":"0001-01-01T00:00:00+01:00","script":"s"})")
            << "Its \"saved\" is not a date such as 2025-01-31T12:34:56Z." << 0;
        QTest::newRow("offset carrying the date past year 9999")
            << QByteArray(R"({"messages":[],"saved":"9999-12-31T23:59:59-01:00","script":"s"})")
            << "Its \"saved\" is not a date such as 2025-01-31T12:34:56Z." << 0;
        QTest::newRow("no messages")
            << QByteArray(R"({"saved":"2025-01-31T12:34:56Z","script":"s"})")
            << "It has no \"messages\" list, so it is not a chat file." << 0;
        QTest::newRow("script a number")
            << QByteArray(R"({"messages":[],"saved":"2025-01-31T12:34:56Z","script":1})")
            << "It has no \"script\" text, so it is not a chat file." << 0;
        QTest::newRow("a message without a role")
            << QByteArray(R"({"messages":[{"role":"user"},{"text":"x"}],)"
                          R"("saved":"2025-01-31T12:34:56Z","script":"s"})")
            << "Its message 2 does not read: a message has no \"role\" of \"user\" or "
               "\"assistant\"."
            << 0;
        QTest::newRow("a message that is a text")
            << QByteArray(R"({"messages":["hi"],"saved":"2025-01-31T12:34:56Z","script":"s"})")
            << "Its message 1 does not read: it is not an object." << 0;
        QTest::newRow("an attachment without a MIME type")
            << QByteArray(R"({"messages":[{"role":"user","attachments":[{"id":)"
                          R"("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8","name":"a","path":"/p/a",)"
                          R"("kind":"file","bytes":1}]}],"saved":"2025-01-31T12:34:56Z",)"
                          R"("script":"s"})")
            << "Its message 1 does not read: an attachment lacks a \"name\", \"path\" or "
               "\"mimeType\" text."
            << 0;
    }

    void fileContents()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QFETCH(int, messages);
        const Place place;
        QVERIFY(TestFiles::write(place.chat, bytes));
        QString why;
        const std::optional<AgentSession> session = AgentSession::load(place.script, &why);
        if (problem.isEmpty()) {
            QVERIFY2(session, qPrintable(why));
            QCOMPARE(session->messages.size(), messages);
            return;
        }
        QVERIFY(!session);
        QCOMPARE(why,
            QStringLiteral("Cannot read the chat in “") + place.chat + QStringLiteral("”. ")
                + problem);
        // Reading changed nothing; the next save keeps the old file aside before it writes.
        QCOMPARE(TestFiles::read(place.chat), bytes);
        const AgentSession next {
            place.script, at("2026-01-01T00:00:00Z"), {AgentMessage::user(QStringLiteral("new"))}};
        QString aside;
        next.save(&aside);
        QCOMPARE(aside, place.chat + QStringLiteral(".unreadable"));
        QCOMPARE(TestFiles::read(aside), bytes);
        QCOMPARE(AgentSession::load(place.script), next);
        // A readable file is simply replaced: nothing more is kept aside.
        next.save(&aside);
        QVERIFY(!QFileInfo::exists(place.chat + QStringLiteral(".unreadable-2")));
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("problem");
        QTest::newRow("a folder") << "folder"
                                  << "It is a folder.";
        QTest::newRow("a pipe") << "fifo"
                                << "It is not a regular file.";
        QTest::newRow("too large") << "large"
                                   << "It is 67108865 bytes, past the limit of 67108864 bytes.";
    }

    void unreadableFiles()
    {
        QFETCH(QString, what);
        QFETCH(QString, problem);
        const Place place;
        QVERIFY(QDir().mkpath(QFileInfo(place.chat).absolutePath()));
        if (what == u"folder")
            QVERIFY(QDir().mkpath(place.chat));
        if (what == u"fifo")
            QVERIFY(TestFiles::makeFifo(place.chat));
        if (what == u"large")
            QVERIFY(TestFiles::makeSparse(place.chat, AgentSession::maxFile + 1));
        QString why;
        QVERIFY(!AgentSession::load(place.script, &why));
        QCOMPARE(why,
            QStringLiteral("Cannot read the chat in “") + place.chat + QStringLiteral("”. ")
                + problem);
        QString aside;
        const AgentSession next {place.script, at("2026-01-01T00:00:00Z"), {}};
        next.save(&aside);
        QCOMPARE(aside, place.chat + QStringLiteral(".unreadable"));
        QCOMPARE(AgentSession::load(place.script), next);
    }

    void missingFileIsNoProblem()
    {
        const Place place;
        QString why = QStringLiteral("untouched");
        QVERIFY(!AgentSession::load(place.script, &why));
        QCOMPARE(why, QStringLiteral("untouched"));
    }

    void saveNeverWritesThroughALink()
    {
        const Place place;
        const QString target = place.outside + QStringLiteral("/victim.json");
        QVERIFY(TestFiles::write(target, "precious"));
        QVERIFY(QDir().mkpath(QFileInfo(place.chat).absolutePath()));
        QVERIFY(QFile::link(target, place.chat));
        const AgentSession session {place.script, at("2026-01-01T00:00:00Z"), {}};
        QVERIFY(TestErrors::failureOf([&] { session.save(); }) != u"(nothing was thrown)");
        QCOMPARE(TestFiles::read(target), QByteArray("precious"));
        QVERIFY(QFileInfo(place.chat).isSymLink());
    }

    void attachmentsOutsideUploadsAreDropped_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a copy in uploads") << "U/a.png" << true;
        QTest::newRow("a copy since deleted") << "U/gone.png" << true;
        QTest::newRow("a file outside the project") << "O/secret.png" << false;
        QTest::newRow("another project's uploads") << "Q/docs/agent/uploads/a.png" << false;
        QTest::newRow("climbing out of uploads") << "U/../../../src/main.scad" << false;
        QTest::newRow("a link in uploads to outside") << "U/link.png" << false;
        QTest::newRow("relative") << "docs/agent/uploads/a.png" << false;
        QTest::newRow("the chat file") << "P/docs/agent/session.json" << false;
    }

    void attachmentsOutsideUploadsAreDropped()
    {
        QFETCH(QString, path);
        QFETCH(bool, kept);
        const Place place;
        QVERIFY(TestFiles::write(place.uploads + QStringLiteral("/a.png"), "a"));
        QVERIFY(TestFiles::write(place.outside + QStringLiteral("/secret.png"), "s"));
        QVERIFY(QFile::link(place.outside + QStringLiteral("/secret.png"),
            place.uploads + QStringLiteral("/link.png")));
        const QString first = path.section(QLatin1Char('/'), 0, 0);
        const QString rest = path.mid(first.size());
        if (first == u"U")
            path = place.uploads + rest;
        if (first == u"O")
            path = place.outside + rest;
        if (first == u"P")
            path = place.project + rest;
        if (first == u"Q")
            path = place.root.filePath(QStringLiteral("Q")) + rest;
        QVERIFY(TestFiles::write(place.chat, withAttachment(place.script, path)));
        const std::optional<AgentSession> session = AgentSession::load(place.script);
        QVERIFY(session);
        QCOMPARE(session->messages.size(), 1);
        QCOMPARE(session->messages.front().text, QStringLiteral("look"));
        QCOMPARE(session->messages.front().attachments.size(), kept ? 1 : 0);
        // What is dropped is never read: no picture turn, no line for the model.
        const AgentMessage message = session->messages.front();
        QCOMPARE(AttachmentStore::imageTurns(message).turns.isEmpty()
                && AttachmentStore::imageTurns(message).failures.isEmpty(),
            !kept);
        QCOMPARE(message.turns().front().text.contains(path), kept);
    }

    void looseScripts()
    {
        const QString loose = QStringLiteral("/tmp/nowhere/part.scad");
        QVERIFY(!AgentSession::load(loose));
        const AgentSession session {loose, at("2026-01-01T00:00:00Z"), {}};
        QCOMPARE(TestErrors::failureOf([&] { session.save(); }),
            QStringLiteral("/tmp/nowhere/part.scad has no project folder, so the chat has nowhere "
                           "to live."));
        AgentSession::remove(loose);
        AgentSession::move(loose, QStringLiteral("/tmp/nowhere/other.scad"));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/nowhere")));
    }

    void remove()
    {
        const Place place;
        sample(place.script, place.uploads).save();
        QVERIFY(TestFiles::write(place.uploads + QStringLiteral("/lid.png"), "kept"));
        AgentSession::remove(place.script);
        QVERIFY(!QFileInfo::exists(place.chat));
        QVERIFY(!AgentSession::load(place.script));
        // The copies stay with the project.
        QCOMPARE(TestFiles::read(place.uploads + QStringLiteral("/lid.png")), QByteArray("kept"));
        AgentSession::remove(place.script);
    }

    void move_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("occupied");
        QTest::addColumn<QString>("at");
        QTest::newRow("new name") << "P/src/main.scad"
                                  << "P/src/lid.scad" << false << "P/docs/agent/session-lid.json";
        QTest::newRow("into another project without docs")
            << "P/src/main.scad"
            << "R/src/main.scad" << false << "R/docs/agent/session.json";
        QTest::newRow("onto an existing chat")
            << "P/src/main.scad"
            << "P/src/lid.scad" << true << "P/docs/agent/session.json";
        QTest::newRow("equal paths") << "P/src/main.scad"
                                     << "P/src/main.scad" << false << "P/docs/agent/session.json";
        QTest::newRow("to a loose script") << "P/src/main.scad"
                                           << "L/main.scad" << false << "P/docs/agent/session.json";
    }

    void move()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, occupied);
        QFETCH(QString, at);
        const Place place;
        const auto full = [&place](QString path) { return place.root.filePath(path); };
        const AgentSession session = sample(full(from), place.uploads);
        session.save();
        const QByteArray bytes = TestFiles::read(place.chat);
        const AgentSession other {full(to), ::at("2024-01-01T00:00:00Z"), {}};
        if (occupied)
            other.save();
        AgentSession::move(full(from), full(to));
        QCOMPARE(TestFiles::read(full(at)), bytes);
        if (full(at) != place.chat)
            QVERIFY(!QFileInfo::exists(place.chat));
        if (occupied)
            QCOMPARE(AgentSession::load(full(to)), other);
        // Not rewritten: it still names the old path.
        const std::optional<AgentSession> moved = AgentSession::load(full(to));
        if (!occupied && from != to && !to.startsWith(u'L'))
            QCOMPARE(moved->script, full(from));
    }

    void moveOfAMissingFileDoesNothing()
    {
        const Place place;
        AgentSession::move(place.script, place.project + QStringLiteral("/src/lid.scad"));
        QVERIFY(!QFileInfo::exists(place.project + QStringLiteral("/docs")));
    }
};

TOLVAN_TEST_MAIN(AgentSessionTest)
#include "tst_agentsession.moc"
