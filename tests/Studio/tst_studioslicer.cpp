// Handing the shown build to a slicer: the slicer the current printer asks for, and a real
// program started through the launcher with the STL copy, recorded on the build.

#include "ExportFixture.h"
#include "Launch/LaunchTestSupport.h"
#include "TolvanTest.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

using LaunchTestSupport::Recorder;
using StudioTest::Home;

namespace {

// The default target is the command true, which exits at once with success, for tests that care
// about the choice of slicer and not its start. Each call makes a fresh id, so two slicers of one
// name are still distinct entries.
Slicer slicer(const QString &name, const QString &target = QStringLiteral("true"))
{
    return {QUuid::createUuid(), name, target};
}

// The catalogue with its current printer naming the slicer.
PrinterList printerNaming(const QString &slicerName)
{
    // A default list already has a current printer, so the optional can be read directly. The
    // changed printer is put back over its own entry. An empty slicer name means that the printer
    // asks for none, and the default slicer then decides.
    PrinterList list;
    Printer current = *list.printer();
    current.slicer = slicerName;
    list.upsert(current);
    return list;
}

} // namespace

// The tests work on a temporary home and go from finding slicers, through choosing one, to
// starting it on a copy of the build. The choice depends on three settings together: the slicer
// list, the current printer's slicer name and the default slicer. Failed sends come last, with
// what they leave behind in the status, the prompts, the export folder and the store.
class TestStudioSlicer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aFirstStartFindsTheInstalledSlicers_data();
    void aFirstStartFindsTheInstalledSlicers();
    void theSlicerOfThePrinter_data();
    void theSlicerOfThePrinter();
    void sendingStartsTheSlicerOnACopy_data();
    void sendingStartsTheSlicerOnACopy();
    void failedSends_data();
    void failedSends();
};

void TestStudioSlicer::aFirstStartFindsTheInstalledSlicers_data()
{
    // The optional tells a default that was never stored, where the first slicer found is taken,
    // from one the user chose earlier, which the search must not replace.
    QTest::addColumn<std::optional<QString>>("storedDefault");
    QTest::addColumn<QString>("defaultSlicer");
    QTest::newRow("no default stored: the first found")
        << std::optional<QString>() << QStringLiteral("OrcaSlicer");
    QTest::newRow("the stored default")
        << std::optional<QString>(QStringLiteral("PrusaSlicer")) << QStringLiteral("PrusaSlicer");
}

void TestStudioSlicer::aFirstStartFindsTheInstalledSlicers()
{
    QFETCH(std::optional<QString>, storedDefault);
    QFETCH(QString, defaultSlicer);
    Home home;
    home.skipSamples();
    // Desktop entries are written before the window starts, because the search runs during the
    // start. The entry expected second is written first, so the order of the result cannot come
    // from the order of writing. One entry declares STL and the other 3MF, and both are to be
    // found.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QVERIFY(LaunchTestSupport::writeEntry(
        data, "test-prusa.desktop", "PrusaSlicer", "/bin/true %f", "model/stl;"));
    QVERIFY(LaunchTestSupport::writeEntry(
        data, "test-orca.desktop", "OrcaSlicer", "/bin/true %f", "model/3mf;"));
    if (storedDefault)
        home.defaults().setString(QStringLiteral("defaultSlicer"), *storedDefault);
    auto studio = home.start();
    const ServiceSettings &services = studio->services();
    // Found off the main thread, in the catalogue's order, and then stored.
    QTRY_COMPARE(services.slicers().size(), 2);
    QCOMPARE(services.slicers().at(0).name, QStringLiteral("OrcaSlicer"));
    QCOMPARE(services.slicers().at(0).target, QStringLiteral("test-orca.desktop"));
    QCOMPARE(services.slicers().at(1).name, QStringLiteral("PrusaSlicer"));
    QCOMPARE(services.defaultSlicer(), defaultSlicer);
    // The list is copied because services refers into the window that is destroyed on the next
    // line.
    const QList<Slicer> found = services.slicers();
    studio.reset();
    studio = home.start();
    QCOMPARE(studio->services().slicers(), found);
}

void TestStudioSlicer::theSlicerOfThePrinter_data()
{
    QTest::addColumn<QStringList>("slicers");
    QTest::addColumn<QString>("printerNames");
    QTest::addColumn<QString>("defaultSlicer");
    QTest::addColumn<std::optional<QString>>("chosen");
    QTest::addColumn<std::optional<QString>>("missing");
    // The rows fix the order of choice: the printer's slicer, then the default, then the first in
    // the list. A name that is set but not listed does not fall through. With printer D and
    // default C the answer is no slicer and D reported missing, not C. An empty list reports
    // nothing missing, even though printer and default both name B.
    const QStringList abc {"A", "B", "C"};
    QTest::newRow("the printer's own")
        << abc << "B"
        << "C" << std::optional<QString>("B") << std::optional<QString>();
    QTest::newRow("the default") << abc << ""
                                 << "C" << std::optional<QString>("C") << std::optional<QString>();
    QTest::newRow("no default: the first")
        << abc << ""
        << "" << std::optional<QString>("A") << std::optional<QString>();
    QTest::newRow("the printer's is gone")
        << abc << "D"
        << "C" << std::optional<QString>() << std::optional<QString>("D");
    QTest::newRow("the default is gone")
        << abc << ""
        << "E" << std::optional<QString>() << std::optional<QString>("E");
    QTest::newRow("no slicers") << QStringList() << "B"
                                << "B" << std::optional<QString>() << std::optional<QString>();
}

void TestStudioSlicer::theSlicerOfThePrinter()
{
    QFETCH(QStringList, slicers);
    QFETCH(QString, printerNames);
    QFETCH(QString, defaultSlicer);
    QFETCH(std::optional<QString>, chosen);
    QFETCH(std::optional<QString>, missing);
    Home home;
    home.skipSamples();
    auto studio = home.start();
    QList<Slicer> list;
    for (const QString &name : slicers)
        list.append(slicer(name));
    studio->services().setSlicers(list);
    studio->services().setPrinters(printerNaming(printerNames));
    studio->services().setDefaultSlicer(defaultSlicer);
    const std::optional<Slicer> found = studio->slicerHandOff().sendSlicer();
    // The found slicer is reduced to its name, as the rows know names while the ids are made anew
    // on each run.
    QCOMPARE(found ? std::optional(found->name) : std::nullopt, chosen);
    QCOMPARE(studio->slicerHandOff().missingSlicer(), missing);

    // What was set is stored and read again by the next start.
    studio.reset();
    studio = home.start();
    QCOMPARE(studio->services().slicers(), list);
    QCOMPARE(studio->services().printers(), printerNaming(printerNames));
    QCOMPARE(studio->services().defaultSlicer(), defaultSlicer);
}

void TestStudioSlicer::sendingStartsTheSlicerOnACopy_data()
{
    QTest::addColumn<bool>("desktopEntry");
    QTest::addColumn<bool>("chooseIt");
    QTest::newRow("command line, the printer's slicer") << false << false;
    QTest::newRow("desktop entry, chosen in the menu") << true << true;
}

// The recorder is a real program that writes down its arguments, so the test sees what a slicer
// would receive. It sends the same build twice, to a different recorder each time, and then
// compares the files, the stored exports and the current run.
void TestStudioSlicer::sendingStartsTheSlicerOnACopy()
{
    QFETCH(bool, desktopEntry);
    QFETCH(bool, chooseIt);
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    QVERIFY(ExportTest::built(*studio));
    QTemporaryDir records;
    // Two recorders keep the sends apart: waiting on the second cannot be satisfied by what the
    // first one recorded.
    const QList<Recorder> recorders {
        Recorder(records.filePath("first")), Recorder(records.filePath("second"))};
    QVERIFY(recorders[0].ready() && recorders[1].ready());
    // The program path is quoted so that a space in it does not split it into two arguments. A
    // command line has no placeholder and gets the file appended, while a desktop entry gets it in
    // place of %f; both rows therefore expect --gui followed by the copy.
    QString target = QLatin1Char('"') + recorders[0].program() + QStringLiteral("\" --gui");
    if (desktopEntry) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(LaunchTestSupport::writeEntry(data, "tolvan-recorder.desktop", "Recorder",
            target + QStringLiteral(" %f"), "model/stl;"));
        target = QStringLiteral("tolvan-recorder.desktop");
    }
    const Slicer recording = slicer(QStringLiteral("Recorder"), target);
    // The other slicer is both first in the list and the default, so the recorder can be reached
    // only through the printer's name or the explicit choice.
    studio->services().setSlicers({slicer(QStringLiteral("Other")), recording});
    studio->services().setPrinters(printerNaming(chooseIt ? QString() : recording.name));
    studio->services().setDefaultSlicer(QStringLiteral("Other"));

    const Run run = *studio->builds().currentRun();
    studio->slicerHandOff().sendToSlicer(chooseIt ? std::optional(recording) : std::nullopt);
    QVERIFY(recorders[0].waitForRun());
    const QStringList arguments = recorders[0].arguments();
    QCOMPARE(arguments.size(), 2);
    QCOMPARE(arguments.first(), QStringLiteral("--gui"));
    const QString copy = arguments.last();
    QCOMPARE(QFileInfo(copy).absolutePath(), home.path(QStringLiteral("Documents/WexaExports")));
    QVERIFY(copy.endsWith(QLatin1String(".stl")));
    // A box has six faces of two triangles each, so 12 triangles show that the copy is the whole
    // mesh.
    QCOMPARE(StlMesh::fromData(Home::contents(copy)).triangleCount(), 12);
    QCOMPARE(studio->builds().status(), StudioStatus::done());

    // A second send makes a second copy beside the first; both are recorded.
    Slicer again = recording;
    // The second send keeps the slicer's id and name. A command line gets a new target, while a
    // desktop entry keeps its target and has the file behind it rewritten. Neither form passes
    // --gui now, so the copy is the single argument.
    again.target = desktopEntry ? recording.target
                                : QLatin1Char('"') + recorders[1].program() + QStringLiteral("\"");
    if (desktopEntry) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(LaunchTestSupport::writeEntry(data, "tolvan-recorder.desktop", "Recorder",
            QLatin1Char('"') + recorders[1].program() + QStringLiteral("\" %f"), "model/stl;"));
    }
    studio->services().setSlicers({again});
    studio->slicerHandOff().sendToSlicer(again);
    QVERIFY(recorders[1].waitForRun());
    // Chopping four characters takes off .stl, so a first copy named Box.stl would be followed by
    // Box-2.stl.
    QCOMPARE(recorders[1].arguments(), QStringList {copy.chopped(4) + QStringLiteral("-2.stl")});
    QStringList recorded;
    const QList<ExportRecord> stored = studio->store().list(script).first().exports;
    for (const ExportRecord &record : stored) {
        QCOMPARE(record.format, QStringLiteral("stl"));
        recorded.append(record.path);
    }
    QCOMPARE(recorded, (QStringList {copy, copy.chopped(4) + QStringLiteral("-2.stl")}));
    // Sending adds its records to the run that was shown and must not create or select another.
    QCOMPARE(studio->builds().currentRun()->id, run.id);
    QCOMPARE(studio->builds().currentRun()->exports.size(), 2);
}

void TestStudioSlicer::failedSends_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("printerNames");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("copied");
    // A slicer that cannot be started is also told in the window; a refusal before any start
    // is only the status.
    QTest::newRow("no command") << "  "
                                << "S" << false
                                << "Send failed: No command set for S. Add one in Settings."
                                << true;
    QTest::newRow("no such program")
        << "tolvan-no-such-slicer --x"
        << "S" << false
        << "Send failed: Cannot start “S”. The program “tolvan-no-such-slicer” is not on the "
           "search path."
        << true;
    QTest::newRow("the printer's slicer is gone")
        << "true"
        << "Gone" << false
        << "Cannot send to “Gone”. No slicer of that name is set up any more: choose another for "
           "this printer in Settings."
        << false;
    QTest::newRow("a preview")
        << "true"
        << "S" << true
        << "A card that is not exportable cannot go to a slicer. Press Build for the final piece."
        << false;
}

void TestStudioSlicer::failedSends()
{
    QFETCH(QString, target);
    QFETCH(QString, printerNames);
    QFETCH(bool, preview);
    QFETCH(QString, message);
    QFETCH(bool, copied);
    // In these rows a copy exists exactly when a start was attempted, because the copy is written
    // before the slicer is started. One column therefore serves both expectations.
    const bool started = copied;
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    QVERIFY(ExportTest::built(*studio, preview));
    studio->services().setSlicers({slicer(QStringLiteral("S"), target)});
    studio->services().setPrinters(printerNaming(printerNames));

    studio->slicerHandOff().sendToSlicer();
    QCOMPARE(studio->builds().status(), StudioStatus::failed(message));
    QCOMPARE(home.prompts().told, started ? QStringList {message} : QStringList());
    const QDir folder(home.path(QStringLiteral("Documents/WexaExports")));
    // QDir lists nothing for a folder that does not exist, so the count of 0 also holds when the
    // refusal came before the export folder was made.
    QCOMPARE(folder.entryList(QDir::Files).size(), copied ? 1 : 0);
    // The copy may stay on disk after a failed start, but the build must not list it as an export.
    QVERIFY(studio->store().list(script).first().exports.isEmpty());
}

TOLVAN_TEST_MAIN(TestStudioSlicer)
#include "tst_studioslicer.moc"
