/*
 * Checks which printers have a bundled Bambu profile, and that print settings applied to such a
 * profile reach the 3MF written from it. The export test takes a printer from the seed list,
 * fetches its profile, applies the changed settings and writes a box with the result. It then
 * examines that file through PrusaSlicer, through lib3mf and by reading the settings JSON out of
 * the package. The unaltered profile stays at hand throughout, because the last checks compare the
 * file with it.
 */
#include "Meshes/BoxMesh.h"
#include "Meshes/PeerPrograms.h"
#include "Printing/ChangedSettings.h"
#include "TolvanTest.h"

#include "WexaCore/Meshes/ThreeMF.h"
#include "WexaCore/Meshes/ZipArchive.h"
#include "WexaCore/Printing/BambuProfiles.h"
#include "WexaCore/Printing/PrintProfile.h"
#include "WexaCore/Support/Json.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Matches the name exactly and returns a copy. An unknown name gives nullopt, so the caller can
// fail its row with QVERIFY instead of dereferencing the end iterator.
std::optional<Printer> seed(const QString &name)
{
    const QList<Printer> &seeds = Printer::seeds();
    const auto found = std::find_if(
        seeds.begin(), seeds.end(), [&name](const Printer &p) { return p.name == name; });
    return found == seeds.end() ? std::nullopt : std::optional(*found);
}

// The filament values sit in the file as lists, so one("PETG") stands for ["PETG"]. Comparing with
// the bare string would fail, as an array and a string are unequal JSON values.
QJsonArray one(const char *text)
{
    return QJsonArray {QString::fromLatin1(text)};
}

} // namespace

class BambuProfilesTest : public QObject
{
    Q_OBJECT

private:
    // Shared by the rows of the export test, which write to the same part.3mf in it; the folder is
    // removed with the test object.
    QTemporaryDir m_folder;

private Q_SLOTS:
    void resource_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<std::optional<QString>>("resource");
        QTest::newRow("H2S") << "Bambu H2S" << std::optional<QString>("bambu-h2s");
        QTest::newRow("A1") << "Bambu A1" << std::optional<QString>("bambu-a1");
        QTest::newRow("A1 mini is not the A1")
            << "Bambu A1 mini" << std::optional<QString>("bambu-a1mini");
        QTest::newRow("P1S") << "Bambu P1S / X1C" << std::optional<QString>("bambu-p1s");
        // Names are compared with their letter case, so this one finds nothing although "Bambu A1
        // mini" does.
        QTest::newRow("letter case differs") << "bambu a1 mini" << std::optional<QString>();
        QTest::newRow("other printer") << "Prusa MK4S" << std::optional<QString>();
    }

    void resource()
    {
        QFETCH(QString, printer);
        QFETCH(std::optional<QString>, resource);
        QCOMPARE(BambuProfiles::resource(printer), resource);
        // The id is random and the three sizes are made up, so a profile found here was found by
        // the printer's name. It must exist exactly when the name has a resource.
        const std::optional<BambuProfile> profile
            = BambuProfiles::profile(Printer(QUuid::createUuid(), printer, {1, 2, 3}));
        QCOMPARE(profile.has_value(), resource.has_value());
    }

    void noPrinterNoProfile() { QCOMPARE(BambuProfiles::profile(std::nullopt), std::nullopt); }

    // Each bundled profile, with the twelve settings written into it, goes into a real 3MF that
    // PrusaSlicer and lib3mf read without complaint and that holds every setting.
    void exportsCarryTheSettings_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("vase");
        // The name in the app, then the printer_model expected in the file; the joint P1S / X1C
        // entry exports as the P1S. Four printers, with vase mode off and on, make eight rows.
        const QList<std::pair<const char *, const char *>> printers {{"Bambu H2S", "Bambu Lab H2S"},
            {"Bambu A1", "Bambu Lab A1"}, {"Bambu A1 mini", "Bambu Lab A1 mini"},
            {"Bambu P1S / X1C", "Bambu Lab P1S"}};
        for (const auto &[name, model] : printers) {
            QTest::addRow("%s", name) << name << model << false;
            QTest::addRow("%s, vase", name) << name << model << true;
        }
    }

    void exportsCarryTheSettings()
    {
        QFETCH(QString, printer);
        QFETCH(QString, model);
        QFETCH(bool, vase);
        const std::optional<Printer> target = seed(printer);
        QVERIFY(target);
        const std::optional<BambuProfile> own = BambuProfiles::profile(target);
        QVERIFY(own);
        QCOMPARE(own->version, QStringLiteral("02.06.00.51"));
        QCOMPARE(own->bed, target->bed);
        const std::optional<QJsonObject> ownSettings = Json::parseObject(own->settings.toUtf8());
        QVERIFY(ownSettings);
        // The export sheet shows the printer's own wall count from this decimal text.
        QVERIFY(!ownSettings->value("wall_loops").toString().isEmpty());
        // toInt gives 0 for text that is not a whole number, so this also catches a value that is
        // present but unreadable.
        QVERIFY(ownSettings->value("wall_loops").toString().toInt() > 0);

        // The settings go into a separate profile; own keeps the original values for the
        // comparison at the end.
        const BambuProfile profile = PrintProfile::applying(*own, everyFieldChanged(vase));
        const StlMesh part = BoxMesh::box({0, 0, 0}, {30, 20, 10});
        const QString file = m_folder.filePath(QStringLiteral("part.3mf"));
        ThreeMF::write(part, std::nullopt, QStringLiteral("Part"), file, profile);

        QString error;
        // The facet count shows that the mesh arrived whole, and "manifold" that its triangles
        // still join into a closed body.
        const QList<QHash<QString, QString>> objects = PeerPrograms::prusaInfo(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(objects.size(), 1);
        QCOMPARE(objects[0].value("manifold"), QStringLiteral("yes"));
        QCOMPARE(objects[0].value("number_of_facets").toLongLong(), part.triangleCount());
        const QStringList items
            = PeerPrograms::lib3mfItems(QStringLiteral(TOLVAN_LIB3MF_CHECK), file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(items.size(), 1);

        const ZipArchive package(PeerPrograms::readAll(file));
        const std::optional<QJsonObject> written
            = Json::parseObject(package.read(QStringLiteral("Metadata/project_settings.config")));
        QVERIFY(written);
        // A missing key reads as an undefined value, which equals none of the literals below, so a
        // dropped setting fails its line.
        const auto value = [&written](const char *key) { return written->value(key); };
        QCOMPARE(value("printer_model"), QJsonValue(model));
        QCOMPARE(value("layer_height"), QJsonValue("0.16"));
        QCOMPARE(value("sparse_infill_pattern"), QJsonValue("cubic"));
        QCOMPARE(value("seam_position"), QJsonValue("random"));
        QCOMPARE(value("brim_type"), QJsonValue("auto_brim"));
        QCOMPARE(value("bottom_shell_layers"), QJsonValue("5"));
        QCOMPARE(value("support_type"), QJsonValue("tree(auto)"));
        QCOMPARE(value("filament_type"), QJsonValue(one("PETG")));
        // The setting is "#c55100"; the file is expected to hold it in upper case.
        QCOMPARE(value("filament_colour"), QJsonValue(one("#C55100")));
        // Vase mode overrides four of the settings: 3 walls become 1, 35% infill becomes 0%, 6 top
        // layers become 0 and supports go off. The 5 bottom layers and the support type above are
        // the same in both modes.
        QCOMPARE(value("spiral_mode"), QJsonValue(vase ? "1" : "0"));
        QCOMPARE(value("wall_loops"), QJsonValue(vase ? "1" : "3"));
        QCOMPARE(value("sparse_infill_density"), QJsonValue(vase ? "0%" : "35%"));
        QCOMPARE(value("top_shell_layers"), QJsonValue(vase ? "0" : "6"));
        QCOMPARE(value("enable_support"), QJsonValue(vase ? "0" : "1"));
        // Everything the slicer needs to pick the printer stays as the profile has it.
        for (const char *key : {"printer_settings_id", "print_settings_id", "filament_settings_id",
                 "nozzle_diameter", "printable_area", "printable_height"})
            QCOMPARE(value(key), ownSettings->value(key));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included below or the
// test does not link.
TOLVAN_TEST_MAIN(BambuProfilesTest)
#include "tst_bambuprofiles.moc"
