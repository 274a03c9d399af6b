// Starting the window model from the settings store, and the settings it writes back.

#include "Agent/McpClient.h"
#include "StudioFixture.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Library/Library.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>

using StudioTest::Home;

// Each test prepares a home with stored settings and files, starts a window on it, and compares
// the window's models with what the store then holds. Part of a start finishes off the main
// thread, such as listing the library, keying the marks and sweeping leftovers. The tests
// therefore check the immediate state first and wait for a signal or a helper before checking the
// rest. Several tests start a second window or read the file again to prove that a value really
// was stored.
class TestStudioStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartGivesTheDefaults();
    void secondStartReopensTheLastScript();
    void lastScriptOutsideTheListIsNotReopened();
    void startSweepsWhatKilledWritesLeft_data();
    void startSweepsWhatKilledWritesLeft();
    void settingsOfTheWrongTypeReadAsDefaultsAndAreStoredBack_data();
    void settingsOfTheWrongTypeReadAsDefaultsAndAreStoredBack();
    void storedMcpPortIsUsedForTheFirstStart();
    void theWindowServesItsToolsToClientsWithTheToken_data();
    void theWindowServesItsToolsToClientsWithTheToken();
    void startOnAStoreThatCannotBeWrittenKeepsItsSentence();
    void settingsFileThatCannotBeWrittenKeepsItsSentence();
    void earlierFolderListIsFoldedIntoTheLibraryOnce();
    void libraryActionsKeepTheListAndMarks();
    void groupsFollowTheirRules();
};

// No settings are prepared and the samples are not skipped, so this is the start a new user gets.
// The defaults are checked twice, on the models and then in the store, since a start also writes
// back what it settled on.
void TestStudioStart::firstStartGivesTheDefaults()
{
    Home home;
    auto studio = home.start();
    const QString samples = home.path(QStringLiteral("Documents/Tolvan/Samples"));

    QCOMPARE(studio->library().projectSort(), ProjectSort::name);
    QVERIFY(!studio->services().webSearchEnabled());
    QVERIFY(!studio->builds().previewing());
    QVERIFY(studio->services().wexaLimit());
    QCOMPARE(studio->stageTools().measureUnit(), MeasureUnit::millimetres);
    QVERIFY(studio->libraryGroups().groups().names().isEmpty());
    QVERIFY(studio->services().shareUsage());
    QVERIFY(!studio->services().mcpEnabled());
    QCOMPARE(studio->services().mcpPort(), 8765);
    QVERIFY(!studio->scriptModel().script());
    QVERIFY(!studio->loadingScript());
    QCOMPARE(studio->builds().status(), BuildsModel::Status::idle());

    QCOMPARE(studio->library().imported().size(), 8);
    for (const QString &path : studio->library().imported())
        QVERIFY2(path.startsWith(samples + "/") && QFile::exists(path), qPrintable(path));
    // The library is listed off the main thread: nothing of it is shown yet.
    QVERIFY(studio->library().entries().isEmpty());
    QCOMPARE(studio->library().libraryFolder(), samples);

    UserDefaults &stored = home.defaults();
    QCOMPARE(stored.stringValue(QStringLiteral("libraryFolder")), samples);
    QCOMPARE(stored.boolValue(QStringLiteral("samplesInstalled")), true);
    QCOMPARE(stored.boolValue(QStringLiteral("samplesImported")), true);
    QCOMPARE(stored.boolValue(QStringLiteral("shareUsage")), true);
    QCOMPARE(stored.boolValue(QStringLiteral("mcpEnabled")), false);
    QCOMPARE(stored.intValue(QStringLiteral("mcpPort")), 8765);
    QCOMPARE(stored.stringValue(QStringLiteral("measureUnit")), QStringLiteral("millimetres"));
    QCOMPARE(stored.stringListValue(QStringLiteral("imported")), studio->library().imported());
    // The key for the last script appears once a script has been opened, so a first start must
    // leave it absent and not store an empty path.
    QVERIFY(!stored.contains(QStringLiteral("lastScript")));

    // The first listing that shows the samples puts them into one group, once.
    QSignalSpy listed(&studio->library(), &LibraryModel::rescanned);
    // The listing is delivered through the event loop, which has not run since the spy was made,
    // so the signal cannot have been missed.
    QVERIFY(listed.wait(10000));
    QCOMPARE(studio->library().entries().size(), 8);
    QCOMPARE(studio->libraryGroups().groups().names(), QStringList {QStringLiteral("Samples")});
    QCOMPARE(studio->library().groupSections().size(), 1);
    QCOMPARE(studio->library().groupSections().first().projects.size(), 8);
    QCOMPARE(stored.boolValue(QStringLiteral("samplesGrouped")), true);
    // Deleting the group and scanning again checks the stored samplesGrouped mark: the same eight
    // samples are listed once more, but the group must not come back.
    studio->libraryGroups().deleteGroup(QStringLiteral("Samples"));
    studio->library().rescan();
    QVERIFY(listed.wait(10000));
    QVERIFY(studio->libraryGroups().groups().names().isEmpty());
}

void TestStudioStart::secondStartReopensTheLastScript()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const QString other = home.project(QStringLiteral("Lid"), StudioTest::boxScript(30));
    // Both scripts have to be in the stored list, because a last script outside it is not
    // reopened.
    home.defaults().setStringList(QStringLiteral("imported"), {script, other});
    {
        // The inner scope destroys the first window before the second starts, so the second has
        // only the store to go by.
        auto first = home.start();
        QVERIFY(!first->loadingScript());
        QVERIFY(StudioTest::opened(*first, script));
        QCOMPARE(home.defaults().stringValue(QStringLiteral("lastScript")), script);
    }
    // Reached through a symbolic link and a step up, the stored path still names the script.
    const QString link = home.path(QStringLiteral("link"));
    // The link stands for Documents, so the stored path runs through link, Tolvan and Lid, then
    // back up to Box. It differs as text from the listed path but leads to the same file. The Lid
    // project must exist on disk, or the step up through it could not be resolved.
    QVERIFY(QFile::link(home.path(QStringLiteral("Documents")), link));
    home.defaults().setString(
        QStringLiteral("lastScript"), link + QStringLiteral("/Tolvan/Lid/../Box/src/main.scad"));
    auto second = home.start();
    // The library holding the stored path is asked off the main thread.
    QVERIFY(StudioTest::started(*second));
    // The window reports the path as the list spells it, not the roundabout one from the settings.
    // Otherwise the open script would not match its own library row.
    QCOMPARE(second->loadingScript(), script);
    QVERIFY(StudioTest::settled(*second));
    QCOMPARE(second->scriptModel().script(), script);
    QCOMPARE(second->parameters().values().value(QStringLiteral("width")), ParamValue::number(20));
    QCOMPARE(second->scriptModel().source(), StudioTest::boxScript());
}

void TestStudioStart::lastScriptOutsideTheListIsNotReopened()
{
    Home home;
    home.skipSamples();
    const QString listed = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    // The script exists and could be opened, so its absence from the stored list is the one reason
    // left for not reopening it.
    const QString unlisted = home.project(QStringLiteral("Loose"), StudioTest::boxScript());
    home.defaults().setStringList(QStringLiteral("imported"), {listed});
    home.defaults().setString(QStringLiteral("lastScript"), unlisted);
    auto studio = home.start();
    QVERIFY(StudioTest::started(*studio));
    // The check comes after start-up has ended, as the decision is made off the main thread.
    // Nothing may be loading by then either, or the script could still open later.
    QVERIFY(!studio->loadingScript());
    QVERIFY(!studio->scriptModel().script());
}

// The rows come in pairs or groups that differ in one respect, so a failing row names the rule
// that broke. A leftover goes only when its place, its name and its age all fit. A fresh one stays
// because another process may still be writing it.
void TestStudioStart::startSweepsWhatKilledWritesLeft_data()
{
    // Where the file lies ($EXPORTS: the default export folder, $CHOSEN: a script's last export
    // folder, $UNDO: a project's undo folder, $OUTSIDE: a folder the undo folder links to, $TMP:
    // the temporary folder, $CONFIG: the settings folder, $LIBRARY: the library folder, with $UUID
    // a fresh id), whether it is past the grace (the file and the folders it lies in below the
    // named one), whether it stays.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("old");
    QTest::addColumn<bool>("kept");
    QTest::newRow("an old STL export's temporary file")
        << "$EXPORTS/.Box 20.stl.tolvan-Ab12Cd" << true << false;
    QTest::newRow("a fresh STL export's temporary file")
        << "$EXPORTS/.Box 20.stl.tolvan-Ab12Cd" << false << true;
    QTest::newRow("an old 3MF export's temporary file")
        << "$EXPORTS/.Box.3mf.tolvan-x1Y2z3" << true << false;
    QTest::newRow("an old temporary file in a chosen export folder")
        << "$CHOSEN/.Box.stl.tolvan-Qw12Er" << true << false;
    // This name has the temporary ending but belongs to a .txt file, while exports are .stl or
    // .3mf. The next two rows turn it round: the right kind of file with an ending that is not
    // that of a temporary file.
    QTest::newRow("a user's hidden file in the export folder")
        << "$EXPORTS/.notes.txt.tolvan-Ab12Cd" << true << true;
    QTest::newRow("a user's hidden backup of an STL")
        << "$EXPORTS/.bracket.stl.backup" << true << true;
    QTest::newRow("a user's hidden copy of a 3MF in a chosen export folder")
        << "$CHOSEN/.plate.3mf.before" << true << true;
    QTest::newRow("an exported file") << "$EXPORTS/Box.stl" << true << true;
    QTest::newRow("an old backup's temporary file")
        << "$UNDO/.2026-01-01T10-00-00Z-notes.md.tolvan-Ab12Cd" << true << false;
    QTest::newRow("a fresh backup's temporary file")
        << "$UNDO/.2026-01-01T10-00-00Z-notes.md.tolvan-Ab12Cd" << false << true;
    QTest::newRow("a backup") << "$UNDO/2026-01-01T10-00-00Z-notes.md" << true << true;
    // The file matches by name and age, but it is reached through an undo folder that is a
    // symbolic link. The sweep must not follow the link, or it would delete files outside the
    // project.
    QTest::newRow("an undo folder that links out of the project")
        << "$OUTSIDE/.2026-01-01T10-00-00Z-notes.md.tolvan-Ab12Cd" << true << true;
    QTest::newRow("an old build's STL in the temporary folder")
        << "$TMP/wexa-$UUID.stl" << true << false;
    QTest::newRow("an old build's 3MF in the temporary folder")
        << "$TMP/wexa-$UUID.3mf" << true << false;
    QTest::newRow("a fresh build's STL in the temporary folder")
        << "$TMP/wexa-$UUID.stl" << false << true;
    // The name must match to its end. A further suffix such as .part after .stl marks a file of
    // some other program, and the temporary folder is shared with many.
    QTest::newRow("another program's file named alike in the temporary folder")
        << "$TMP/wexa-$UUID.stl.part" << true << true;
    QTest::newRow("an old build's values file in the temporary folder")
        << "$TMP/wexa-defines-$RANDOM.json" << true << false;
    QTest::newRow("a fresh build's values file in the temporary folder")
        << "$TMP/wexa-defines-$RANDOM.json" << false << true;
    QTest::newRow("another program's values file named alike in the temporary folder")
        << "$TMP/wexa-defines-$RANDOM.json.bak" << true << true;
    QTest::newRow("an old settings write's temporary file")
        << "$CONFIG/.Tolvan.json.tolvan-Ab12Cd" << true << false;
    QTest::newRow("a fresh settings write's temporary file")
        << "$CONFIG/.Tolvan.json.tolvan-Ab12Cd" << false << true;
    QTest::newRow("a user's hidden copy of the settings")
        << "$CONFIG/.Tolvan.json.before" << true << true;
    QTest::newRow("another file's temporary file in the settings folder")
        << "$CONFIG/.notes.json.tolvan-Ab12Cd" << true << true;
    QTest::newRow("an old copy's staging folder in the library")
        << "$LIBRARY/.Cog-copy-1a2b3c4d/docs/scan.bin" << true << false;
    QTest::newRow("a copy's staging folder being filled")
        << "$LIBRARY/.Cog-copy-1a2b3c4d/docs/scan.bin" << false << true;
    // A staging folder ends in eight hexadecimal digits, as in 1a2b3c4d. The word notes does not
    // fit that form, so the folder is the user's, hidden or not.
    QTest::newRow("a user's hidden folder named like a copy")
        << "$LIBRARY/.Cog-copy-notes/scan.bin" << true << true;
    QTest::newRow("a user's folder named like a copy, not hidden")
        << "$LIBRARY/Cog-copy-1a2b3c4d/scan.bin" << true << true;
    // Here the name and age fit but the item is a plain file, and staging areas are folders.
    QTest::newRow("a user's file named like a copy's staging folder")
        << "$LIBRARY/.Cog-copy-1a2b3c4d" << true << true;
    // Staging folders lie directly in the library folder. One level down, inside a project, the
    // same name is the user's own business and stays.
    QTest::newRow("a staging-like folder in a project")
        << "$LIBRARY/Box/.Cog-copy-1a2b3c4d/scan.bin" << true << true;
}

// The row's path starts with a variable that stands for a real folder of this home. The test
// writes the file there, ages it if asked, starts a window and looks whether the file is still
// there once the thread pool has gone idle.
void TestStudioStart::startSweepsWhatKilledWritesLeft()
{
    QFETCH(QString, file);
    QFETCH(bool, old);
    QFETCH(bool, kept);
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    home.defaults().setStringList(QStringLiteral("imported"), {script});
    const QString chosen = home.path(QStringLiteral("Prints"));
    // The export folder of a script is stored under a key made of a prefix and the script's path,
    // and this is how the sweep can learn of a folder outside the default one.
    home.defaults().setString(QStringLiteral("exportDir:") + script, chosen);
    const bool shared = file.startsWith(QStringLiteral("$TMP/"));
    const QHash<QString, QString> folders {
        {QStringLiteral("$EXPORTS"), home.path(QStringLiteral("Documents/WexaExports"))},
        {QStringLiteral("$CHOSEN"), chosen},
        {QStringLiteral("$UNDO"), home.path(QStringLiteral("Documents/Tolvan/Box/.tolvan/undo"))},
        {QStringLiteral("$TMP"), QDir::tempPath()},
        {QStringLiteral("$CONFIG"), home.path(QStringLiteral(".config/Tolvan"))},
        {QStringLiteral("$LIBRARY"), home.path(QStringLiteral("Documents/Tolvan"))},
        {QStringLiteral("$OUTSIDE"), home.path(QStringLiteral("outside"))},
    };
    const QString variable = file.section(QLatin1Char('/'), 0, 0);
    QVERIFY(folders.contains(variable));
    const QString base = folders.value(variable);
    if (variable == QLatin1String("$OUTSIDE")) {
        // For this row the undo path itself has to become a link, so only its parent folder is
        // made, along with the outside folder that the link points to.
        QVERIFY(QDir().mkpath(base) && QDir().mkpath(QFileInfo(folders.value("$UNDO")).path()));
        QVERIFY(QFile::link(base, folders.value("$UNDO")));
    }
    // Six letters as QTemporaryFile makes them.
    QString random;
    // Even positions give capitals and odd ones small letters, so a result looks like KqTmBz.
    for (int i = 0; i < 6; ++i)
        random += QChar(
            QLatin1Char(i % 2 ? 'a' : 'A').unicode() + QRandomGenerator::global()->bounded(26));
    // The mid call returns a copy of the rest of the path, and the replacements work on that copy.
    // The id is written in capitals and without braces. Rows without a placeholder pass through
    // unchanged.
    const QString path = base
        + file.mid(variable.size())
              .replace(QStringLiteral("$UUID"),
                  QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
              .replace(QStringLiteral("$RANDOM"), random);
    QVERIFY(TestFiles::write(path, "half"));
    if (old) {
        // The time is set one minute beyond the grace, so a slow test run cannot bring it back
        // near the limit.
        const qint64 then = QDateTime::currentSecsSinceEpoch() - RunStore::sweepGraceSeconds - 60;
        // The two entries are the access time and the modification time, in that order, and both
        // are set to the same moment.
        const struct timespec times[2] = {{time_t(then), 0}, {time_t(then), 0}};
        // The loop climbs from the file to its parents and stops at the named folder, whose path
        // is no longer than base. For the staging row it ages scan.bin, then docs, then
        // .Cog-copy-1a2b3c4d. This has to follow the write, because creating an entry renews the
        // modification time of the folder holding it.
        for (QString item = path; item.size() > base.size(); item = QFileInfo(item).path())
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(item).constData(), times, 0), 0);
    }
    auto studio = home.start();
    QVERIFY(StudioTest::started(*studio));
    // The sweep runs on the pool while the window starts.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    // The result is taken before the clean-up and compared after it. QCOMPARE returns from the
    // test on a mismatch, so comparing first would leave the file in the shared temporary folder.
    const bool stayed = QFileInfo::exists(path);
    // The shared temporary folder is left as it was found.
    if (shared)
        QFile::remove(path);
    QCOMPARE(stayed, kept);
}

void TestStudioStart::settingsOfTheWrongTypeReadAsDefaultsAndAreStoredBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("expected");
    // Whether the member holding the setting is the library; else the services.
    QTest::addColumn<bool>("inLibrary");
    // Every setting is stored as the text false. For the two whose default is true, reading the
    // text as a boolean would give the wrong answer and show at once. For the two whose default is
    // false, the check on the stored type makes the difference.
    QTest::newRow("shareUsage") << QStringLiteral("shareUsage") << true << false;
    QTest::newRow("wexaLimit") << QStringLiteral("wexaLimit") << true << false;
    QTest::newRow("mcpEnabled") << QStringLiteral("mcpEnabled") << false << false;
    QTest::newRow("showHidden") << QStringLiteral("showHidden") << false << true;
}

void TestStudioStart::settingsOfTheWrongTypeReadAsDefaultsAndAreStoredBack()
{
    QFETCH(QString, key);
    QFETCH(bool, expected);
    QFETCH(bool, inLibrary);
    Home home;
    home.skipSamples();
    home.defaults().setString(key, QStringLiteral("false"));
    // The text 9000 would convert to a valid port, so getting 8765 shows that a value of the wrong
    // type is dropped and not converted. The number 42 does the same for the list of scripts.
    home.defaults().setString(QStringLiteral("mcpPort"), QStringLiteral("9000"));
    home.defaults().setJson(QStringLiteral("imported"), QJsonValue(42));
    auto studio = home.start();
    // The branches have different types, so one is cast to QObject to give the conditional a
    // common type. The setting is then read by name through the property system, which lets one
    // test serve both models.
    const QObject *holder
        = inLibrary ? static_cast<const QObject *>(&studio->library()) : &studio->services();
    QCOMPARE(holder->property(key.toUtf8().constData()).toBool(), expected);
    QCOMPARE(home.defaults().boolValue(key), expected);
    // Checking the JSON type proves that the text was replaced in the store. The boolean reading
    // alone could come from the default again.
    QCOMPARE(home.defaults().jsonValue(key)->type(), QJsonValue::Bool);
    QCOMPARE(studio->services().mcpPort(), 8765);
    QCOMPARE(home.defaults().intValue(QStringLiteral("mcpPort")), 8765);
    QVERIFY(studio->library().imported().isEmpty());
    QCOMPARE(home.defaults().stringListValue(QStringLiteral("imported")), QStringList());
}

// The port setting and the port in use are two values: the setting keeps what was stored or set,
// while the server clamps it to the range 1024 to 65535. The test covers both ends of that range
// and a change that makes no difference after clamping.
void TestStudioStart::storedMcpPortIsUsedForTheFirstStart()
{
    Home home;
    home.skipSamples();
    home.defaults().setBool(QStringLiteral("mcpEnabled"), true);
    home.defaults().setInt(QStringLiteral("mcpPort"), 80);
    // Every port the server listened on after the first, in order.
    QList<quint16> ports;
    Studio studio(home.environment());
    MCPServer &server = studio.mcp();
    connect(&server, &MCPServer::stateChanged, &studio, [&] {
        // The signal also reports changes that leave the port as it was, so a port is added only
        // when it differs from the last one noted.
        if (server.running() && (ports.isEmpty() || ports.last() != server.port()))
            ports.append(server.port());
    });
    // Never on the default port first: the stored one, clamped to the ports a user may bind.
    QTRY_VERIFY(server.running());
    QCOMPARE(server.port(), quint16(1024));
    // The clamping does not reach back into the setting: 80 stays stored although the server
    // listens on 1024.
    QCOMPARE(studio.services().mcpPort(), 80);

    studio.services().setMcpPort(70000);
    QTRY_COMPARE(server.port(), quint16(65535));
    QVERIFY(server.running());
    QSignalSpy restarted(&server, &MCPServer::stateChanged);
    // The setting moves from 70000 to 65536, but both clamp to 65535. A restart would drop
    // connected clients for nothing, so no state change may be signalled.
    studio.services().setMcpPort(65535 + 1);
    QCOMPARE(restarted.size(), 0);
    QCOMPARE(ports, QList<quint16> {65535});
    // Switching the server off takes effect within the call, so the next check does not wait.
    studio.services().setMcpEnabled(false);
    QVERIFY(!server.running());
}

void TestStudioStart::theWindowServesItsToolsToClientsWithTheToken_data()
{
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("with the token") << true << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("without a token") << false << QByteArray("HTTP/1.1 401 Unauthorized");
}

// The window's own server runs the tools on the window: a client with the token opens a model
// of the library in it; one without gets nothing and opens nothing.
void TestStudioStart::theWindowServesItsToolsToClientsWithTheToken()
{
    QFETCH(bool, withToken);
    QFETCH(QByteArray, status);
    Home home;
    home.skipSamples();
    const QString box = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    home.defaults().setStringList(QStringLiteral("imported"), {box});
    home.defaults().setBool(QStringLiteral("mcpEnabled"), true);
    home.defaults().setInt(QStringLiteral("mcpPort"), 47400);
    Studio studio(home.environment());
    QVERIFY(StudioTest::started(studio));
    QTRY_VERIFY(studio.mcp().running());
    // The request is put together from raw strings with the path in between. The path goes in
    // unescaped, which works as long as it holds no quote or backslash.
    const QByteArray body
        = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"load_model","arguments":{"path":")"
        + box.toUtf8() + R"("}}})";
    // The headers are left open here so that the token can be added. The blank line that ends them
    // follows the Content-Length below, which counts the bytes of the UTF-8 body and not its
    // characters.
    QByteArray head = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:"
        + QByteArray::number(studio.mcp().port()) + "\r\n";
    if (withToken)
        head += "Authorization: Bearer " + studio.mcp().token().toUtf8() + "\r\n";
    const QByteArray answer = McpClient::exchange(studio.mcp().port(),
        head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body, 20000);
    QCOMPARE(McpClient::statusLine(answer), status);
    if (withToken) {
        // The status line alone is not enough, because a tool that fails still answers with 200
        // and reports the failure inside the body.
        QVERIFY2(answer.contains("\"isError\":false"), answer.constData());
        QCOMPARE(studio.scriptModel().script(), std::optional(box));
    } else {
        // A refused request must have no effect on the window, so the test looks for a script
        // already open and for one still loading.
        QCOMPARE(studio.scriptModel().script(), std::nullopt);
        QCOMPARE(studio.loadingScript(), std::nullopt);
    }
}

void TestStudioStart::startOnAStoreThatCannotBeWrittenKeepsItsSentence()
{
    Home home;
    // A folder where the settings file should be: the store is refused, and so is every write.
    const QString folder = home.path(QStringLiteral(".config/Refused"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Tolvan.json")));
    // This store is declared before the window that uses it. Locals are destroyed in reverse
    // order, so the pointer in the environment stays valid for as long as the window lives.
    UserDefaults refused(UserDefaults::standardDomain, folder);
    QVERIFY(!refused.problem().isEmpty());
    StudioEnvironment environment = home.environment();
    environment.defaults = &refused;
    Studio studio(environment);
    // The start works on what it settled; the settings it could not keep say why.
    QCOMPARE(studio.library().imported().size(), 8);
    QCOMPARE(studio.settings().settingsError(), std::optional<QString>(refused.problem()));
    // The keys are checked right after construction and again after start-up, because the later
    // part of a start writes settings as well. A refused store must not appear to hold any of
    // them.
    QVERIFY(refused.keys().isEmpty());
    QVERIFY(StudioTest::started(studio));
    QVERIFY(refused.keys().isEmpty());
}

void TestStudioStart::settingsFileThatCannotBeWrittenKeepsItsSentence()
{
    Home home;
    home.skipSamples();
    auto studio = home.start();
    QVERIFY(StudioTest::started(*studio));
    // The flush finishes the pending writes, and running the event loop lets their outcome reach
    // the window. Without both, finding no error would prove nothing about the writes of the
    // start.
    home.defaults().flush();
    QCoreApplication::processEvents();
    QCOMPARE(studio->settings().settingsError(), std::nullopt);
    // A plain file where the settings folder was: the store's worker cannot write the file.
    const QString folder = home.defaults().folder();
    const QString away = home.path(QStringLiteral(".config/away"));
    // The folder is moved away and not deleted, so that it can be put back later with the settings
    // still in it.
    QVERIFY(QDir().rename(folder, away));
    Home::write(folder, {});

    // The spy is set up before the change, since the write happens on a worker and its failure is
    // reported later through the event loop.
    QSignalSpy failed(&studio->settings(), &SettingsWriter::settingsErrorChanged);
    studio->stageTools().setMeasureUnit(MeasureUnit::centimetres);
    // The change holds for this session at once; the sentence comes when the write fails.
    QCOMPARE(
        home.defaults().stringValue(QStringLiteral("measureUnit")), QStringLiteral("centimetres"));
    QVERIFY(failed.wait());
    const std::optional<QString> error = studio->settings().settingsError();
    QVERIFY(error);
    QVERIFY2(error->startsWith(QStringLiteral("Cannot ")) && error->contains(folder),
        qPrintable(*error));

    // Once the folder is back, the next change writes every setting, the one that failed too.
    // No write may be under way while it is put back, or the write would make the folder anew.
    home.defaults().flush();
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().rename(away, folder));
    // A different setting is changed after the repair. If that alone were written, the unit that
    // failed earlier would be lost, so both values are looked for afterwards.
    studio->services().setMcpPort(9000);
    home.defaults().flush();
    // A second store object on the same folder reads the file from disk, so values held in the
    // memory of the first cannot make the checks pass.
    const UserDefaults reread(UserDefaults::standardDomain, folder);
    QCOMPARE(reread.stringValue(QStringLiteral("measureUnit")), QStringLiteral("centimetres"));
    QCOMPARE(reread.intValue(QStringLiteral("mcpPort")), 9000);
}

// An earlier form of the settings held a list of folders where the present one holds single
// scripts. The start expands the folders into scripts and then removes the key, so a later start
// finds nothing left to fold.
void TestStudioStart::earlierFolderListIsFoldedIntoTheLibraryOnce()
{
    Home home;
    home.skipSamples();
    const QString box = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    home.defaults().setStringList(
        QStringLiteral("folders"), {home.path(QStringLiteral("Documents/Tolvan"))});
    // The extra dot step makes this spelling differ from the listed path. The favourite must still
    // end up on the same script, which works because marks are turned into identities that ignore
    // the spelling.
    const QString spelled = home.path(QStringLiteral("Documents/Tolvan/./Box/src/main.scad"));
    home.defaults().setStringList(QStringLiteral("favourites"), {spelled});
    auto studio = home.start();
    QCOMPARE(studio->library().imported(), QStringList {box});
    QVERIFY(!home.defaults().contains(QStringLiteral("folders")));
    // The marks are keyed by identity off the main thread, before start-up ends.
    QVERIFY(StudioTest::started(*studio));
    // The stored mark records that the identities have been merged, so the work is done once. It
    // is set off the main thread, hence the wait for start-up before it.
    QCOMPARE(home.defaults().boolValue(QStringLiteral("identityMerged")), true);
    QCOMPARE(studio->library().favourites(), QSet<QString> {Library::identity(box)});
    QCOMPARE(studio->library().libraryFolder(), home.path(QStringLiteral("Documents/Tolvan")));
}

// The steps build on each other in one window: add a folder, mark and group a project, remove it
// from the list, rename the other, then create a new one. The order matters, because each part
// relies on the list that the one before it left behind. A project that goes or moves must take
// its marks, group and open script with it.
void TestStudioStart::libraryActionsKeepTheListAndMarks()
{
    Home home;
    home.skipSamples();
    const QString box = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const QString lid = home.project(QStringLiteral("Lid"), StudioTest::boxScript(40));
    auto studio = home.start();
    QVERIFY(studio->library().imported().isEmpty());

    // A folder brings its projects and becomes the library folder; the first script opens.
    QSignalSpy settledSpy(studio.get(), &Studio::loadSettled);
    // The text file is passed along with the folder but is no script, and it must be passed over
    // without a message.
    studio->receiver().add(
        {home.path(QStringLiteral("Documents/Tolvan")), home.path(QStringLiteral("notes.txt"))});
    QCOMPARE(studio->library().imported(), (QStringList {box, lid}));
    QCOMPARE(studio->library().libraryFolder(), home.path(QStringLiteral("Documents/Tolvan")));
    // The load may have settled already during the call above. Waiting without looking at the
    // count first would then wait for a second signal that need not come.
    QVERIFY(settledSpy.count() > 0 || settledSpy.wait(10000));
    QCOMPARE(studio->scriptModel().script(), box);
    QVERIFY(home.prompts().told.isEmpty());
    // A folder without scripts says so and changes nothing else.
    QVERIFY(QDir().mkpath(home.path(QStringLiteral("Empty"))));
    studio->receiver().importFolders({home.path(QStringLiteral("Empty"))});
    QCOMPARE(home.prompts().told,
        QStringList {QStringLiteral("No OpenSCAD scripts were found in \u201CEmpty\u201D.")});
    QCOMPARE(studio->library().imported(), (QStringList {box, lid}));
    QCOMPARE(studio->library().libraryFolder(), home.path(QStringLiteral("Documents/Tolvan")));
    QSignalSpy listed(&studio->library(), &LibraryModel::rescanned);
    // A signal may belong to a listing begun before both projects were known, so the loop checks
    // the number of entries after each one instead of trusting the first.
    while (studio->library().entries().size() != 2)
        QVERIFY(listed.wait(10000));
    QCOMPARE(studio->library().visibleProjects().size(), 2);

    // The projects are sorted by name by default, so Box is at 0 and Lid at 1. This is a copy,
    // which stays usable after the project has left the list.
    const Project lidProject = studio->library().visibleProjects().at(1);
    QCOMPARE(lidProject.name, QStringLiteral("Lid"));
    studio->library().toggleFavourite(lidProject);
    QCOMPARE(studio->library().favouriteProjects().size(), 1);
    QCOMPARE(studio->library().otherProjects().first().name, QStringLiteral("Box"));
    studio->library().hide(lidProject);
    QCOMPARE(studio->library().hiddenProjects(), 1);
    QCOMPARE(studio->library().visibleProjects().size(), 1);
    // Blanks and tabs alone count as an empty search. The one visible project must remain, where a
    // literal match would hide it.
    studio->library().setSearch(QStringLiteral("  \t"));
    QCOMPARE(studio->library().visibleProjects().size(), 1);

    // Remove from List forgets the rows, their marks and group, and closes the script it holds
    // open; nothing leaves the disk.
    studio->libraryGroups().setNamingGroup(GroupNaming::forProject(lidProject.id));
    studio->libraryGroups().createGroup(QStringLiteral("Parts"));
    QCOMPARE(studio->libraryGroups().groups().group(lidProject.id), QStringLiteral("Parts"));
    QVERIFY(StudioTest::opened(*studio, lid));
    studio->projectActions().deleteProject(lidProject);
    QVERIFY(!studio->scriptModel().script());
    QVERIFY(!studio->libraryGroups().groups().group(lidProject.id));
    // Removing the project clears what refers to it in several places, so the list, the
    // favourites, the hidden marks and the group are looked at one by one. The file itself must
    // still exist.
    QCOMPARE(studio->library().imported(), QStringList {box});
    QVERIFY(studio->library().favourites().isEmpty());
    QVERIFY(studio->library().hidden().isEmpty());
    QVERIFY(QFile::exists(lid));

    // A rename moves the project on disk; its row, marks and group follow it, and its open
    // script is opened again where it now is.
    while (studio->library().entries().size() != 1)
        QVERIFY(listed.wait(10000));
    const Project boxProject = studio->library().visibleProjects().first();
    // The project gets every kind of mark and an open script before the rename, so that the checks
    // after it can tell which of them failed to move along.
    studio->library().toggleFavourite(boxProject);
    studio->library().hide(boxProject);
    studio->libraryGroups().setNamingGroup(GroupNaming::forProject(boxProject.id));
    studio->libraryGroups().createGroup(QStringLiteral("Parts"));
    QVERIFY(StudioTest::opened(*studio, box));
    studio->projectActions().setRenaming(boxProject);
    studio->projectActions().setRenameName(QStringLiteral("Crate"));
    studio->projectActions().renameProject();
    QVERIFY2(!studio->projectActions().renameError(),
        qPrintable(studio->projectActions().renameError().value_or(QString())));
    const QString crate = home.path(QStringLiteral("Documents/Tolvan/Crate/src/main.scad"));
    QCOMPARE(studio->library().imported(), QStringList {crate});
    // Favourites and hidden marks are keyed by the identity of the script, while groups are keyed
    // by the project folder. The rename therefore has to rewrite two kinds of key, and both are
    // checked against the new place.
    QCOMPARE(studio->library().favourites(), QSet<QString> {Library::identity(crate)});
    QCOMPARE(studio->library().hidden(), QSet<QString> {Library::identity(crate)});
    QCOMPARE(
        studio->libraryGroups().groups().group(home.path(QStringLiteral("Documents/Tolvan/Crate"))),
        QStringLiteral("Parts"));
    QVERIFY(!studio->projectActions().renaming());
    QVERIFY(settledSpy.wait(10000));
    QCOMPARE(studio->scriptModel().script(), crate);
    studio->library().unhide(studio->library().visibleProjects().value(0, boxProject));

    // New Model suggests a free name, makes the project and opens its script.
    studio->newModelForm().startNewModel();
    QVERIFY(studio->newModelForm().showNewModel());
    QCOMPARE(studio->newModelForm().newModelName(), QStringLiteral("New Model"));
    studio->newModelForm().createModel();
    QVERIFY(!studio->newModelForm().showNewModel());
    const QString created = home.path(QStringLiteral("Documents/Tolvan/New Model/src/main.scad"));
    QVERIFY(studio->library().imported().contains(created));
    QVERIFY(settledSpy.wait(10000));
    QCOMPARE(studio->scriptModel().script(), created);
    // The next suggestion counts the listed projects, and the new one is listed by a rescan that
    // may land after the load.
    const auto listsCreated = [&] {
        const QList<ScriptEntry> entries = studio->library().entries();
        return std::any_of(entries.cbegin(), entries.cend(),
            [&](const ScriptEntry &entry) { return entry.path == created; });
    };
    // The suggested name depends on the listed projects. Asking before the new one is listed could
    // suggest New Model again, so the test waits for its path and not for a number of entries.
    while (!listsCreated())
        QVERIFY(listed.wait(10000));
    studio->newModelForm().startNewModel();
    QCOMPARE(studio->newModelForm().newModelName(), QStringLiteral("New Model 2"));
    // The name is put back to one that is taken. Creation must refuse it, give an error and leave
    // the form open, so that the user can correct the name.
    studio->newModelForm().setNewModelName(QStringLiteral("New Model"));
    studio->newModelForm().createModel();
    QVERIFY(studio->newModelForm().newModelError().has_value());
    QVERIFY(studio->newModelForm().showNewModel());
}

// The rules are those for names and for life span: names are trimmed, compared without regard to
// case and refused with a slash, and a group lasts as long as it holds a project. The collapsed
// state and the stored form have to follow every change.
void TestStudioStart::groupsFollowTheirRules()
{
    Home home;
    home.skipSamples();
    const QString box = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const QString lid = home.project(QStringLiteral("Lid"), StudioTest::boxScript(40));
    home.defaults().setStringList(QStringLiteral("imported"), {box, lid});
    auto studio = home.start();
    QSignalSpy listed(&studio->library(), &LibraryModel::rescanned);
    QVERIFY(listed.wait(10000));
    const QList<Project> projects = studio->library().visibleProjects();
    QCOMPARE(projects.size(), 2);

    studio->libraryGroups().setNamingGroup(GroupNaming::forProject(projects[0].id));
    // The returned name is the one really used, here without the blanks round it. Success also
    // clears the pending naming, which closes the prompt.
    QCOMPARE(
        studio->libraryGroups().createGroup(QStringLiteral("  Parts ")), QStringLiteral("Parts"));
    QVERIFY(!studio->libraryGroups().namingGroup());
    studio->libraryGroups().setNamingGroup(GroupNaming::forProject(projects[1].id));
    // The other spelling finds the existing group and returns its name, so the second project
    // joins Parts and no second group called PARTS appears.
    QCOMPARE(studio->libraryGroups().createGroup(QStringLiteral("PARTS")), QStringLiteral("Parts"));
    QCOMPARE(studio->libraryGroups().groups().names(), QStringList {QStringLiteral("Parts")});
    QCOMPARE(studio->library().groupSections().first().projects.size(), 2);

    studio->libraryGroups().setNamingGroup(GroupNaming::forProject(projects[0].id));
    QVERIFY_THROWS_EXCEPTION(
        TolvanError, studio->libraryGroups().createGroup(QStringLiteral("a/b")));
    // A refused name leaves the naming pending, so the user can try again for the same project.
    QVERIFY(studio->libraryGroups().namingGroup().has_value());

    // The group is collapsed before it is renamed, because that state is kept by name. If the
    // rename did not carry it over, the group would spring open and the old name would stay behind
    // in the set.
    studio->libraryGroups().toggleCollapsed(QStringLiteral("Parts"));
    studio->libraryGroups().renameGroup(QStringLiteral("Parts"), QStringLiteral(" Pieces "));
    QCOMPARE(studio->libraryGroups().collapsedGroups(), QSet<QString> {QStringLiteral("Pieces")});
    QVERIFY(studio->library().groupSections().first().collapsed);
    const auto stored = home.defaults().jsonValue(QStringLiteral("projectGroups"));
    QVERIFY(stored && stored->isObject());
    // Reading the stored object back must give the groups in use, which checks the writing and the
    // reading together after the rename.
    QCOMPARE(ProjectGroups::fromJson(stored->toObject()), studio->libraryGroups().groups());

    // Assigning no group takes a project out. When the second one leaves, the group is empty and
    // disappears without being deleted by name.
    studio->libraryGroups().assign(projects[0], std::nullopt);
    studio->libraryGroups().assign(projects[1], std::nullopt);
    QVERIFY(studio->libraryGroups().groups().names().isEmpty());
}

TOLVAN_TEST_MAIN(TestStudioStart)
#include "tst_studiostart.moc"
