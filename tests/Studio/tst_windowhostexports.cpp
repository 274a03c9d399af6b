// The window as the agent's host for what leaves the window: exports recorded on the build, the
// hand-off to a slicer, projects made or copied into the library, and shell commands the user
// allowed, run without holding up the window.

#include "ExportFixture.h"
#include "HostFixture.h"
#include "Launch/LaunchTestSupport.h"
#include "TestErrors.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/ShellCommand.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

using HostTest::World;
using StudioTest::Home;

namespace {

// The catalogue's first printer current, naming the slicer; or no printer at all.
PrinterList printers(const std::optional<QString> &slicerName)
{
    // The list has neither printers nor a current one, the state in which sendToSlicer falls back
    // to the first slicer.
    if (!slicerName)
        return PrinterList({}, std::nullopt);
    // A default list has to come with a current printer, since the next line dereferences
    // printer() straight away. The changed copy goes back in with upsert, so the list carries the
    // slicer name.
    PrinterList list;
    Printer current = *list.printer();
    current.slicer = *slicerName;
    list.upsert(current);
    return list;
}

// QDir gives an empty list for a folder that does not exist, so an empty result means "nothing
// exported" whether or not the folder was ever made.
QStringList exportedFiles(const Home &home)
{
    return QDir(home.path(QStringLiteral("Documents/WexaExports"))).entryList(QDir::Files);
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot of the same name ending
// in _data. Each test makes its own World, so none relies on files, settings or builds left by an
// earlier one.
class TestWindowHostExports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportTwiceGivesTwoFilesAndTwoRecords_data();
    void exportTwiceGivesTwoFilesAndTwoRecords();
    void exportRefusals_data();
    void exportRefusals();
    void sendToSlicer_data();
    void sendToSlicer();
    void sendRefusals_data();
    void sendRefusals();
    void createProjectJoinsTheLibraryAndOpens_data();
    void createProjectJoinsTheLibraryAndOpens();
    void projectsOnlyInTheLibrary_data();
    void projectsOnlyInTheLibrary();
    void aTakenNameLeavesTheLibraryAsItWas();
    void didWriteRescansForScripts_data();
    void didWriteRescansForScripts();
    void runCommandAsksThenRuns_data();
    void runCommandAsksThenRuns();
    void aRunningCommandLeavesTheWindowResponsive();
    void aCancelledCallerStopsItsCommand();
    void allowWriteWithoutAsking_data();
    void allowWriteWithoutAsking();
    void allowWriteAsksForTheLockedScript_data();
    void allowWriteAsksForTheLockedScript();
};

// The format serves twice: as the argument of exportBuild and as the file extension expected of
// it.
void TestWindowHostExports::exportTwiceGivesTwoFilesAndTwoRecords_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("stl") << "stl";
    QTest::newRow("3mf") << "3mf";
}

// The same build is exported twice with nothing changed in between, so the second call meets its
// own name already taken and has to find another without touching the first file.
void TestWindowHostExports::exportTwiceGivesTwoFilesAndTwoRecords()
{
    QFETCH(QString, format);
    World world;
    QVERIFY(StudioTest::opened(*world.studio, world.box));
    QVERIFY(ExportTest::built(*world.studio));
    // The spy starts after the build, so the signals counted at the end are not those that
    // announced the build itself.
    QSignalSpy listed(&world.studio->builds(), &BuildsModel::runsChanged);
    const QString first = world.host().exportBuild(format);
    const QString second = world.host().exportBuild(format);
    QCOMPARE(QFileInfo(first).absolutePath(), world.home.path("Documents/WexaExports"));
    QVERIFY(first.endsWith(QLatin1Char('.') + format));
    // Dropping format.size() + 1 characters removes the extension with its dot: for "stl" that is
    // 4, so a first file Box.stl makes Box-2.stl the expected second.
    QCOMPARE(second, first.chopped(format.size() + 1) + QStringLiteral("-2.") + format);
    QVERIFY(QFileInfo(first).size() > 0);
    // One mesh in one format gives files of equal length, so a difference would mean that the
    // second export wrote something else or was cut short.
    QCOMPARE(QFileInfo(second).size(), QFileInfo(first).size());

    // Recorded on the shown build as the user's exports are, and the strip reads them again.
    const QList<ExportRecord> records = world.studio->builds().currentRun()->exports;
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).path, first);
    QCOMPARE(records.at(1).path, second);
    QCOMPARE(records.at(1).format, format);
    // The run in memory and the one read back from the store have to carry the same records; a
    // record added only to the window's copy would fail here.
    QCOMPARE(world.studio->store().list(world.box).first().exports, records);
    // At least one signal for each export. The count is a lower bound, so further refreshes of the
    // list do no harm.
    QVERIFY(listed.size() >= 2);
}

// Each state names how far the window gets before the export: no script, a script without a build,
// or a script whose build is only a preview. The first two share one message.
void TestWindowHostExports::exportRefusals_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("failure");
    QTest::newRow("nothing open") << "closed"
                                  << "Nothing to export. Build first.";
    QTest::newRow("open, never built") << "open"
                                       << "Nothing to export. Build first.";
    QTest::newRow("a preview build")
        << "preview"
        << "Export failed: That card is coarse: a preview or a set from the script. Press Build "
           "for the final piece.";
}

void TestWindowHostExports::exportRefusals()
{
    QFETCH(QString, state);
    QFETCH(QString, failure);
    // For "open" the program path leads nowhere, so no build can come about once the script is
    // open and it stays never built. The other states use the real OpenSCAD.
    World world(state == QLatin1String("open") ? QStringLiteral("/nowhere/openscad")
                                               : StudioTest::openscad);
    if (state != QLatin1String("closed"))
        QVERIFY(StudioTest::opened(*world.studio, world.box));
    // The extra true asks for the coarse kind of build. There is a run and a mesh then, so the
    // refusal rests on the run being a preview and not on a lack of anything to export.
    if (state == QLatin1String("preview"))
        QVERIFY(ExportTest::built(*world.studio, true));
    // exportBuild throws before it returns, so its message is caught directly here, without the
    // waiting that the calls wrapped in HostTest::start need.
    QCOMPARE(
        TestErrors::failureOf([&] { world.host().exportBuild(QStringLiteral("stl")); }), failure);
    QCOMPARE(exportedFiles(world.home), QStringList());
    // This matters most in the preview row, where a run does exist: a refused export must leave no
    // record on it, just as it leaves no file in the folder.
    for (const Run &run : world.studio->store().list(world.box))
        QVERIFY(run.exports.isEmpty());
}

void TestWindowHostExports::sendToSlicer_data()
{
    QTest::addColumn<bool>("printer");
    QTest::newRow("the printer's slicer") << true;
    QTest::newRow("no printer: the first slicer") << false;
}

// The slicer is a small recording program, so the test can see what was really launched and with
// which arguments, beyond what the report says.
void TestWindowHostExports::sendToSlicer()
{
    QFETCH(bool, printer);
    World world;
    QVERIFY(StudioTest::opened(*world.studio, world.box));
    QVERIFY(ExportTest::built(*world.studio));
    QTemporaryDir records;
    // The folder is declared before the recorder that keeps its files there, so it is destroyed
    // after it.
    const LaunchTestSupport::Recorder recorder(records.filePath(QStringLiteral("calls")));
    QVERIFY(recorder.ready());
    // A slicer's target is a command line, not a bare path. The quotes keep the program one word
    // when its path holds spaces.
    const Slicer recording {QUuid::createUuid(), QStringLiteral("Recorder"),
        QLatin1Char('"') + recorder.program() + QLatin1Char('"')};
    world.studio->services().setSlicers({recording});
    // With no default slicer set, the choice can come only from the printer's slicer name or,
    // without a printer, from the first slicer in the list.
    world.studio->services().setDefaultSlicer({});
    world.studio->services().setPrinters(
        printers(printer ? std::optional(recording.name) : std::nullopt));

    // The report comes back without waiting for the slicer to do its work, which is why the
    // recorder is waited for before its arguments are read.
    const AgentHost::SlicerReport report = world.host().sendToSlicer();
    QCOMPARE(report.slicer, recording.name);
    QCOMPARE(report.printer,
        printer ? world.studio->services().printers().printer()->name
                : QStringLiteral("no printer selected"));
    QVERIFY(recorder.waitForRun());
    // The command line held the program alone, so the exported file is its one argument. It has to
    // be the very path given in the report.
    QCOMPARE(recorder.arguments(), QStringList {report.file});
    // The part is a box: six faces of two triangles each make 12. Reading the file back shows that
    // the slicer was handed a complete STL.
    QCOMPARE(StlMesh::fromData(Home::contents(report.file)).triangleCount(), 12);
    // A successful hand-off counts as an export of the shown build and is recorded like one,
    // always as "stl" here since the caller names no format.
    const QList<ExportRecord> stored = world.studio->builds().currentRun()->exports;
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().path, report.file);
    QCOMPARE(stored.first().format, QStringLiteral("stl"));
}

// The slicers column holds command lines, one for each slicer to configure. The files column is
// the number of exported files left behind by the refusal.
void TestWindowHostExports::sendRefusals_data()
{
    QTest::addColumn<QStringList>("slicers");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("files");
    QTest::newRow("no slicers: before any file")
        << QStringList() << "No slicer is configured. Add one in Settings." << 0;
    QTest::newRow("an empty command line: the copy stays")
        << QStringList {"  "} << "Send failed: No command set for S. Add one in Settings." << 1;
}

void TestWindowHostExports::sendRefusals()
{
    QFETCH(QStringList, slicers);
    QFETCH(QString, failure);
    QFETCH(int, files);
    World world;
    QVERIFY(StudioTest::opened(*world.studio, world.box));
    QVERIFY(ExportTest::built(*world.studio));
    QList<Slicer> list;
    // Every slicer is called S, the name the printer asks for below. In the row without slicers
    // that name finds nothing, so the refusal comes before an export is made.
    for (const QString &target : slicers)
        list.append({QUuid::createUuid(), QStringLiteral("S"), target});
    world.studio->services().setSlicers(list);
    world.studio->services().setPrinters(printers(QStringLiteral("S")));
    QCOMPARE(TestErrors::failureOf([&] { world.host().sendToSlicer(); }), failure);
    // The two rows part here: 0 files when no slicer could be chosen, 1 when the file was already
    // written and only the launch failed on the blank command line.
    QCOMPARE(exportedFiles(world.home).size(), files);
    // No record is kept in either row, not even where the file stays: a send is recorded only when
    // the launch worked. The store is checked as well as the run in memory.
    QVERIFY(world.studio->builds().currentRun()->exports.isEmpty());
    QVERIFY(world.studio->store().list(world.box).first().exports.isEmpty());
}

// Parents are relative to the test's home folder. The second row shows that a folder below the
// library folder is accepted as well as the library folder itself.
void TestWindowHostExports::createProjectJoinsTheLibraryAndOpens_data()
{
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<QString>("parent");
    QTest::newRow("new, in the library folder") << false << "Documents/Tolvan";
    QTest::newRow("new, in a folder inside it") << false << "Documents/Tolvan/Ideas";
    QTest::newRow("a copy, in the library folder") << true << "Documents/Tolvan";
}

void TestWindowHostExports::createProjectJoinsTheLibraryAndOpens()
{
    QFETCH(bool, duplicate);
    QFETCH(QString, parent);
    World world;
    // The window is started with no script open, so the script found open at the end can only be
    // the new project's.
    QVERIFY(StudioTest::started(*world.studio));
    const QString folder = world.home.path(parent);
    // mkpath also succeeds for a folder that is there already, so the same line serves the library
    // folder and the Ideas folder inside it.
    QVERIFY(QDir().mkpath(folder));
    LibraryModel &library = world.studio->library();
    const QString libraryFolder = library.libraryFolder();
    // Making a project is a task that ends later: HostTest::start sets it going and keeps its
    // value or its error, and finished waits for one of them.
    const auto making = HostTest::start(duplicate
            ? world.host().duplicateProject(world.box, QStringLiteral("Box Two"), folder)
            : world.host().createProject(QStringLiteral("Shelf"), folder));
    QVERIFY(HostTest::finished(making));
    // The error is compared first, so a failure shows its own text and the value is not
    // dereferenced when there is none.
    QCOMPARE(making->error, std::nullopt);
    const QString script = *making->value;
    QCOMPARE(script,
        folder
            + (duplicate ? QStringLiteral("/Box Two/src/main.scad")
                         : QStringLiteral("/Shelf/src/main.scad")));
    QVERIFY(QFileInfo::exists(script));
    // The two scripts already in the library keep their places at the front. Where the new one
    // lands behind them is left open, so the next check asks only that it is there.
    QCOMPARE(library.imported().mid(0, 2), (QStringList {world.box, world.lid}));
    QVERIFY(library.imported().contains(script));
    // The saved setting has to match the list in memory, or the new project would be missing from
    // the library at the next start.
    QCOMPARE(world.home.defaults().stringListValue(QStringLiteral("imported")), library.imported());
    QCOMPARE(world.studio->scriptModel().script(), script);
    // The new-model sheet keeps the user's folder.
    QCOMPARE(library.libraryFolder(), libraryFolder);
    QCOMPARE(world.home.defaults().stringValue(QStringLiteral("libraryFolder")), libraryFolder);
}

// An empty parent stands for the home folder itself. The link row has a path that starts like one
// inside the library, though the folder it leads to lies outside.
void TestWindowHostExports::projectsOnlyInTheLibrary_data()
{
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<QString>("parent");
    QTest::newRow("new, in the home folder") << false << "";
    QTest::newRow("new, beside the library") << false << "Documents/Other";
    QTest::newRow("new, through a link out of the library") << false << "Documents/Tolvan/out";
    QTest::newRow("a copy, in the home folder") << true << "";
}

void TestWindowHostExports::projectsOnlyInTheLibrary()
{
    QFETCH(bool, duplicate);
    QFETCH(QString, parent);
    World world;
    QVERIFY(StudioTest::started(*world.studio));
    const QString outside = world.home.path(QStringLiteral("Documents/Other"));
    QVERIFY(QDir().mkpath(outside));
    // QFile::link takes the target first and the link's own place second. A check that compared
    // only the text of the paths would let this folder through, so the link has to be followed.
    QVERIFY(QFile::link(outside, world.home.path(QStringLiteral("Documents/Tolvan/out"))));
    const QString folder = world.home.path(parent);
    const QStringList imported = world.studio->library().imported();
    const auto making = HostTest::start(duplicate
            ? world.host().duplicateProject(world.box, QStringLiteral("Box Two"), folder)
            : world.host().createProject(QStringLiteral("Shelf"), folder));
    // The message repeats the folder as the caller gave it, but names the library by its identity,
    // the form in which the library compares places.
    QCOMPARE(HostTest::failure(making),
        QStringLiteral("Cannot make a project in ") + folder
            + QStringLiteral(". New projects go in the library folder or a folder that holds the "
                             "library's projects: ")
            + Library::identity(world.library()) + QLatin1Char('.'));
    // Both possible names are looked for in every row. In the link row this lists the folder the
    // link points to, so a project made through the link would be seen.
    QCOMPARE(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).contains("Shelf"), false);
    QCOMPARE(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).contains("Box Two"), false);
    QCOMPARE(world.studio->library().imported(), imported);
    QCOMPARE(world.studio->scriptModel().script(), std::nullopt);
}

// The second call repeats the first word for word. It has to fail, leave the list of scripts
// unchanged and keep the first project open.
void TestWindowHostExports::aTakenNameLeavesTheLibraryAsItWas()
{
    World world;
    QVERIFY(StudioTest::started(*world.studio));
    const auto first
        = HostTest::start(world.host().createProject(QStringLiteral("Shelf"), world.library()));
    QVERIFY(HostTest::finished(first));
    QCOMPARE(first->error, std::nullopt);
    // Taken after the first project has joined, so the later comparison covers only what the
    // refused call might have changed.
    const QStringList imported = world.studio->library().imported();
    const auto second
        = HostTest::start(world.host().createProject(QStringLiteral("Shelf"), world.library()));
    QCOMPARE(HostTest::failure(second),
        QStringLiteral("A project called Shelf is already in that folder. Pick another name."));
    QCOMPARE(world.studio->library().imported(), imported);
    QCOMPARE(world.studio->scriptModel().script(), *first->value);
}

// The decision rests on the extension alone, without regard to case: main.scad and PART.SCAD bring
// a scan, README.md does not.
void TestWindowHostExports::didWriteRescansForScripts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("rescans");
    QTest::newRow("a script") << "Documents/Tolvan/Box/src/main.scad" << true;
    QTest::newRow("a script, upper-case extension") << "Documents/Tolvan/Box/src/PART.SCAD" << true;
    QTest::newRow("a note") << "Documents/Tolvan/Box/README.md" << false;
}

void TestWindowHostExports::didWriteRescansForScripts()
{
    QFETCH(QString, file);
    QFETCH(bool, rescans);
    World world;
    QVERIFY(StudioTest::started(*world.studio));
    LibraryModel &library = world.studio->library();
    // Starting the window sets off a scan of its own. Both waits come before the spy is made, so
    // that scan's signal is not counted as one caused by didWrite.
    QTRY_VERIFY(!library.entries().isEmpty());
    QVERIFY(StudioTest::ended(world.studio->tasks().scan));
    QSignalSpy rescanned(&library, &LibraryModel::rescanned);
    // Only the path is handed over. The test does not write the file first, because the call
    // merely tells the window that a write took place.
    world.host().didWrite(world.home.path(file));
    QVERIFY(StudioTest::ended(world.studio->tasks().scan));
    // Exactly one scan for a script. The wait before it gives an unwanted scan after a note time
    // to end and be counted.
    QCOMPARE(rescanned.count(), rescans ? 1 : 0);
}

// Each command leaves a file called ran in its folder when it runs. A refusal names the command
// again, so the agent can tell which of its requests was turned down.
void TestWindowHostExports::runCommandAsksThenRuns_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ran");
    const QString refused = QStringLiteral("The user did not allow this command, so nothing ran: ");
    // The answer starts with a status line, then the output. A status other than 0 is still an
    // answer and not an error, and a quiet command gives the status line alone.
    QTest::newRow("allowed, quiet, status 3") << "run"
                                              << "touch ran; exit 3"
                                              << "exit 3\n"
                                              << true;
    // The shell gets the two characters \n inside the quotes and printf turns them into a line
    // break, so the output is "a", a break and "b" after the status line.
    QTest::newRow("allowed, with output") << "run"
                                          << "touch ran; printf 'a\\nb'"
                                          << "exit 0\na\nb" << true;
    QTest::newRow("not allowed: nothing runs") << "refuse"
                                               << "touch ran" << refused + "touch ran" << false;
    QTest::newRow("the caller goes first: withdrawn, nothing runs")
        << "cancel"
        << "touch ran" << refused + "touch ran" << false;
}

// Nothing may run until the user has answered, so the test looks at the pending request first,
// then answers it or withdraws it through the caller.
void TestWindowHostExports::runCommandAsksThenRuns()
{
    QFETCH(QString, reply);
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(bool, ran);
    World world;
    const QString folder = world.home.path(QStringLiteral("Documents/Tolvan/Box"));
    Approvals &approvals = world.studio->approvals();
    // A default caller is the chat, as the asker check below shows, and it brings its own cancel
    // flag.
    const ToolCaller caller;
    const auto running = HostTest::start(world.host().runCommand(command, folder, caller));
    QTRY_VERIFY(approvals.pendingCommand());
    QCOMPARE(approvals.pendingCommand()->command, command);
    QCOMPARE(approvals.pendingCommand()->folder, folder);
    QCOMPARE(approvals.pendingCommand()->asker, ToolCaller::Kind::chat);
    QVERIFY(!running->done());
    // Cancelling while the question is still open takes the question away and ends the call with
    // the same text as a refusal.
    if (reply == QLatin1String("cancel"))
        caller.cancel->cancel();
    else
        approvals.answerCommand(reply == QLatin1String("run"));
    QVERIFY(HostTest::finished(running));
    QCOMPARE(approvals.pendingCommand(), std::nullopt);
    // One comparison covers both ways of ending: the value if there is one, otherwise the error,
    // otherwise an empty string, which matches no row.
    QCOMPARE(running->value.value_or(running->error.value_or(QString())), answer);
    // The command names the file without a path, so finding it here also shows that the command
    // ran in the folder asked for.
    QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/ran")), ran);
}

void TestWindowHostExports::aRunningCommandLeavesTheWindowResponsive()
{
    World world;
    const QString folder = world.home.path(QStringLiteral("Documents/Tolvan/Box"));
    const auto running
        = HostTest::start(world.host().runCommand(QStringLiteral("sleep 1"), folder, {}));
    QTRY_VERIFY(world.studio->approvals().pendingCommand());
    QElapsedTimer clock;
    int ticks = 0;
    // The timer is declared after the counter and the call that its handler uses, so it is
    // destroyed first and cannot fire into variables that are gone.
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        if (!running->done())
            ++ticks;
    });
    // A tick every 50 ms gives about 20 during the one second of sleep. The test asks for 10,
    // which leaves room for a slow machine, while a blocked event loop would give next to none.
    tick.start(50);
    clock.start();
    world.studio->approvals().answerCommand(true);
    // Answering returns at once; the events go on while the command sleeps.
    QVERIFY(clock.elapsed() < 500);
    QVERIFY(HostTest::finished(running));
    // At least the full second has to pass, which shows that the command really slept and the
    // ticks were counted beside it.
    QVERIFY(clock.elapsed() >= 1000);
    QCOMPARE(*running->value, QStringLiteral("exit 0\n"));
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
}

void TestWindowHostExports::aCancelledCallerStopsItsCommand()
{
    World world;
    const QString folder = world.home.path(QStringLiteral("Documents/Tolvan/Box"));
    const ToolCaller caller;
    // The command marks its beginning and its end: started appears as soon as it runs, late only
    // if the 30 seconds of sleep are allowed to finish and the shell goes on.
    const auto running = HostTest::start(world.host().runCommand(
        QStringLiteral("touch started; sleep 30; touch late"), folder, caller));
    QTRY_VERIFY(world.studio->approvals().pendingCommand());
    world.studio->approvals().answerCommand(true);
    // Cancelling before this file exists could withdraw a command that had not begun. Waiting for
    // it makes sure that a running command is the one being stopped.
    QTRY_VERIFY(QFileInfo::exists(folder + QStringLiteral("/started")));
    QVERIFY(!running->done());
    QElapsedTimer clock;
    clock.start();
    caller.cancel->cancel();
    QVERIFY(HostTest::finished(running));
    // The limit is the grace period in whole seconds plus five more, in milliseconds: a grace of
    // 2000 would allow 7000. A stop that waited for the sleep instead would take about 30 seconds.
    QVERIFY(clock.elapsed() < 1000 * (ShellCommand::graceMs / 1000 + 5));
    QCOMPARE(running->value, std::nullopt);
    // A command stopped midway ends with the text of TaskCancelled, unlike one withdrawn before it
    // ran, which ends with the refusal text.
    QCOMPARE(running->error, QString::fromUtf8(TaskCancelled().what()));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/late")));
}

// In the "locked" row the open script stays read only while a different one is written, so the
// answer has to come from the script being written and not from the one on the stage.
void TestWindowHostExports::allowWriteWithoutAsking_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("otherFile");
    QTest::newRow("nothing open, the script writable") << "closed" << false;
    QTest::newRow("another script of the library, writable") << "locked" << true;
    QTest::newRow("the open script, writable") << "writable" << false;
}

void TestWindowHostExports::allowWriteWithoutAsking()
{
    QFETCH(QString, state);
    QFETCH(bool, otherFile);
    World world;
    if (state != QLatin1String("closed"))
        QVERIFY(StudioTest::opened(*world.studio, world.box));
    // For the open script the switch is set on the model itself; the values file is used below
    // only for scripts that are not open.
    if (state == QLatin1String("writable"))
        world.studio->scriptModel().setEditingAllowed(true);
    // A script that is not open answers by the switch in its values file.
    if (otherFile || state == QLatin1String("closed"))
        Home::write(ScriptSettings::url(otherFile ? world.lid : world.box),
            QStringLiteral("{\"editable\": true}"));
    // Made after the switches are set, so any signal it counts would come from allowWrite asking
    // the user.
    QSignalSpy asked(&world.studio->approvals(), &Approvals::pendingWriteChanged);
    const auto allowing = HostTest::start(world.host().allowWrite(
        otherFile ? world.lid : world.box, StudioTest::boxScript(50), ToolCaller {}));
    // HostTest::failure gives this text for a call that ended without an error, so one comparison
    // serves success and failure alike.
    QCOMPARE(HostTest::failure(allowing), QStringLiteral("(it succeeded)"));
    QCOMPARE(asked.size(), 0);
    // Leave to write another script must not unlock the open one: only the row that switched it on
    // beforehand may show it as writable.
    QCOMPARE(world.studio->scriptModel().editingAllowed(), state == QLatin1String("writable"));
}

// The changed column is the number of lines the question mentions, with removed and added lines
// both counted: a replaced line counts 2, an appended one 1.
void TestWindowHostExports::allowWriteAsksForTheLockedScript_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("changed");
    QTest::addColumn<QString>("failure");
    const QString kept
        = QStringLiteral("The user kept main.scad read only, so nothing was written. "
                         "Ask them to make it writable on the stage if they want "
                         "the change.");
    // One line replaced: removed and added.
    QTest::newRow("allowed") << StudioTest::boxScript(50) << "allow" << 2 << "(it succeeded)";
    QTest::newRow("kept read only") << StudioTest::boxScript(50) << "keep" << 2 << kept;
    // No line differs here, yet the request says 1, so the user is never asked about a change of 0
    // lines.
    QTest::newRow("the same text asks about 1 line")
        << StudioTest::boxScript() << "allow" << 1 << "(it succeeded)";
    QTest::newRow("a line added") << StudioTest::boxScript() + "sphere(2);\n"
                                  << "allow" << 1 << "(it succeeded)";
    QTest::newRow("the caller goes: the request is withdrawn")
        << StudioTest::boxScript(50) << "cancel" << 2 << kept;
}

void TestWindowHostExports::allowWriteAsksForTheLockedScript()
{
    QFETCH(QString, text);
    QFETCH(QString, answer);
    QFETCH(int, changed);
    QFETCH(QString, failure);
    World world;
    QVERIFY(StudioTest::opened(*world.studio, world.box));
    QVERIFY(!world.studio->scriptModel().editingAllowed());
    Approvals &approvals = world.studio->approvals();
    // The caller is named as an MCP client, which is not the default, so the asker check below
    // shows that the kind is passed on to the question.
    const ToolCaller caller {ToolCaller::Kind::mcpClient, CancelFlag::make()};
    const auto allowing = HostTest::start(world.host().allowWrite(world.box, text, caller));
    QTRY_VERIFY(approvals.pendingWrite());
    QCOMPARE(approvals.pendingWrite()->script, world.box);
    QCOMPARE(approvals.pendingWrite()->changed, changed);
    QCOMPARE(approvals.pendingWrite()->asker, ToolCaller::Kind::mcpClient);
    QVERIFY(!allowing->done());
    if (answer == QLatin1String("cancel"))
        caller.cancel->cancel();
    else
        approvals.answerWrite(answer == QLatin1String("allow"));
    QCOMPARE(HostTest::failure(allowing), failure);
    QCOMPARE(approvals.pendingWrite(), std::nullopt);
    // Saying yes turns on the script's own editing switch, the same one the user has on the stage,
    // so the permission shows in the window afterwards.
    QCOMPARE(world.studio->scriptModel().editingAllowed(), answer == QLatin1String("allow"));
    // Only the writer writes; asking leaves the file as it was.
    QCOMPARE(QString::fromUtf8(Home::contents(world.box)), StudioTest::boxScript());
}

// The class with Q_OBJECT lives in this .cpp and not in a header, so the code moc generates for it
// is included below, where the class is already defined.
TOLVAN_TEST_MAIN(TestWindowHostExports)
#include "tst_windowhostexports.moc"
