// The editing switch every script carries, as the agent's write_file and replace_model meet it on
// the window: a script is asked about by its own switch, open or not, and Allow turns that
// script's switch on and no other; real files in a temporary library, the real OpenSCAD for the
// open script.

#include "Agent/McpClient.h"
#include "HostFixture.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/MCPServer.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>

using HostTest::World;
using StudioTest::Home;

namespace {

// A values file of the script with a value of its own and the given switch.
void storeSettings(const QString &script, bool editable)
{
    // QVERIFY returns from this helper alone: if the write fails, the test is marked failed but
    // the caller carries on with its next line. The width of 33 has nothing to do with the switch;
    // it is there so that a later read can tell whether changing the switch kept the rest of the
    // values file.
    QVERIFY(TestFiles::write(ScriptSettings::url(script),
        QByteArrayLiteral("{\"editable\": ") + (editable ? "true" : "false")
            + QByteArrayLiteral(", \"values\": {\"width\": 33}}")));
}

// Reads the width back from the values file on disk, not from the window. A missing key or
// unparsable JSON falls through the chain as empty objects and ends as 0.0, so a lost value shows
// up as a mismatch with 33.0.
double storedWidth(const QString &script)
{
    return QJsonDocument::fromJson(Home::contents(ScriptSettings::url(script)))
        .object()
        .value(QStringLiteral("values"))
        .toObject()
        .value(QStringLiteral("width"))
        .toDouble();
}

} // namespace

// Each test builds a World of its own, so no switch, file or pending request carries over between
// tests or data rows. The slots ending in _data supply the rows for the slot of the same name.
class TestStudioWriteLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whichRewritesAreAsked_data();
    void whichRewritesAreAsked();
    void allowAfterAnotherScriptWasOpened();
    void keepLeavesTheTargetAsItWas();
    void aClientOfTheServerMeetsTheSameSwitch_data();
    void aClientOfTheServerMeetsTheSameSwitch();
};

// A row expects a question when three things hold together: the target is a script that already
// exists, its switch is not stored as writable, and the new text differs from what is on disk.
// Failing one of them is enough for the write to go straight through.
void TestStudioWriteLock::whichRewritesAreAsked_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("target");
    // "read only", "writable" or "none" (no values file) for the target's switch.
    QTest::addColumn<QString>("switchOfTarget");
    QTest::addColumn<bool>("sameText");
    QTest::addColumn<bool>("asked");
    const QString write = QStringLiteral("write_file");
    QTest::newRow("the open script, read only") << write << "Box"
                                                << "none" << false << true;
    QTest::newRow("the open script, writable") << write << "Box"
                                               << "writable" << false << false;
    QTest::newRow("another script, read only") << write << "Lid"
                                               << "read only" << false << true;
    // No values file counts as read only, so this row expects the same question as the one before
    // it.
    QTest::newRow("another script without a values file") << write << "Lid"
                                                          << "none" << false << true;
    QTest::newRow("another script, writable") << write << "Lid"
                                              << "writable" << false << false;
    // The switch is off here, yet nothing is asked, because the rewrite would leave the file as it
    // is.
    QTest::newRow("another script, its own text") << write << "Lid"
                                                  << "read only" << true << false;
    QTest::newRow("the open script, its own text") << write << "Box"
                                                   << "none" << true << false;
    QTest::newRow("a file that is no script") << write << "notes.txt"
                                              << "none" << false << false;
    // The test does not create this file beforehand, so the write has to make it, and there is no
    // switch to ask about.
    QTest::newRow("a script not there yet") << write << "new.scad"
                                            << "none" << false << false;
    // A whole-model rewrite of a script that is not open is asked about the same way.
    const QString replace = QStringLiteral("replace_model");
    QTest::newRow("replace_model, another script, read only") << replace << "Lid"
                                                              << "read only" << false << true;
    QTest::newRow("replace_model, another script without a values file") << replace << "Lid"
                                                                         << "none" << false << true;
    QTest::newRow("replace_model, another script, writable") << replace << "Lid"
                                                             << "writable" << false << false;
    QTest::newRow("replace_model, another script, its own text") << replace << "Lid"
                                                                 << "read only" << true << false;
}

void TestStudioWriteLock::whichRewritesAreAsked()
{
    QFETCH(QString, tool);
    QFETCH(QString, target);
    QFETCH(QString, switchOfTarget);
    QFETCH(bool, sameText);
    QFETCH(bool, asked);
    World world;
    // A target without a dot names one of the two scripts of the World. One with a dot is first
    // taken as the lid and then replaced below by a path beside it, so "new.scad" becomes the
    // lid's folder plus "/new.scad".
    QString file = target == QLatin1String("Box") ? world.box : world.lid;
    if (target.contains(QLatin1Char('.'))) {
        file = QFileInfo(world.lid).absolutePath() + QLatin1Char('/') + target;
        if (target == QLatin1String("notes.txt"))
            Home::write(file, QStringLiteral("width 20\n"));
    }
    // The switch has to be on disk before the box is opened, since opening a script is when the
    // window takes up its stored switch. With "none" nothing is written, which leaves the target
    // without a values file.
    if (switchOfTarget != QLatin1String("none"))
        storeSettings(file, switchOfTarget == QLatin1String("writable"));
    QVERIFY(StudioTest::opened(*world.studio, world.box));
    // Serves twice: as the text to send back when the row wants an unchanged rewrite, and as proof
    // further down that the file stays untouched while the question is open.
    const QByteArray before = Home::contents(file);
    const QString text = sameText ? QString::fromUtf8(before) : StudioTest::boxScript(77);

    Approvals &approvals = world.studio->approvals();
    // Created before the rewrite starts, so that a question raised at once is counted too.
    QSignalSpy shown(&approvals, &Approvals::pendingWriteChanged);
    const auto writing = HostTest::rewrite(*world.studio, file, text, {}, tool);
    // The count of 0 also rules out a sheet that appears and vanishes again. The row ends here,
    // since the checks below need a pending request.
    if (!asked) {
        QCOMPARE(HostTest::failure(writing), QStringLiteral("(it succeeded)"));
        QCOMPARE(shown.size(), 0);
        QCOMPARE(QString::fromUtf8(Home::contents(file)), text);
        return;
    }
    // The rewrite runs on while the test waits, so the request is polled for. Until it is answered
    // the call must stay unfinished and the file must keep its old bytes.
    QTRY_VERIFY(approvals.pendingWrite());
    QCOMPARE(approvals.pendingWrite()->script, file);
    QVERIFY(!writing->done());
    QCOMPARE(Home::contents(file), before);
    approvals.answerWrite(true);
    QCOMPARE(HostTest::failure(writing), QStringLiteral("(it succeeded)"));
    QCOMPARE(QString::fromUtf8(Home::contents(file)), text);
    // Allow turns on the target's own switch and keeps what else its values file holds.
    QCOMPARE(HostTest::storedEditable(file), QJsonValue(true));
    if (switchOfTarget != QLatin1String("none"))
        QCOMPARE(storedWidth(file), 33.0);
    // The model speaks for the open script, which is the box in each row. Allowing a write to the
    // lid must therefore leave this false, while allowing one to the box makes it true.
    QCOMPARE(world.studio->scriptModel().editingAllowed(), file == world.box);

    // A second rewrite of the same script goes through without asking.
    const auto again = HostTest::rewrite(*world.studio, file, StudioTest::boxScript(78), {}, tool);
    QCOMPARE(HostTest::failure(again), QStringLiteral("(it succeeded)"));
    // Both signals belong to the first rewrite, one when its request appeared and one when it was
    // answered. A third would mean that the second rewrite had asked again.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(QString::fromUtf8(Home::contents(file)), StudioTest::boxScript(78));
}

// The user opens another script while the sheet waits: Allow lets the write through and
// unlocks the script it was for, not the one now open.
void TestStudioWriteLock::allowAfterAnotherScriptWasOpened()
{
    World world;
    QVERIFY(StudioTest::opened(*world.studio, world.box));
    Approvals &approvals = world.studio->approvals();
    const auto writing = HostTest::rewrite(*world.studio, world.box, StudioTest::boxScript(61));
    QTRY_VERIFY(approvals.pendingWrite());
    QVERIFY(StudioTest::opened(*world.studio, world.lid));
    // Opening the lid must not dismiss or replace the request that is waiting for the box.
    QVERIFY(approvals.pendingWrite());
    approvals.answerWrite(true);
    QCOMPARE(HostTest::failure(writing), QStringLiteral("(it succeeded)"));
    QCOMPARE(QString::fromUtf8(Home::contents(world.box)), StudioTest::boxScript(61));
    ScriptModel &model = world.studio->scriptModel();
    QCOMPARE(model.script(), std::optional(world.lid));
    QVERIFY(!model.editingAllowed());
    // Compared as "not true" because the lid may have no stored switch at all, which would not
    // equal false.
    QVERIFY(HostTest::storedEditable(world.lid) != QJsonValue(true));
    QCOMPARE(HostTest::storedEditable(world.box), QJsonValue(true));
    // Reopened, the box shows the switch stored for it.
    QVERIFY(StudioTest::opened(*world.studio, world.box));
    QVERIFY(model.editingAllowed());
}

// Refusing must leave no trace: the caller gets the refusal as its failure, and the script, its
// values file and its folder stay as they were.
void TestStudioWriteLock::keepLeavesTheTargetAsItWas()
{
    World world;
    storeSettings(world.lid, false);
    QVERIFY(StudioTest::opened(*world.studio, world.box));
    // The raw bytes are kept, so even a rewrite of the values file with the same meaning but
    // another layout would fail the comparison below.
    const QByteArray settings = Home::contents(ScriptSettings::url(world.lid));
    Approvals &approvals = world.studio->approvals();
    const auto writing = HostTest::rewrite(*world.studio, world.lid, StudioTest::boxScript(62));
    QTRY_VERIFY(approvals.pendingWrite());
    approvals.answerWrite(false);
    QCOMPARE(HostTest::failure(writing), HostTest::keptMainReadOnly);
    // boxScript(40) is the text the lid starts with in a new World.
    QCOMPARE(QString::fromUtf8(Home::contents(world.lid)), StudioTest::boxScript(40));
    QCOMPARE(Home::contents(ScriptSettings::url(world.lid)), settings);
    QVERIFY(!world.studio->scriptModel().editingAllowed());
    // A refused write must not leave a .tolvan folder beside the script either.
    QVERIFY(!QFileInfo::exists(QFileInfo(world.lid).absolutePath() + QStringLiteral("/.tolvan")));
}

void TestStudioWriteLock::aClientOfTheServerMeetsTheSameSwitch_data()
{
    QTest::addColumn<bool>("allow");
    QTest::newRow("Allow") << true;
    QTest::newRow("Keep it read only") << false;
}

// An outside agent's write_file over the window's MCP server: a script that is not open is asked
// about by its own switch, for the client, and the answer reaches the client.
void TestStudioWriteLock::aClientOfTheServerMeetsTheSameSwitch()
{
    QFETCH(bool, allow);
    World world;
    ServiceSettings &services = world.studio->services();
    services.setMcpPort(47460);
    services.setMcpEnabled(true);
    MCPServer &server = world.studio->mcp();
    // The server comes up in its own time, and the request below is built from its port and token,
    // so both are read only once it is running.
    QTRY_VERIFY(server.running());
    QVERIFY(StudioTest::opened(*world.studio, world.box));

    // The folder and path together name the lid's own file, which is why the request is later
    // expected to carry world.lid as its script.
    const QJsonObject call {
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("id"), 7},
        {QStringLiteral("method"), QStringLiteral("tools/call")},
        {QStringLiteral("params"),
            QJsonObject {
                {QStringLiteral("name"), QStringLiteral("write_file")},
                {QStringLiteral("arguments"),
                    QJsonObject {
                        {QStringLiteral("folder"), QFileInfo(world.lid).absolutePath()},
                        {QStringLiteral("path"), QStringLiteral("main.scad")},
                        {QStringLiteral("text"), StudioTest::boxScript(63)},
                        {QStringLiteral("apply"), true},
                    }},
            }},
    };
    const QByteArray body = QJsonDocument(call).toJson(QJsonDocument::Compact);
    // The request is put together by hand, so Content-Length has to be the byte count of the
    // encoded body, and the empty line has to separate the headers from it.
    const QByteArray request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:"
        + QByteArray::number(server.port()) + "\r\nAuthorization: Bearer " + server.token().toUtf8()
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;

    // The user answers once the sheet's request is there.
    Approvals &approvals = world.studio->approvals();
    // Keeps a copy of the first request, because the pending one is gone by the time the client
    // has its answer and the checks run.
    std::optional<WriteRequest> asked;
    // The signal fires again when the request is answered; the guard then returns, so one answer
    // is scheduled. The timer gives that answer from a later turn of the event loop instead of
    // from inside the signal that announced the request.
    connect(&approvals, &Approvals::pendingWriteChanged, this, [&] {
        if (asked || !approvals.pendingWrite())
            return;
        asked = approvals.pendingWrite();
        QTimer::singleShot(50, &approvals, [&approvals, allow] { approvals.answerWrite(allow); });
    });
    // The handler and its timer run while this call waits for the reply, so it has to keep the
    // event loop turning. Without that the request would stay unanswered.
    const QByteArray answer = McpClient::exchange(server.port(), request, 20000);
    // The status is 200 for a refusal too: the refusal travels inside the tool result as isError,
    // not as an HTTP error.
    QCOMPARE(McpClient::statusLine(answer), QByteArray("HTTP/1.1 200 OK"));
    QVERIFY(asked);
    QCOMPARE(asked->script, world.lid);
    QCOMPARE(asked->asker, ToolCaller::Kind::mcpClient);
    QCOMPARE(asked->changed, 2);
    const QJsonObject result
        = QJsonDocument::fromJson(McpClient::body(answer)).object().value("result").toObject();
    // A result without isError would fail even in the Allow row, since an undefined value does not
    // equal false.
    QCOMPARE(result.value(QStringLiteral("isError")), QJsonValue(!allow));
    if (!allow)
        QVERIFY2(McpClient::body(answer).contains(HostTest::keptMainReadOnly.toUtf8()),
            McpClient::body(answer).constData());
    QCOMPARE(QString::fromUtf8(Home::contents(world.lid)),
        allow ? StudioTest::boxScript(63) : StudioTest::boxScript(40));
    // Reduced to a bool first, so the refused row accepts both a stored false and no stored
    // switch.
    QCOMPARE(HostTest::storedEditable(world.lid) == QJsonValue(true), allow);
    // True of both answers: the open script is the box, and the client's request was for the lid.
    QVERIFY(!world.studio->scriptModel().editingAllowed());
}

TOLVAN_TEST_MAIN(TestStudioWriteLock)
#include "tst_studiowritelock.moc"
