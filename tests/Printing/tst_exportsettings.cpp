/*
 * Pins down how ExportSettings is stored as JSON, how it is read back and which records it
 * refuses. The reading tests parse literal text with json(), pass it to fromJson and compare whole
 * values or the exact error text; the round trip starts from a value and goes through toJson and
 * compact text first. The remaining tests cover equality, hashing, the global() variant and the
 * enum choices, whose raw texts are the words the JSON holds.
 */
#include "Printing/ChangedSettings.h"
#include "TestErrors.h"
#include "TolvanTest.h"

#include "WexaCore/Printing/ExportSettings.h"
#include "WexaCore/Printing/PrintSettingsError.h"
#include "WexaCore/Support/Json.h"

#include <QJsonArray>

#include <limits>

namespace QTest {
// Lets a failed QCOMPARE print both settings instead of just saying that they differ. QtTest
// releases the text with delete[], so it has to come from qstrdup; a pointer into the temporary
// byte array would dangle after the return.
template <> char *toString(const ExportSettings &settings)
{
    QString text;
    QDebug(&text) << settings;
    return qstrdup(text.toUtf8().constData());
}
} // namespace QTest

namespace {

// Whatever is not an object comes back as an array, and text that does not parse as an empty one.
// A typo in a row's literal therefore shows up as “They are not a JSON object.”
QJsonValue json(const QByteArray &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

} // namespace

class ExportSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        // An empty object stands for a record with no field stored, so each missing key has to
        // fall back to its default.
        const ExportSettings s = ExportSettings::fromJson(QJsonObject());
        QCOMPARE(s, ExportSettings());
        QCOMPARE(s.vase, false);
        QCOMPARE(s.supports, ExportSettings::Supports::off);
        QCOMPARE(s.colour, QStringLiteral("#000000"));
        QCOMPARE(s.walls, std::nullopt);
        QCOMPARE(s.infill, 10);
        QCOMPARE(s.layerHeight, 0.2);
        QCOMPARE(s.pattern, ExportSettings::Pattern::gyroid);
        QCOMPARE(s.seam, ExportSettings::Seam::aligned);
        QCOMPARE(s.brim, false);
        QCOMPARE(s.filament, ExportSettings::Filament::pla);
        QCOMPARE(s.topLayers, 4);
        QCOMPARE(s.bottomLayers, 4);

        const QJsonObject written = ExportSettings().toJson();
        // QJsonObject returns its keys sorted, hence the alphabetical list. It holds eleven of the
        // twelve fields: walls is unset by default, and an unset count is left out of the record.
        QCOMPARE(written.keys(),
            (QStringList {"bottomLayers", "brim", "colour", "filament", "infill", "layerHeight",
                "pattern", "seam", "supports", "topLayers", "vase"}));
    }

    // Written, stored as compact text, read back: the same value.
    void roundTrip_data()
    {
        QTest::addColumn<ExportSettings>("settings");
        QTest::newRow("default") << ExportSettings();
        QTest::newRow("every field changed") << everyFieldChanged(true);
        // Storing neither clamps nor validates: the ends of the qint64 range, a minute layer
        // height and a colour that is no colour must come back as they went in. The curly quotes
        // also test text outside ASCII.
        ExportSettings extreme;
        extreme.walls = std::numeric_limits<qint64>::max();
        extreme.infill = std::numeric_limits<qint64>::min();
        // This is 2^53 + 1. A detour through double would bring back 9007199254740992 and fail the
        // comparison.
        extreme.topLayers = 9007199254740993; // past the integers a double holds
        extreme.layerHeight = 1e-300;
        extreme.colour = QStringLiteral("not a colour “quoted”");
        QTest::newRow("extreme values") << extreme;
        // Unset walls have to survive among changed fields too, coming back as unset and not as 0.
        ExportSettings noWalls = everyFieldChanged(true);
        noWalls.walls.reset();
        QTest::newRow("no walls") << noWalls;
    }

    void roundTrip()
    {
        QFETCH(ExportSettings, settings);
        const QByteArray stored = Json::compact(settings.toJson());
        QCOMPARE(ExportSettings::fromJson(json(stored)), settings);
        // Checks the text itself, because a null written for unset walls would read back the same
        // and go unnoticed above.
        QCOMPARE(stored.contains("\"walls\""), settings.walls.has_value());
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<ExportSettings>("expected");
        // The variable is reused but set back to the defaults before each change, so a row differs
        // from the defaults in one field.
        ExportSettings s;
        s.walls = 3;
        QTest::newRow("walls 3") << QByteArray("{\"walls\": 3}") << s;
        // Null counts as absent here; it is not refused as a wrong type.
        QTest::newRow("walls null") << QByteArray("{\"walls\": null}") << ExportSettings();
        s = ExportSettings();
        s.filament = ExportSettings::Filament::petg;
        QTest::newRow("PETG") << QByteArray("{\"filament\": \"PETG\"}") << s;
        s = ExportSettings();
        s.layerHeight = 1;
        QTest::newRow("layer height as an integer") << QByteArray("{\"layerHeight\": 1}") << s;
        s = ExportSettings();
        s.infill = 20;
        // What counts is the value, not its spelling: 20.0 is whole and is accepted, while 12.5 is
        // refused further down.
        QTest::newRow("integer written with a point") << QByteArray("{\"infill\": 20.0}") << s;
        // Two cases in one row: a key the settings do not know is ignored, and a null flag keeps
        // its default.
        QTest::newRow("unknown key")
            << QByteArray("{\"nozzle\": \"0.4\", \"vase\": null}") << ExportSettings();
        s = ExportSettings();
        s.colour = QStringLiteral("#AbCdEf");
        QTest::newRow("colour keeps its case") << QByteArray("{\"colour\": \"#AbCdEf\"}") << s;
        // Written by hand, not made by toJson. A key misspelt the same way in writing and reading
        // would pass the round trip but fail here. The values must stay in step with
        // everyFieldChanged(true).
        const QByteArray all = "{\"vase\": true, \"supports\": \"tree\", \"colour\": \"#c55100\", "
                               "\"walls\": 3, \"infill\": 35, \"layerHeight\": 0.16, "
                               "\"pattern\": \"cubic\", \"seam\": \"random\", \"brim\": true, "
                               "\"filament\": \"PETG\", \"topLayers\": 6, \"bottomLayers\": 5}";
        QTest::newRow("every field") << all << everyFieldChanged(true);
    }

    void read()
    {
        QFETCH(QByteArray, stored);
        QFETCH(ExportSettings, expected);
        QCOMPARE(ExportSettings::fromJson(json(stored)), expected);
    }

    // A wrong type or an unknown choice refuses the whole record.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("error");
        // The start shared by the expected messages. What follows names the offending key, except
        // for the array, which has no key to name.
        const QString cannot = QStringLiteral("Cannot read the print settings. ");
        QTest::newRow("infill as text")
            << QByteArray("{\"infill\": \"10\"}") << cannot + "“infill” is not a whole number.";
        QTest::newRow("infill with a fraction")
            << QByteArray("{\"infill\": 12.5}") << cannot + "“infill” is not a whole number.";
        QTest::newRow("walls with a fraction")
            << QByteArray("{\"walls\": 2.5}") << cannot + "“walls” is not a whole number.";
        // A whole number mathematically, but far beyond qint64. It must be refused, not cut down
        // to the largest integer.
        QTest::newRow("top layers out of range") << QByteArray("{\"topLayers\": 1e300}")
                                                 << cannot + "“topLayers” is not a whole number.";
        QTest::newRow("bottom layers as a flag") << QByteArray(
            "{\"bottomLayers\": true}") << cannot + "“bottomLayers” is not a whole number.";
        // Choices are matched with their letter case, and the message lists the accepted texts in
        // the order that allCases gives. Adding a choice changes these messages.
        QTest::newRow("filament in lower case") << QByteArray(
            "{\"filament\": \"petg\"}") << cannot + "“filament” is not one of PLA, PETG, TPU.";
        QTest::newRow("supports capitalised") << QByteArray("{\"supports\": \"Tree\"}")
                                              << cannot + "“supports” is not one of off, on, tree.";
        QTest::newRow("pattern unknown") << QByteArray("{\"pattern\": \"honeycomb\"}")
                                         << cannot + "“pattern” is not one of gyroid, grid, cubic.";
        // The type is checked before the choice: a number gets “is not text”, not the list of
        // seams.
        QTest::newRow("seam as a number")
            << QByteArray("{\"seam\": 1}") << cannot + "“seam” is not text.";
        QTest::newRow("layer height as text") << QByteArray("{\"layerHeight\": \"0.2\"}")
                                              << cannot + "“layerHeight” is not a number.";
        QTest::newRow("vase as text")
            << QByteArray("{\"vase\": \"true\"}") << cannot + "“vase” is not true or false.";
        // Flags take just true and false; 1 is not read as true.
        QTest::newRow("brim as a number")
            << QByteArray("{\"brim\": 1}") << cannot + "“brim” is not true or false.";
        QTest::newRow("colour as a number")
            << QByteArray("{\"colour\": 0}") << cannot + "“colour” is not text.";
        QTest::newRow("an array") << QByteArray("[]") << cannot + "They are not a JSON object.";
    }

    void refused()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, error);
        // The parsed settings are thrown away, since what counts is the failure's text, compared
        // character for character.
        QCOMPARE(
            TestErrors::failureOf([&] { (void)ExportSettings::fromJson(json(stored)); }), error);
    }

    // JSON holds no NaN: written as null, it would read back as the default layer height.
    void layerHeightThatIsNotFiniteIsRefused()
    {
        ExportSettings s;
        // The refusal comes when writing, where the bad value can still be reported; once stored
        // as null it would be indistinguishable from a missing height.
        s.layerHeight = std::numeric_limits<double>::quiet_NaN();
        QCOMPARE(TestErrors::failureOf([&] { (void)s.toJson(); }),
            QStringLiteral("Cannot store the print settings because the layer height is not a "
                           "finite number."));
        // Infinity has no JSON form either. This time the exception's type is checked, as callers
        // may catch by it.
        s.layerHeight = -std::numeric_limits<double>::infinity();
        QVERIFY_THROWS_EXCEPTION(PrintSettingsError, (void)s.toJson());
    }

    void equality()
    {
        QCOMPARE(ExportSettings(), ExportSettings());
        // A set count differs from an unset one, whatever the profile's own count turns out to be.
        ExportSettings walls;
        walls.walls = 4;
        QVERIFY(walls != ExportSettings());
        ExportSettings upper;
        // Colours are compared as text, so the same colour in another letter case makes the
        // settings unequal.
        upper.colour = QStringLiteral("#ABCDEF");
        ExportSettings lower;
        lower.colour = QStringLiteral("#abcdef");
        QVERIFY(upper != lower);
        // global() returns the settings with vase mode off and the other fields kept. The defaults
        // have it off already, so they come back unchanged, while the changed settings differ from
        // their global form in that one field.
        QCOMPARE(ExportSettings().global(), ExportSettings());
        const ExportSettings vase = everyFieldChanged(true);
        QVERIFY(vase.global() != vase);
        ExportSettings expected = vase;
        expected.vase = false;
        QCOMPARE(vase.global(), expected);
        // Equal settings must hash alike, or a lookup in a QHash or QSet would miss them.
        QCOMPARE(qHash(vase.global()), qHash(expected));
    }

    void choices()
    {
        using S = ExportSettings;
        // The order is part of the check, because QList compares element by element.
        QCOMPARE(S::allCases<S::Supports>(),
            (QList<S::Supports> {S::Supports::off, S::Supports::on, S::Supports::tree}));
        QCOMPARE(S::allCases<S::Pattern>(),
            (QList<S::Pattern> {S::Pattern::gyroid, S::Pattern::grid, S::Pattern::cubic}));
        QCOMPARE(S::allCases<S::Seam>(), (QList<S::Seam> {S::Seam::aligned, S::Seam::random}));
        QCOMPARE(S::allCases<S::Filament>(),
            (QList<S::Filament> {S::Filament::pla, S::Filament::petg, S::Filament::tpu}));
        // Writing a choice and reading it back must give the same choice, or a stored record would
        // change its meaning or be refused.
        for (S::Filament f : S::allCases<S::Filament>())
            QCOMPARE(S::fromRawValue<S::Filament>(S::rawValue(f)), std::optional(f));
        for (S::Supports v : S::allCases<S::Supports>())
            QCOMPARE(S::fromRawValue<S::Supports>(S::rawValue(v)), std::optional(v));
        QCOMPARE(S::rawValue(S::Filament::tpu), QStringLiteral("TPU"));
        // Text that matches no choice gives nullopt, even when just the letter case is off or the
        // text is empty; there is no fallback to the first choice.
        QCOMPARE(S::fromRawValue<S::Filament>(u"Pla"), std::nullopt);
        QCOMPARE(S::fromRawValue<S::Seam>(u""), std::nullopt);
    }
};

TOLVAN_TEST_MAIN(ExportSettingsTest)
#include "tst_exportsettings.moc"
