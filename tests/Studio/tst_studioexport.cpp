// Exporting builds of the open script with the real OpenSCAD into a temporary folder: one build
// as STL or 3MF, a stack, the plates of a multi-plate script, and the refusals. Every file
// written is read back by PrusaSlicer and lib3mf.

#include "ExportFixture.h"
#include "Meshes/PeerPrograms.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Meshes/ZipArchive.h"
#include "WexaCore/Printing/BambuProfiles.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/Json.h"

#include <QDir>
#include <QFileInfo>

using StudioTest::Home;

namespace {

// Two plates: a 20 x 10 x 5 box and a 6 x 6 x 8 block.
QString platesScript()
{
    // The width changes the first plate only, so tests can tell builds apart by it while the
    // second plate stays 6 x 6 x 8. The calls at the end draw both plates side by side, which
    // gives an ordinary build of the whole script a mesh as well.
    return QStringLiteral("width = 20; // [10:100]\n"
                          "module mw_plate_1() { cube([width, 10, 5]); }\n"
                          "module mw_plate_2() { cube([6, 6, 8]); }\n"
                          "mw_plate_1();\n"
                          "translate([40, 0, 0]) mw_plate_2();\n");
}

// The size PrusaSlicer reads of each object of the file, "x y z" in whole millimetres.
QStringList sizes(const QString &file, QString *error)
{
    // One text for each object, in the order the peer program's reader gives them: a box of 20 x
    // 10 x 5 becomes "20 10 5". Rounding takes out the noise of floating point, so differences
    // below half a millimetre do not show. An axis missing from the output reads as 0 and fails
    // the comparison.
    QStringList found;
    for (const QHash<QString, QString> &object : PeerPrograms::prusaInfo(file, error)) {
        QStringList axes;
        for (const char *axis : {"size_x", "size_y", "size_z"})
            axes.append(QString::number(qRound(object.value(axis).toDouble())));
        found.append(axes.join(QLatin1Char(' ')));
    }
    return found;
}

// The triangle counts lib3mf reads of each build item.
QList<int> triangles(const QString &file, QString *error)
{
    // The count is the second field of an item's line, fields being parted by single spaces. A
    // plain box gives 12: six faces of two triangles each.
    QList<int> counts;
    for (const QString &item :
        PeerPrograms::lib3mfItems(QStringLiteral(TOLVAN_LIB3MF_CHECK), file, error))
        counts.append(item.section(QLatin1Char(' '), 1, 1).toInt());
    return counts;
}

// The print settings inside a 3MF package, or nothing when the package has no such entry. Callers
// use the difference to tell a 3MF written with a printer profile from one written without.
std::optional<QJsonObject> projectSettings(const QString &file)
{
    const ZipArchive package(PeerPrograms::readAll(file));
    const QString name = QStringLiteral("Metadata/project_settings.config");
    if (!package.names().contains(name))
        return std::nullopt;
    return Json::parseObject(package.read(name));
}

// What one test works on. The order of the members matters: the studio is destroyed before the
// home it runs in, and the panel is a reference into the home, which has to exist first. Because
// of that reference a copy would still point into the old home, so the struct is handed around
// behind a pointer.
struct Started
{
    Home home;
    QString script;
    std::unique_ptr<Studio> studio;
    StudioTest::Prompts &panel = home.prompts();
};

// A studio over a new home with the script open.
std::unique_ptr<Started> start(const QString &text)
{
    // Gives null when the script could not be opened, so each caller checks the result before it
    // touches the studio.
    auto started = std::make_unique<Started>();
    started->home.skipSamples();
    started->script = started->home.project(QStringLiteral("Box"), text);
    started->studio = started->home.start();
    if (!StudioTest::opened(*started->studio, started->script))
        return nullptr;
    return started;
}

} // namespace

// The tests share no state: each one starts a studio over a home of its own. They steer an export
// by setting the panel's path, which is the place the user would choose, and then look at what the
// panel was asked, the files, the status and the records on the stored builds.
class TestStudioExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneBuild_data();
    void oneBuild();
    void aCopyTakesAFreeName();
    void aNameAtTheCapIsWritten();
    void printSettingsAreKeptPerScript();
    void profileWallsAreThePrintersOwn();
    void coarseBuildsAreRefused_data();
    void coarseBuildsAreRefused();
    void exportsAreRefusedDuringABatch_data();
    void exportsAreRefusedDuringABatch();
    void aGoodExportClearsAFailedOne_data();
    void aGoodExportClearsAFailedOne();
    void stack_data();
    void stack();
    void plates_data();
    void plates();
    void aBuildStopsThePlateExport();
};

// The size is what the written file must hold, not what was built: the build is 20 x 10 x 5 in
// every row, and a quarter turn on the bed swaps the first two numbers to "10 20 5". The profile
// column says whether print settings are expected in the package, so it is false for every STL.
void TestStudioExport::oneBuild_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("profile");
    // The file chosen is a symbolic link to a file elsewhere.
    QTest::addColumn<bool>("linked");
    QTest::newRow("stl") << "stl"
                         << "Bambu A1 mini" << false << "20 10 5" << false << false;
    QTest::newRow("stl, turned on the bed") << "stl"
                                            << "Prusa MK4S" << true << "10 20 5" << false << false;
    QTest::newRow("3mf with print settings")
        << "3mf"
        << "Bambu A1 mini" << false << "20 10 5" << true << false;
    QTest::newRow("3mf for a printer without a profile")
        << "3mf"
        << "Prusa MK4S" << true << "10 20 5" << false << false;
    QTest::newRow("stl onto a symbolic link")
        << "stl"
        << "Bambu A1 mini" << false << "20 10 5" << false << true;
    QTest::newRow("3mf onto a symbolic link")
        << "3mf"
        << "Bambu A1 mini" << false << "20 10 5" << true << true;
}

void TestStudioExport::oneBuild()
{
    QFETCH(QString, format);
    QFETCH(QString, printer);
    QFETCH(bool, turned);
    QFETCH(QString, size);
    QFETCH(bool, profile);
    QFETCH(bool, linked);
    auto s = start(StudioTest::boxScript());
    QVERIFY(s);
    Studio &studio = *s->studio;
    QVERIFY(ExportTest::built(studio));
    studio.services().setPrinters(ExportTest::printer(printer));
    // A turn of 90 degrees about the vertical leaves the height of 5 alone and is meant to reach
    // the exported file only; the stored mesh is checked further down.
    if (turned)
        studio.stageTools().setPlacement(Placement::identity().turned(90));
    // Both numbers are looked for in the package later, as the texts "5" and "35%".
    ExportSettings settings;
    settings.walls = 5;
    settings.infill = 35;
    studio.exports().saveExportSettings(settings);
    const Run run = *studio.builds().currentRun();
    const QStringList &offers = s->home.prompts().offered;

    const QString chosen = s->home.path(QStringLiteral("chosen/part.") + format);
    // Written through the link, as a script is saved: the file it names is replaced and the link
    // stays.
    const QString elsewhere = s->home.path(QStringLiteral("elsewhere/part.") + format);
    if (linked) {
        // The earlier text makes a missed write visible: if the export replaced the link instead
        // of its target, this file would keep it and differ from the chosen one.
        QVERIFY(TestFiles::write(elsewhere, "an earlier export"));
        // A link cannot be made in a folder that does not exist.
        QVERIFY(QDir().mkpath(QFileInfo(chosen).absolutePath()));
        QVERIFY(QFile::link(elsewhere, chosen));
    }
    s->panel.path = chosen;
    // The export is a coroutine; waitFor() runs the event loop until it has ended, so the checks
    // below see its final state.
    QCoro::waitFor(studio.buildExport().exportBuild(run, format));
    QCOMPARE(QFileInfo(chosen).isSymLink(), linked);
    if (linked)
        QCOMPARE(TestFiles::read(elsewhere), TestFiles::read(chosen));

    QCOMPARE(s->panel.asked.size(), 1);
    const ExportPlace asked = s->panel.asked.first();
    QCOMPARE(asked.kind, ExportPlace::Kind::file);
    // Nothing has been exported yet, so the panel opens at the default folder.
    QCOMPARE(asked.folder, s->home.path(QStringLiteral("Documents/WexaExports")));
    QVERIFY2(asked.fileName.startsWith(QLatin1String("Box_")), qPrintable(asked.fileName));
    QVERIFY(asked.fileName.endsWith(QLatin1Char('.') + format));
    QCOMPARE(asked.extension, format);
    QCOMPARE(studio.builds().status(), StudioStatus::done());

    QString error;
    QCOMPARE(sizes(chosen, &error), QStringList {size});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (format == QLatin1String("3mf")) {
        QCOMPARE(triangles(chosen, &error), QList<int> {12});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const std::optional<QJsonObject> written = projectSettings(chosen);
        // Only the printer with a profile gets settings in its package. The other row still writes
        // a valid 3MF, just without the entry.
        QCOMPARE(written.has_value(), profile);
        if (written) {
            QCOMPARE(written->value("wall_loops"), QJsonValue("5"));
            QCOMPARE(written->value("sparse_infill_density"), QJsonValue("35%"));
        }
        QCOMPARE(offers.size(), 1);
        QCOMPARE(offers.first(), chosen);
    } else {
        QCOMPARE(StlMesh::fromData(Home::contents(chosen)).triangleCount(), 12);
        QCOMPARE(offers.size(), 0);
    }

    // The build carries the record, the stored mesh is not turned, and the next export of the
    // script starts where this one went.
    const QList<Run> stored = studio.store().list(s->script);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().exports.size(), 1);
    QCOMPARE(stored.first().exports.first().format, format);
    QCOMPARE(stored.first().exports.first().path, chosen);
    // The model's copy of the build has to follow the store, or the window would show the build
    // without its export.
    QCOMPARE(studio.builds().currentRun()->exports, stored.first().exports);
    // The length along x is 20 in the turned rows too, where the exported file has 10.
    QCOMPARE(StlMesh::fromData(Home::contents(studio.store().stlURL(run))).size()[0], 20.0);
    QCOMPARE(studio.exports().exportFolder(), s->home.path(QStringLiteral("chosen")));

    // Cancelling the panel writes and records nothing.
    s->panel.path.reset();
    // With no path set the panel answers as if the user cancelled. It is still asked, now starting
    // in the folder of the export before, and the one record from that export stays the only one.
    QCoro::waitFor(studio.buildExport().exportBuild(run, format));
    QCOMPARE(s->panel.asked.size(), 2);
    QCOMPARE(s->panel.asked.last().folder, s->home.path(QStringLiteral("chosen")));
    QCOMPARE(studio.store().list(s->script).first().exports.size(), 1);
}

// Copies go to the export folder without a panel. What counts as taken is the full file name,
// extension included.
void TestStudioExport::aCopyTakesAFreeName()
{
    auto s = start(StudioTest::boxScript());
    QVERIFY(s);
    Studio &studio = *s->studio;
    QVERIFY(ExportTest::built(studio));
    const Run run = *studio.builds().currentRun();
    const QString first = studio.buildExport().exportCopy(run, QStringLiteral("stl"));
    const QString second = studio.buildExport().exportCopy(run, QStringLiteral("stl"));
    const QString third = studio.buildExport().exportCopy(run, QStringLiteral("3mf"));
    QCOMPARE(
        QFileInfo(first).absolutePath(), s->home.path(QStringLiteral("Documents/WexaExports")));
    // Chopping four characters removes ".stl". The second STL finds its name taken and gets "-2",
    // while the 3MF keeps the plain stem because no file of that name and extension exists yet.
    QCOMPARE(second, first.chopped(4) + QStringLiteral("-2.stl"));
    QCOMPARE(third, first.chopped(4) + QStringLiteral(".3mf"));
    QString error;
    for (const QString &file : {first, second, third}) {
        QCOMPARE(sizes(file, &error), QStringList {QStringLiteral("20 10 5")});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // A copy records nothing by itself.
    QVERIFY(studio.store().list(s->script).first().exports.isEmpty());
}

// A long text makes a stem at the namer's cap: the files of that name, and the free names taken
// after them, are written with their temporary files beside them.
void TestStudioExport::aNameAtTheCapIsWritten()
{
    auto s = start(QStringLiteral("label = \"ab\"; // any text\ncube(10);\n"));
    QVERIFY(s);
    Studio &studio = *s->studio;
    // 300 letters are more than a file name may have on common file systems, so the stem has to be
    // cut.
    studio.parameters().set(QStringLiteral("label"), ParamValue::string(QString(300, 'w')));
    QVERIFY(ExportTest::built(studio));
    const Run run = *studio.builds().currentRun();
    QStringList written;
    // The first two formats take the plain names, the second two find them taken and need a number
    // after a stem that is already at the cap.
    for (const char *format : {"stl", "3mf", "stl", "3mf"}) {
        try {
            written.append(studio.buildExport().exportCopy(run, QString::fromLatin1(format)));
        } catch (const TolvanError &error) {
            // A failed write throws; catching it here puts the reason into the test's output.
            QFAIL(qPrintable(error.message()));
        }
    }
    const QString stem = QFileInfo(written.first()).completeBaseName();
    QVERIFY2(stem.startsWith(QStringLiteral("Box_label-www")), qPrintable(stem));
    // The third file is the second STL. It equals the first name with "-2" added, so the stem was
    // not cut again to make room for the number.
    QCOMPARE(written.at(2), written.first().chopped(4) + QStringLiteral("-2.stl"));
    QString error;
    for (const QString &file : std::as_const(written)) {
        // The limit counts bytes, not characters, hence the conversion to UTF-8. 240 bytes leave
        // 15 under the usual limit of 255 for a longer temporary name beside the file.
        QVERIFY(QFileInfo(file).fileName().toUtf8().size() <= 255 - 15);
        QCOMPARE(sizes(file, &error), QStringList {QStringLiteral("10 10 10")});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
}

// Settings are saved for the open script and also become the starting point of scripts that have
// none of their own.
void TestStudioExport::printSettingsAreKeptPerScript()
{
    auto s = start(StudioTest::boxScript());
    QVERIFY(s);
    Studio &studio = *s->studio;
    const QString other = s->home.project(QStringLiteral("Other"), StudioTest::boxScript());
    ExportSettings settings;
    settings.vase = true;
    settings.infill = 50;
    studio.exports().saveExportSettings(settings);
    QCOMPARE(studio.exports().exportSettings(), settings);

    // Another script starts from the last settings, never in vase mode.
    QVERIFY(StudioTest::opened(studio, other));
    // The infill of 50 carries over to the other script and vase mode does not. Going back to the
    // first script has to bring vase mode back, which shows that opening the other one did not
    // overwrite what was saved.
    ExportSettings global = settings;
    global.vase = false;
    QCOMPARE(studio.exports().exportSettings(), global);
    QVERIFY(StudioTest::opened(studio, s->script));
    QCOMPARE(studio.exports().exportSettings(), settings);
}

// Two wall counts exist side by side: the one in the printer's profile and the one the user's
// settings put in its place when a file is written.
void TestStudioExport::profileWallsAreThePrintersOwn()
{
    auto s = start(StudioTest::boxScript());
    QVERIFY(s);
    ExportModel &exports = s->studio->exports();
    ExportSettings settings;
    settings.walls = 7;
    exports.saveExportSettings(settings);
    s->studio->services().setPrinters(ExportTest::printer(QStringLiteral("Bambu A1 mini")));
    // Read straight from the profiles, past the export model, so it does not have the 7 walls
    // saved above. It serves as the expected value for the count the sheet shows.
    const std::optional<BambuProfile> own
        = BambuProfiles::profile(s->studio->services().printers().printer());
    QVERIFY(own);
    const QString stored
        = Json::parseObject(own->settings.toUtf8())->value("wall_loops").toString();
    QVERIFY(!stored.isEmpty());
    // The sheet shows the printer's count, not the one the settings write.
    QCOMPARE(QString::number(exports.profileWalls()), stored);
    QVERIFY(exports.bambuProfile());
    QCOMPARE(Json::parseObject(exports.bambuProfile()->settings.toUtf8())->value("wall_loops"),
        QJsonValue("7"));
    s->studio->services().setPrinters(ExportTest::printer(QStringLiteral("Prusa MK4S")));
    // Without a profile the count is 2, not the 7 still held in the settings.
    QCOMPARE(exports.profileWalls(), 2);
    QVERIFY(!exports.bambuProfile());
}

void TestStudioExport::coarseBuildsAreRefused_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("imported");
    QTest::newRow("preview") << true << false;
    QTest::newRow("imported set") << false << true;
}

void TestStudioExport::coarseBuildsAreRefused()
{
    QFETCH(bool, preview);
    QFETCH(bool, imported);
    auto s = start(StudioTest::boxScript());
    QVERIFY(s);
    Studio &studio = *s->studio;
    QVERIFY(ExportTest::built(studio, preview));
    Run run = *studio.builds().currentRun();
    // Only this copy is marked as imported, not the stored build, so the refusal has to go by the
    // build handed to exportBuild().
    run.imported = imported;
    s->panel.path = s->home.path(QStringLiteral("part.stl"));
    QCoro::waitFor(studio.buildExport().exportBuild(run, QStringLiteral("stl")));
    QCOMPARE(studio.builds().status(), StudioStatus::failed(ExportModel::coarseRefusal));
    // The refusal comes before the panel: the user is not asked for a place that would not be
    // used. A path was set all the same, so an export that slipped through would leave a file for
    // the next check to find.
    QVERIFY(s->panel.asked.isEmpty());
    QVERIFY(!QFileInfo::exists(*s->panel.path));
    QVERIFY(studio.store().list(s->script).first().exports.isEmpty());
}

void TestStudioExport::exportsAreRefusedDuringABatch_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("one build") << 0;
    QTest::newRow("stack") << 1;
    QTest::newRow("plates") << 2;
    QTest::newRow("slicer") << 3;
}

// Everything each kind of export needs is made ready first: two final builds in a stack, a script
// with plates, a slicer and a path for the panel. That way the running batch is the only thing
// left that can stop them.
void TestStudioExport::exportsAreRefusedDuringABatch()
{
    QFETCH(int, kind);
    auto s = start(platesScript());
    QVERIFY(s);
    Studio &studio = *s->studio;
    QVERIFY(ExportTest::built(studio));
    const Run first = *studio.builds().currentRun();
    studio.parameters().set(QStringLiteral("width"), ParamValue::number(30));
    QVERIFY(ExportTest::built(studio));
    const std::optional<QUuid> stack = studio.store().stack(first, *studio.builds().currentRun());
    QVERIFY(stack);
    studio.builds().reloadRuns();
    Slicer recorder {QUuid::createUuid(), QStringLiteral("Recorder"), QStringLiteral("true")};
    studio.services().setSlicers({recorder});
    s->panel.path = s->home.path(QStringLiteral("out/part.3mf"));

    // Taking the ticket is enough to make the studio count a batch as running; no builds are
    // started by it.
    const TaskSlot::Ticket batch = studio.tasks().batch.begin();
    // The numbers are those of the data rows, with the slicer falling to the default branch.
    switch (kind) {
    case 0:
        QCoro::waitFor(studio.buildExport().exportBuild(first, QStringLiteral("3mf")));
        break;
    case 1:
        QCoro::waitFor(studio.platesExport().exportStack(*stack, false));
        break;
    case 2:
        QCoro::waitFor(studio.platesExport().exportPlates(QStringLiteral("3mf")));
        break;
    default:
        studio.slicerHandOff().sendToSlicer();
        break;
    }
    QVERIFY(s->panel.asked.isEmpty());
    // The refusal is silent: the status of the last build stays and no failure is shown.
    QCOMPARE(studio.builds().status(), StudioStatus::done());
    QVERIFY(!QDir(s->home.path(QStringLiteral("out"))).exists());
    QVERIFY(!QDir(studio.exports().exportFolder()).exists());
    for (const Run &run : studio.store().list(s->script))
        QVERIFY(run.exports.isEmpty());
    // Gives the slot back with the ticket that took it, before the studio is destroyed.
    studio.tasks().batch.finish(batch);
}

// Each row makes an export fail in one way. The width decides whether the second plate draws
// anything: at 30 it is empty, at 22 both plates have a body and only the path below "blocker" can
// be at fault.
void TestStudioExport::aGoodExportClearsAFailedOne_data()
{
    QTest::addColumn<QString>("exported");
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("failure");
    // "blocker" is a file, so nothing can be written below it.
    QTest::newRow("the file cannot be written") << "build"
                                                << "stl" << 30.0 << "blocker/part.stl"
                                                << "Export failed: ";
    QTest::newRow("a plate draws nothing") << "plates"
                                           << "3mf" << 30.0 << "plates.3mf"
                                           << "";
    QTest::newRow("the plates' 3MF cannot be written") << "plates"
                                                       << "3mf" << 22.0 << "blocker/plates.3mf"
                                                       << "Export failed: ";
    QTest::newRow("a plate's STL cannot be written") << "plates"
                                                     << "stl" << 22.0 << "blocker/plates"
                                                     << "Export failed: ";
    QTest::newRow("the stack cannot be written") << "stack"
                                                 << "3mf" << 22.0 << "blocker/stack.3mf"
                                                 << "Export failed: ";
}

void TestStudioExport::aGoodExportClearsAFailedOne()
{
    QFETCH(QString, exported);
    QFETCH(QString, format);
    QFETCH(double, width);
    QFETCH(QString, path);
    QFETCH(QString, failure);
    // The second plate is empty for wide boxes.
    auto s = start(platesScript().replace(
        QStringLiteral("cube([6, 6, 8]);"), QStringLiteral("if (width < 25) cube([6, 6, 8]);")));
    QVERIFY(s);
    Studio &studio = *s->studio;
    studio.parameters().set(QStringLiteral("width"), ParamValue::number(width));
    QVERIFY(ExportTest::built(studio));
    const Run run = *studio.builds().currentRun();
    Home::write(s->home.path(QStringLiteral("blocker")), QStringLiteral("not a folder"));
    s->panel.path = s->home.path(path);
    if (exported == QLatin1String("stack")) {
        // One more than the row's width: 22 becomes 23, still below the 25 at which the second
        // plate vanishes. Both builds of the stack therefore have both plates, and the failure can
        // come only from the writing.
        studio.parameters().set(QStringLiteral("width"), ParamValue::number(width + 1));
        QVERIFY(ExportTest::built(studio));
        const std::optional<QUuid> stack = studio.store().stack(*studio.builds().currentRun(), run);
        QVERIFY(stack);
        studio.builds().reloadRuns();
        QCoro::waitFor(studio.platesExport().exportStack(*stack, false));
    } else if (exported == QLatin1String("plates")) {
        QCoro::waitFor(studio.platesExport().exportPlates(format));
    } else {
        QCoro::waitFor(studio.buildExport().exportBuild(run, format));
    }
    QVERIFY(studio.builds().status().is(StudioStatus::Case::failed));
    QVERIFY2(studio.builds().status().message.startsWith(failure),
        qPrintable(studio.builds().status().message));
    // The progress text has to go on failure as well, or the window would seem to be exporting
    // still.
    QVERIFY(!studio.builds().plateProgress());
    QVERIFY(!QFileInfo::exists(*s->panel.path));
    for (const Run &kept : studio.store().list(s->script))
        QVERIFY(kept.exports.isEmpty());
    // A failed export does not move the folder where the next panel starts.
    QCOMPARE(
        studio.exports().exportFolder(), s->home.path(QStringLiteral("Documents/WexaExports")));

    s->panel.path = s->home.path(QStringLiteral("part.stl"));
    // The same build that was used for the failing export now goes to a place that can be written,
    // and the status has to turn from failed to done.
    QCoro::waitFor(studio.buildExport().exportBuild(run, QStringLiteral("stl")));
    QCOMPARE(studio.builds().status(), StudioStatus::done());
    // In the stack row the store holds two builds, and only the one exported here may carry a
    // record. A record left by the failed stack would give the other one a count of 1.
    for (const Run &kept : studio.store().list(s->script))
        QCOMPARE(kept.exports.size(), kept.id == run.id ? 1 : 0);
}

// Each expected text is one object in the file. A script without plates gives one object per build
// from the stored meshes; a script with plates is built again plate by plate, so two builds of two
// plates give four objects.
void TestStudioExport::stack_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("onOnePlate");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("tooLarge");
    const QString box = StudioTest::boxScript();
    QTest::newRow("stored meshes, a plate each")
        << box << false << "Bambu A1 mini" << QStringList {"20 10 5", "30 10 5"} << false;
    QTest::newRow("stored meshes, one plate")
        << box << true << "Bambu A1 mini" << QStringList {"20 10 5", "30 10 5"} << false;
    // The bed is 25 mm wide and the second box 30 mm, so they cannot fit. The file is written all
    // the same, with the same objects, and only a notice tells the user.
    QTest::newRow("stored meshes, one plate, tiny bed")
        << box << true << "tiny" << QStringList {"20 10 5", "30 10 5"} << true;
    QTest::newRow("rebuilt plates")
        << platesScript() << false << "Bambu A1 mini"
        << QStringList {"20 10 5", "6 6 8", "30 10 5", "6 6 8"} << false;
}

void TestStudioExport::stack()
{
    QFETCH(QString, script);
    QFETCH(bool, onOnePlate);
    QFETCH(QString, printer);
    QFETCH(QStringList, expected);
    QFETCH(bool, tooLarge);
    auto s = start(script);
    QVERIFY(s);
    Studio &studio = *s->studio;
    QVERIFY(ExportTest::built(studio));
    const Run first = *studio.builds().currentRun();
    // The name is changed in the store only; the copy in "first" keeps what was read before. The
    // last check of this test relies on that difference.
    studio.store().rename(first, QStringLiteral("Narrow"));
    studio.parameters().set(QStringLiteral("width"), ParamValue::number(30));
    QVERIFY(ExportTest::built(studio));
    const Run second = *studio.builds().currentRun();
    studio.parameters().set(QStringLiteral("width"), ParamValue::number(40));
    QVERIFY(ExportTest::built(studio, true));
    const Run preview = *studio.builds().currentRun();
    // Three builds end up in one stack: the final ones of width 20 and 30 and the preview of width
    // 40. Adding the preview to a build that is already stacked gives back the same stack id
    // instead of making a new one.
    std::optional<QUuid> stack = studio.store().stack(second, first);
    QVERIFY(stack);
    QCOMPARE(studio.store().stack(preview, first), stack);
    studio.builds().reloadRuns();
    if (printer == QLatin1String("tiny")) {
        PrinterList list;
        list.upsert(Printer(QUuid::createUuid(), printer, {25, 25, 25}));
        list.select(list.items.last().id);
        studio.services().setPrinters(list);
    } else {
        studio.services().setPrinters(ExportTest::printer(printer));
    }
    // Connected after the builds above, so only the export's own steps are noted. The change to no
    // progress at the end is left out of the list.
    QStringList progress;
    connect(&studio.builds(), &BuildsModel::plateProgressChanged, this, [&] {
        if (studio.builds().plateProgress())
            progress.append(*studio.builds().plateProgress());
    });
    const QStringList &offers = s->home.prompts().offered;

    const QString chosen = s->home.path(QStringLiteral("stacks/box.3mf"));
    s->panel.path = chosen;
    QCoro::waitFor(studio.platesExport().exportStack(*stack, onOnePlate));
    QCOMPARE(s->panel.asked.size(), 1);
    QCOMPARE(s->panel.asked.first().fileName, QStringLiteral("Box-stack.3mf"));
    QVERIFY(!studio.builds().plateProgress());
    QCOMPARE(studio.builds().status(), StudioStatus::done());

    // The preview is left out; the builds come oldest first.
    QString error;
    QCOMPARE(sizes(chosen, &error), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(triangles(chosen, &error).size(), expected.size());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(studio.exports().exportNotice(),
        tooLarge ? std::optional(ExportModel::largeNotice) : std::nullopt);
    QCOMPARE(studio.exports().exportFolder(), s->home.path(QStringLiteral("stacks")));
    // Four objects occur only in the row with plates, where the export has to run OpenSCAD again
    // and reports each step. Stored meshes are ready, so those rows report no progress at all.
    const bool rebuilt = expected.size() == 4;
    const QStringList rebuilds {"Build 1 of 2, plate 1 of 2", "Build 1 of 2, plate 2 of 2",
        "Build 2 of 2, plate 1 of 2", "Build 2 of 2, plate 2 of 2"};
    QCOMPARE(progress, rebuilt ? rebuilds : QStringList());
    // Every stack's 3MF is offered for opening, rebuilt or not.
    QCOMPARE(offers, QStringList {chosen});
    for (const Run &run : studio.store().list(s->script)) {
        // The date cannot be known beforehand and is taken from the record itself, so only format
        // and path are really compared. value(0) gives an empty record when there is none, which
        // makes the comparison fail instead of reading past the end.
        const QList<ExportRecord> expected = run.id == preview.id
            ? QList<ExportRecord>()
            : QList<ExportRecord> {{run.exports.value(0).date, QStringLiteral("3mf"), chosen}};
        QCOMPARE(run.exports, expected);
        // The record went onto the stored build without undoing its name.
        if (run.id == first.id)
            QCOMPARE(run.name, QStringLiteral("Narrow"));
    }
}

void TestStudioExport::plates_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("3mf") << "3mf";
    QTest::newRow("stl") << "stl";
}

void TestStudioExport::plates()
{
    QFETCH(QString, format);
    auto s = start(platesScript());
    QVERIFY(s);
    Studio &studio = *s->studio;
    QVERIFY(ExportTest::built(studio));
    // Turned on purpose: the sizes expected below are still "20 10 5" and not "10 20 5", because
    // the placement on the stage is not applied to exported plates.
    studio.stageTools().setPlacement(Placement::identity().turned(90));
    QStringList progress;
    connect(&studio.builds(), &BuildsModel::plateProgressChanged, this, [&] {
        if (studio.builds().plateProgress())
            progress.append(*studio.builds().plateProgress());
    });
    const QStringList &offers = s->home.prompts().offered;
    const QString folder = s->home.path(QStringLiteral("plates"));
    // A file of the user's with a plate's name is never replaced.
    const QString users = folder + QStringLiteral("/Box-plate-1.stl");
    QVERIFY(TestFiles::write(users, "the user's own file"));
    // STL files go one per plate into a chosen folder, a 3MF holds all plates in one chosen file,
    // so the panel's answer is a folder in one row and a file in the other.
    s->panel.path = format == QLatin1String("stl") ? folder : folder + QStringLiteral("/b.3mf");

    QCoro::waitFor(studio.platesExport().exportPlates(format));
    QCOMPARE(studio.builds().status(), StudioStatus::done());
    QCOMPARE(progress, (QStringList {"Plate 1 of 2", "Plate 2 of 2"}));
    QVERIFY(!studio.builds().plateProgress());
    QCOMPARE(s->panel.asked.size(), 1);
    const ExportPlace asked = s->panel.asked.first();
    QString error;
    QStringList outputs;
    if (format == QLatin1String("stl")) {
        QCOMPARE(asked.kind, ExportPlace::Kind::folder);
        QCOMPARE(asked.message, QStringLiteral("One STL per plate, 2 files."));
        // The user's file holds the name of the first plate, so that plate gets "-2" after its own
        // number. The second plate's name is free and stays plain.
        outputs = {folder + QStringLiteral("/Box-plate-1-2.stl"),
            folder + QStringLiteral("/Box-plate-2.stl")};
        QCOMPARE(TestFiles::read(users), QByteArray("the user's own file"));
        QCOMPARE(sizes(outputs[0], &error), QStringList {"20 10 5"});
        QCOMPARE(sizes(outputs[1], &error), QStringList {"6 6 8"});
        QCOMPARE(offers.size(), 0);
        // For STL files the chosen folder itself is remembered; for a 3MF it is the folder around
        // the chosen file. Both come out the same here.
        QCOMPARE(studio.exports().exportFolder(), folder);
    } else {
        QCOMPARE(asked.kind, ExportPlace::Kind::file);
        QCOMPARE(asked.fileName, QStringLiteral("Box-plates.3mf"));
        outputs = {*s->panel.path};
        QCOMPARE(sizes(outputs[0], &error), (QStringList {"20 10 5", "6 6 8"}));
        QCOMPARE(triangles(outputs[0], &error), (QList<int> {12, 12}));
        QCOMPARE(offers.size(), 1);
        QCOMPARE(studio.exports().exportFolder(), folder);
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList recorded;
    const QList<ExportRecord> records = studio.store().list(s->script).first().exports;
    for (const ExportRecord &record : records)
        recorded.append(record.path);
    // All files are recorded on the one stored build, in the order of the plates: two records for
    // STL, one for the 3MF.
    QCOMPARE(recorded, outputs);
}

void TestStudioExport::aBuildStopsThePlateExport()
{
    auto s = start(platesScript());
    QVERIFY(s);
    Studio &studio = *s->studio;
    QVERIFY(ExportTest::built(studio));
    s->panel.path = s->home.path(QStringLiteral("plates/b.3mf"));
    // The task is kept and not awaited yet, so that the test can step in while the plates are
    // being built.
    auto exporting = studio.platesExport().exportPlates(QStringLiteral("3mf"));
    // Waits until a plate is really under way; a build started earlier would not show that a
    // running export is stopped.
    QVERIFY(QTest::qWaitFor([&] { return studio.builds().plateProgress().has_value(); }, 10000));
    studio.parameters().set(QStringLiteral("width"), ParamValue::number(30));
    studio.builds().build();
    // No events run since build() was called, so the call itself takes the progress down.
    QVERIFY(!studio.builds().plateProgress());
    // The stopped export still has to run to its end while the studio and the panel it uses exist.
    QCoro::waitFor(std::move(exporting));
    QVERIFY(ExportTest::settledBuild(studio));
    // Being stopped is not a failure: the status is that of the new build, and the export leaves
    // neither a file nor a record.
    QCOMPARE(studio.builds().status(), StudioStatus::done());
    QVERIFY(!QFileInfo::exists(*s->panel.path));
    for (const Run &run : studio.store().list(s->script))
        QVERIFY(run.exports.isEmpty());
}

TOLVAN_TEST_MAIN(TestStudioExport)
#include "tst_studioexport.moc"
