/*
 * Checks how export settings are merged into a printer profile whose settings are JSON text. Most
 * tests go through applied(), which wraps a JSON object in a profile, runs PrintProfile::applying
 * on it and parses the resulting text, so they compare JSON values and not layout.
 * writesEverySetting compares a whole object, while settingKeys looks at one key for each table
 * row. The tests for unusable input and for the written layout call applying directly, because
 * there the exact text, version and bed count.
 */
#include "TolvanTest.h"

#include "WexaCore/Printing/PrintProfile.h"
#include "WexaCore/Support/Json.h"

#include <QJsonArray>

#include <limits>

namespace {

// A profile holding the given settings, for a 256 mm bed.
BambuProfile profile(const QJsonObject &settings)
{
    // The version and bed are fixed here because the tests that use this helper look only at the
    // settings.
    return BambuProfile(
        QString::fromUtf8(Json::pretty(settings)), QStringLiteral("02.06.00.51"), {256, 256, 250});
}

// The parse result is dereferenced without a check, so the profile must be one whose result is a
// JSON object. Unusable profiles are therefore tested without this helper.
QJsonObject applied(const QJsonObject &settings, const ExportSettings &s)
{
    return *Json::parseObject(PrintProfile::applying(profile(settings), s).settings.toUtf8());
}

// Builds the array-of-strings form that profiles use for values held once per slot, such as
// filament_type.
QJsonArray texts(const QStringList &values)
{
    QJsonArray array;
    for (const QString &value : values)
        array.append(value);
    return array;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. The tests share
// no state, so they can run alone or in a different order.
class PrintProfileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Comparing the whole object catches an unwanted extra key as well as a missing one, which the
    // single-key rows of settingKeys cannot do.
    void writesEverySetting()
    {
        ExportSettings s;
        s.supports = ExportSettings::Supports::on;
        s.colour = QStringLiteral("#12AB9F");
        s.walls = 5;
        s.infill = 25;
        s.layerHeight = 0.16;
        s.pattern = ExportSettings::Pattern::cubic;
        s.seam = ExportSettings::Seam::random;
        s.brim = true;
        s.filament = ExportSettings::Filament::tpu;
        s.topLayers = 7;
        s.bottomLayers = 2;
        // wall_loops is here to be overwritten, from "2" to "5". The model and nozzle have no
        // counterpart in the export settings and must survive.
        const QJsonObject own {{"printer_model", "Bambu Lab A1"}, {"wall_loops", "2"},
            {"nozzle_diameter", texts({"0.4"})}, {"spiral_mode", "0"}};
        const QJsonObject result = applied(own, s);
        // Numbers and flags are written as text: an infill of 25 becomes "25%", brim becomes
        // "auto_brim" and supports become "1". Supports::on also picks a support type,
        // "normal(auto)".
        const QJsonObject expected {
            {"printer_model", "Bambu Lab A1"},
            {"nozzle_diameter", texts({"0.4"})},
            {"spiral_mode", "0"},
            {"layer_height", "0.16"},
            {"sparse_infill_density", "25%"},
            {"sparse_infill_pattern", "cubic"},
            {"seam_position", "random"},
            {"brim_type", "auto_brim"},
            {"top_shell_layers", "7"},
            {"bottom_shell_layers", "2"},
            {"wall_loops", "5"},
            {"enable_support", "1"},
            {"support_type", "normal(auto)"},
            {"filament_type", texts({"TPU"})},
            {"filament_colour", texts({"#12AB9F"})},
        };
        QCOMPARE(result, expected);
    }

    // A row copies s when it is added, so s can be changed for the next row. What is not reset
    // carries over, which is why s is assigned afresh between groups of rows.
    void settingKeys_data()
    {
        QTest::addColumn<QJsonObject>("own");
        QTest::addColumn<ExportSettings>("settings");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");

        // Neither value is one that the rows below expect to be written, so a kept value can be
        // told from a written one.
        const QJsonObject walls3 {{"wall_loops", "3"}, {"support_type", "tree(hybrid)"}};
        ExportSettings s;
        QTest::newRow("walls unset keep the profile's")
            << walls3 << s << "wall_loops" << QJsonValue("3");
        s.walls = 5;
        QTest::newRow("walls set") << walls3 << s << "wall_loops" << QJsonValue("5");
        s = ExportSettings();
        // Switching supports off only clears enable_support; the type chosen in the profile has to
        // outlive it.
        QTest::newRow("supports off keep the support type")
            << walls3 << s << "support_type" << QJsonValue("tree(hybrid)");
        QTest::newRow("supports off disable support")
            << walls3 << s << "enable_support" << QJsonValue("0");
        s.supports = ExportSettings::Supports::tree;
        QTest::newRow("tree supports") << walls3 << s << "support_type" << QJsonValue("tree(auto)");
        QTest::newRow("tree supports enable support")
            << walls3 << s << "enable_support" << QJsonValue("1");
        // Zero infill is a real choice and must be written as "0%", not taken for an unset value.
        s = ExportSettings();
        s.infill = 0;
        QTest::newRow("no infill") << walls3 << s << "sparse_infill_density" << QJsonValue("0%");
        // The profile has no brim_type, so this also shows that the key is added when brim is off.
        QTest::newRow("no brim") << walls3 << s << "brim_type" << QJsonValue("no_brim");

        // Heights are rounded to three decimals and lose trailing zeros: 0.1234 gives "0.123",
        // 0.0005 rounds up to "0.001" and 1 stays "1". -0.0001 rounds to zero and must not come
        // out as "-0".
        const QList<std::pair<double, const char *>> heights {{0.2, "0.2"}, {0.08, "0.08"},
            {0.28, "0.28"}, {1, "1"}, {0.1234, "0.123"}, {0.0005, "0.001"}, {-0.0001, "0"}};
        for (const auto &[height, text] : heights) {
            s = ExportSettings();
            s.layerHeight = height;
            QTest::addRow("layer height %s", text)
                << walls3 << s << "layer_height" << QJsonValue(text);
        }
        // The slicer cannot read "nan"; the profile's own layer height stays.
        s.layerHeight = std::numeric_limits<double>::quiet_NaN();
        // This row needs its own profile, since walls3 has no layer height that could be kept.
        QTest::newRow("layer height not a number")
            << QJsonObject {{"layer_height", "0.28"}} << s << "layer_height" << QJsonValue("0.28");

        s = ExportSettings();
        s.filament = ExportSettings::Filament::petg;
        // One filament is written to as many slots as the profile has, so four slots give four
        // times "PETG". With a missing key, an empty array or a value that is no array, one slot
        // is written.
        QTest::newRow("four filament slots")
            << QJsonObject {{"filament_type", texts({"PLA", "PLA", "ABS", "PLA"})}} << s
            << "filament_type" << QJsonValue(texts({"PETG", "PETG", "PETG", "PETG"}));
        QTest::newRow("no filament key")
            << QJsonObject() << s << "filament_type" << QJsonValue(texts({"PETG"}));
        QTest::newRow("empty filament slots") << QJsonObject {{"filament_type", QJsonArray()}} << s
                                              << "filament_type" << QJsonValue(texts({"PETG"}));
        QTest::newRow("filament not an array") << QJsonObject {{"filament_type", "PLA"}} << s
                                               << "filament_type" << QJsonValue(texts({"PETG"}));

        // The colour is written as the slicer reads it, whatever form it was typed in.
        const QJsonObject twoColours {{"filament_colour", texts({"#00AE42", "#FFFFFF"})}};
        // Blanks are trimmed, a missing "#" is added, letters become upper case and the last two
        // of eight digits are dropped, so "#12ab9fcc" gives "#12AB9F". Both slots get the result.
        const QList<std::pair<const char *, const char *>> colours {{"#c55100", "#C55100"},
            {"c55100", "#C55100"}, {" #12ab9f ", "#12AB9F"}, {"#12ab9fcc", "#12AB9F"}};
        for (const auto &[typed, written] : colours) {
            s = ExportSettings();
            s.colour = QString::fromLatin1(typed);
            QTest::addRow("colour “%s”", typed)
                << twoColours << s << "filament_colour" << QJsonValue(texts({written, written}));
        }
        // An unreadable colour leaves the key alone, so the two slots keep their different
        // colours.
        s.colour = QStringLiteral("blue");
        QTest::newRow("colour that is not one keeps the profile's")
            << twoColours << s << "filament_colour" << QJsonValue(texts({"#00AE42", "#FFFFFF"}));
    }

    // A key that is absent reads as an undefined value, which equals none of the expected ones, so
    // a setting that was not written fails its row.
    void settingKeys()
    {
        QFETCH(QJsonObject, own);
        QFETCH(ExportSettings, settings);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QCOMPARE(applied(own, settings).value(key), value);
    }

    // Vase mode wins over the settings that conflict with it: 4 walls become "1", 30 infill
    // becomes "0%" and 5 top layers become "0". The thickness must drop to "0" too, not just the
    // layer count.
    void vase()
    {
        ExportSettings s;
        s.vase = true;
        s.walls = 4;
        s.infill = 30;
        s.topLayers = 5;
        s.supports = ExportSettings::Supports::tree;
        s.layerHeight = 0.28;
        s.filament = ExportSettings::Filament::petg;
        const QJsonObject result = applied({{"top_shell_thickness", "1.0"}}, s);
        QCOMPARE(result.value("spiral_mode"), QJsonValue("1"));
        QCOMPARE(result.value("wall_loops"), QJsonValue("1"));
        QCOMPARE(result.value("sparse_infill_density"), QJsonValue("0%"));
        QCOMPARE(result.value("top_shell_layers"), QJsonValue("0"));
        QCOMPARE(result.value("top_shell_thickness"), QJsonValue("0"));
        QCOMPARE(result.value("enable_support"), QJsonValue("0"));
        // The tree type is still written although support itself is disabled.
        QCOMPARE(result.value("support_type"), QJsonValue("tree(auto)"));
        QCOMPARE(result.value("layer_height"), QJsonValue("0.28"));
        QCOMPARE(result.value("filament_type"), QJsonValue(texts({"PETG"})));
    }

    // The first row is valid JSON but holds an array, so it shows that parsing alone is not
    // enough; the settings must be an object.
    void unusableProfileComesBackUnchanged_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::newRow("array") << "[{\"layer_height\": \"0.2\"}]";
        QTest::newRow("not JSON") << "layer_height = 0.2";
        QTest::newRow("empty") << "";
    }

    void unusableProfileComesBackUnchanged()
    {
        QFETCH(QString, settings);
        const BambuProfile own(settings, QStringLiteral("1.0"), {1, 2, 3});
        ExportSettings s;
        // Vase mode would change several keys, so an unchanged result means that nothing was
        // applied.
        s.vase = true;
        QCOMPARE(PrintProfile::applying(own, s), own);
    }

    void writtenPrettyWithSortedKeys()
    {
        // The keys stand in reverse order here, so the sorting checked below has something to do.
        const BambuProfile own(QStringLiteral("{\"zeta\": \"1\", \"alpha\": [\"2\"]}"),
            QStringLiteral("02.06.00.51"), {180, 180, 180});
        const BambuProfile result = PrintProfile::applying(own, ExportSettings());
        QCOMPARE(result.version, own.version);
        QCOMPARE(result.bed, own.bed);
        const QJsonObject object = *Json::parseObject(result.settings.toUtf8());
        // Parsing the result and printing it again must give the same text, which ties the layout
        // to Json::pretty.
        QCOMPARE(result.settings, QString::fromUtf8(Json::pretty(object)));
        QVERIFY(result.settings.indexOf("\"alpha\"") < result.settings.indexOf("\"zeta\""));
        // The profile has no such key, so "4" comes from the default export settings. The match
        // also fixes an indent of four spaces.
        QVERIFY(result.settings.contains(QLatin1String("\n    \"bottom_shell_layers\": \"4\",\n")));
        QCOMPARE(object.value("zeta"), QJsonValue("1"));
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
TOLVAN_TEST_MAIN(PrintProfileTest)
#include "tst_printprofile.moc"
