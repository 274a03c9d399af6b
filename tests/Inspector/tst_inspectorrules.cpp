// The inspector's rules that need no window model: the slider's positions, the sections of a
// schema, the build bar's looks, the picker's style and the number field's text.

#include "InspectorFixture.h"

#include "App/Inspector/BuildBarLook.h"
#include "App/Inspector/ChoiceControl.h"
#include "App/Inspector/InspectorGroup.h"
#include "App/Inspector/ParamControl.h"
#include "App/Inspector/PresetChip.h"
#include "App/Inspector/Rule.h"
#include "App/Inspector/SliderScale.h"
#include "App/Theme/NumberField.h"

#include "WexaCore/Scripts/ScadParser.h"
#include "WexaCore/Scripts/ScriptSchema.h"

#include <cmath>
#include <limits>

// Checks the inspector's rules by calling each one directly and comparing the result with a table.
// A function whose name ends in `_data` fills named columns, and its partner runs once per row,
// fetching the columns by the same names and types. `StudioStatus` is registered here so that it
// can be such a column. Two tests have no table: one counts changed values step by step, the other
// repaints two widgets under different themes. That last one changes the process-wide appearance
// and accent and sets both back at its end.
Q_DECLARE_METATYPE(StudioStatus)

namespace {

QStringList names(const QList<InspectorGroup> &groups)
{
    QStringList all;
    for (const InspectorGroup &group : groups)
        all.append(group.name);
    return all;
}

QStringList parameterNames(const InspectorGroup &group)
{
    QStringList all;
    for (const Parameter &parameter : group.parameters)
        all.append(parameter.name);
    return all;
}

// Each label also serves as its option's value, because the picker's style is asked about the
// labels alone.
QList<ParamOption> options(const QStringList &labels)
{
    QList<ParamOption> all;
    for (const QString &label : labels)
        all.append({ParamValue::string(label), label});
    return all;
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs a test with its table purely by
// name, so renaming a test without its `_data` slot leaves it without rows.
class TestInspectorRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sliderScale_data();
    void sliderScale();
    void sliderPositionsNeverDivideByZero_data();
    void sliderPositionsNeverDivideByZero();
    void sectionsOfASchema_data();
    void sectionsOfASchema();
    void changedInASection();
    void buildBarLook_data();
    void buildBarLook();
    void pickerStyle_data();
    void pickerStyle();
    void numberText_data();
    void numberText();
    void numberReading_data();
    void numberReading();
    void sixDecimals_data();
    void sixDecimals();
    void tokensAreReadWhilePainting();
};

void TestInspectorRules::sliderScale_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("upper");
    QTest::addColumn<int>("positions");
    QTest::addColumn<double>("last");
    QTest::newRow("0 to 10") << 0.0 << 10.0 << 1.0 << 10.0 << 10 << 10.0;
    // An empty range is widened by one step so that the slider can still move: 5 + 1 gives an
    // upper end of 6 and a single position.
    QTest::newRow("5 to 5 spans one step") << 5.0 << 5.0 << 1.0 << 6.0 << 1 << 6.0;
    // A range shorter than its step is widened as well: 0 to 0.5 with step 1 ends at 1, not at
    // 0.5.
    QTest::newRow("max within one step") << 0.0 << 0.5 << 1.0 << 1.0 << 1 << 1.0;
    // In doubles 0.3 / 0.1 is 2.9999999999999996, so simply cutting off the fraction would give 2
    // positions and lose the end of the range.
    QTest::newRow("tenths") << 0.0 << 0.3 << 0.1 << 0.3 << 3 << 0.3;
    // 10 / 3 leaves a remainder, so there are 3 whole steps and the last position stands for 9.
    // The upper end stays 10 even though no position reaches it.
    QTest::newRow("step that does not divide") << 0.0 << 10.0 << 3.0 << 10.0 << 3 << 9.0;
    QTest::newRow("negative range") << -20.0 << -10.0 << 2.0 << -10.0 << 5 << -10.0;
}

void TestInspectorRules::sliderScale()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    QFETCH(double, upper);
    QFETCH(int, positions);
    QFETCH(double, last);
    const SliderScale scale = SliderScale::of({min, max, step});
    QCOMPARE(scale.lower, min);
    QCOMPARE(scale.upper, upper);
    QCOMPARE(scale.positions, positions);
    QCOMPARE(scale.value(0), min);
    // The last value is compared with a small tolerance because a sum of steps need not be exact:
    // 3 * 0.1 is 0.30000000000000004. The 17 digits in the message make such a difference visible.
    QVERIFY2(std::fabs(scale.value(positions) - last) < 1e-12,
        qPrintable(QString::number(scale.value(positions), 'g', 17)));
    // Positions past either end stand for the ends.
    QCOMPARE(scale.value(positions + 5), scale.value(positions));
    QCOMPARE(scale.value(-1), min);
    // A value goes back to the position it came from. With 0 to 10 in steps of 3, the value 9
    // gives position 3 again, and values far outside the range are held at the first or last
    // position.
    QCOMPARE(scale.position(last), positions);
    QCOMPARE(scale.position(min - 100), 0);
    QCOMPARE(scale.position(upper + 100), positions);
}

void TestInspectorRules::sliderPositionsNeverDivideByZero_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<bool>("movable");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A range with room in it stays movable when its step is useless, so the scale has to put a
    // positive step of its own in place of the given one.
    QTest::newRow("zero step") << 0.0 << 10.0 << 0.0 << true;
    QTest::newRow("negative step") << 0.0 << 10.0 << -1.0 << true;
    QTest::newRow("zero step, empty range") << 5.0 << 5.0 << 0.0 << false;
    // With max below min, a positive step decides: step 1 gives a scale that moves, while the next
    // two rows have neither a range nor a step to build one from.
    QTest::newRow("max below min") << 10.0 << 0.0 << 1.0 << true;
    QTest::newRow("max below min, zero step") << 10.0 << 0.0 << 0.0 << false;
    QTest::newRow("max below min, negative step") << 10.0 << 0.0 << -1.0 << false;
    // Every ordered comparison with NaN is false, so a test such as `step <= 0` alone would let
    // this step through.
    QTest::newRow("step not a number") << 0.0 << 10.0 << nan << true;
    // An endless range has no countable number of steps, so the scale must not be movable, and its
    // values must still be finite.
    QTest::newRow("infinite max") << 0.0 << inf << 1.0 << false;
    // 1e9 / 1e-9 is 1e18 steps, far more than a 32-bit int can hold. The count has to be limited
    // before it is converted, and the result stays within `mostPositions`.
    QTest::newRow("tiny step") << 0.0 << 1e9 << 1e-9 << true;
}

void TestInspectorRules::sliderPositionsNeverDivideByZero()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    QFETCH(bool, movable);
    const SliderScale scale = SliderScale::of({min, max, step});
    QCOMPARE(scale.movable(), movable);
    QVERIFY(scale.positions >= 0 && scale.positions <= SliderScale::mostPositions);
    if (movable)
        QVERIFY(scale.step > 0);
    // Positions on both sides of each end are tried, also on scales that cannot move, where a
    // division by the step or by the number of positions would be by zero. The message names the
    // position that failed.
    for (int position : {-3, 0, 1, scale.positions, scale.positions + 1}) {
        const double value = scale.value(position);
        QVERIFY2(std::isfinite(value), qPrintable(QString::number(position)));
        QVERIFY(scale.position(value) >= 0 && scale.position(value) <= scale.positions);
    }
    // Values that are not finite go to position 0. This includes positive infinity, which is not
    // treated like a large number past the upper end.
    QCOMPARE(scale.position(std::numeric_limits<double>::quiet_NaN()), 0);
    QCOMPARE(scale.position(std::numeric_limits<double>::infinity()), 0);
}

void TestInspectorRules::sectionsOfASchema_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("lastSection");
    // The global tab is written second but listed last, and its title is always spelled "Global"
    // whatever the script's letter case.
    QTest::newRow("global goes last")
        << "/* [Size] */\nwidth = 10;\n/* [global] */\nwall = 2;\n/* [Colour] */\nred = true;\n"
        << QStringList {"Size", "Colour", "Global"} << QStringList {"wall"};
    // The two spellings are merged in the script's order, giving a and then b, and the section
    // still comes after Size although its first heading stands before it.
    QTest::newRow("global in any letter case is one section")
        << "/* [GLOBAL] */\na = 1;\n/* [Size] */\nwidth = 10;\n/* [Global] */\nb = 2;\n"
        << QStringList {"Size", "Global"} << QStringList {"a", "b"};
    QTest::newRow("all global") << "/* [global] */\na = 1;\nb = 2;\n"
                                << QStringList {"Global"} << QStringList {"a", "b"};
    QTest::newRow("letter case tells tabs apart")
        << "/* [Size] */\na = 1;\n/* [size] */\nb = 2;\n"
        << QStringList {"Size", "size"} << QStringList {"b"};
    // A parameter above the first heading belongs to a section called "Parameters".
    QTest::newRow("default tab") << "a = 1;\n/* [Extra] */\nb = 2;\n"
                                 << QStringList {"Parameters", "Extra"} << QStringList {"b"};
    QTest::newRow("hidden tab and no parameters") << "/* [Hidden] */\nsecret = 1;\ncube(1);\n"
                                                  << QStringList {} << QStringList {};
}

void TestInspectorRules::sectionsOfASchema()
{
    QFETCH(QString, script);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, lastSection);
    const ScriptSchema schema = ScadParser::parse(script);
    const QList<InspectorGroup> groups = InspectorGroup::of(schema);
    QCOMPARE(names(groups), sections);
    // The row without sections has no last group, and `last()` must not be called on an empty
    // list.
    if (!groups.isEmpty())
        QCOMPARE(parameterNames(groups.last()), lastSection);
    // Every parameter lands in exactly one section.
    qsizetype rows = 0;
    for (const InspectorGroup &group : groups)
        rows += group.parameters.size();
    // In the first row 1 + 1 + 1 rows match three parameters, so neither a lost nor a doubled one
    // would pass. In the hidden row both sides are 0, which means the schema itself leaves the
    // hidden parameter out.
    QCOMPARE(rows, schema.parameters.size());
}

void TestInspectorRules::changedInASection()
{
    const ScriptSchema schema = ScadParser::parse(
        QStringLiteral("/* [Size] */\nwidth = 10;\ndepth = 5;\nlabel = \"a\";\n"));
    const QList<Parameter> &parameters = schema.parameters;
    // A parameter without an entry in the values counts as unchanged, so no values at all give the
    // same answer as the full defaults.
    QCOMPARE(InspectorGroup::changed(parameters, {}), 0);
    QCOMPARE(InspectorGroup::changed(parameters, schema.defaults()), 0);
    ParamValues values = schema.defaults();
    values.insert(QStringLiteral("width"), ParamValue::number(11));
    values.insert(QStringLiteral("label"), ParamValue::string(QStringLiteral("b")));
    values.insert(QStringLiteral("unknown"), ParamValue::number(1));
    // Only width (10 to 11) and label ("a" to "b") count. The entry "unknown" belongs to none of
    // the given parameters and is ignored.
    QCOMPARE(InspectorGroup::changed(parameters, values), 2);
    // A number never equals a vector of that number.
    values.insert(QStringLiteral("depth"), ParamValue::vector({5}));
    // The default of depth is the number 5, so the vector holding 5 makes it the third changed
    // value.
    QCOMPARE(InspectorGroup::changed(parameters, values), 3);
}

// The rows fix which input decides what. A running build sets the title, otherwise either dirty
// flag turns "Rebuild" into "Build". Unsaved text outranks changed values in the help text. Both
// buttons are disabled by a running build or by unsaved text, and the batch button also by having
// nothing to vary.
void TestInspectorRules::buildBarLook_data()
{
    QTest::addColumn<StudioStatus>("status");
    QTest::addColumn<bool>("valuesDirty");
    QTest::addColumn<bool>("sourceDirty");
    QTest::addColumn<bool>("batchable");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("prominent");
    QTest::addColumn<QString>("help");
    QTest::addColumn<bool>("buildEnabled");
    QTest::addColumn<bool>("batchEnabled");
    const QString saveFirst = QStringLiteral("Save the script first (Ctrl+S)");
    const QString build = QStringLiteral("Build the model with these values (Ctrl+B)");
    const QString again = QStringLiteral("Build again with the same values (Ctrl+B)");
    QTest::newRow("values changed") << StudioStatus::stale() << true << false << true << "Build"
                                    << true << build << true << true;
    QTest::newRow("building") << StudioStatus::building() << false << false << true << "Building…"
                              << false << again << false << false;
    QTest::newRow("shown and unchanged") << StudioStatus::done() << false << false << true
                                         << "Rebuild" << false << again << true << true;
    QTest::newRow("unsaved text") << StudioStatus::done() << false << true << true << "Build"
                                  << true << saveFirst << false << false;
    // The title follows the running build, while the help text and the prominence follow the
    // unsaved text.
    QTest::newRow("unsaved text while building")
        << StudioStatus::building() << false << true << true << "Building…" << true << saveFirst
        << false << false;
    // Opening does not lock the buttons: only building does.
    QTest::newRow("opening") << StudioStatus::opening() << false << false << true << "Rebuild"
                             << false << again << true << true;
    // Idle is prominent although neither flag is set, unlike the opening and done rows with the
    // same flags.
    QTest::newRow("idle") << StudioStatus::idle() << false << false << true << "Rebuild" << true
                          << again << true << true;
    QTest::newRow("failed with nothing shown")
        << StudioStatus::failed(QStringLiteral("Broken.")) << true << false << true << "Build"
        << true << build << true << true;
    // A failure alone changes nothing here. The row above is prominent and titled "Build" because
    // its values are dirty, this one is neither because they are not.
    QTest::newRow("failed after a shown build")
        << StudioStatus::failed(QStringLiteral("Broken.")) << false << false << true << "Rebuild"
        << false << again << true << true;
    QTest::newRow("nothing a batch can vary") << StudioStatus::done() << false << false << false
                                              << "Rebuild" << false << again << true << false;
}

void TestInspectorRules::buildBarLook()
{
    QFETCH(StudioStatus, status);
    QFETCH(bool, valuesDirty);
    QFETCH(bool, sourceDirty);
    QFETCH(bool, batchable);
    QFETCH(QString, title);
    QFETCH(bool, prominent);
    QFETCH(QString, help);
    QFETCH(bool, buildEnabled);
    QFETCH(bool, batchEnabled);
    // The last three members are all bools, so swapping two of them would still compile. Their
    // order here has to match the struct's.
    const BuildBarLook look = BuildBarLook::of({status, valuesDirty, sourceDirty, batchable});
    QCOMPARE(look.buildTitle, title);
    QCOMPARE(look.prominent, prominent);
    QCOMPARE(look.buildHelp, help);
    QCOMPARE(look.buildEnabled, buildEnabled);
    QCOMPARE(look.batchEnabled, batchEnabled);
    // The batch button's help text is the save hint exactly while the text is unsaved, whether
    // a batch is possible or not.
    QCOMPARE(look.batchHelp.startsWith(QStringLiteral("Save the script first")), sourceDirty);
    if (!sourceDirty)
        QCOMPARE(look.batchHelp,
            QStringLiteral("Build every combination of the values you list into one stack "
                           "(Ctrl+Alt+B)"));
}

// A picker is segmented with at most three options of at most ten characters each, and the rows
// stand on either side of both limits. The emoji row holds ten characters as seen but 40 UTF-16
// units, so counting with `QString::size()` would wrongly put it over the limit.
void TestInspectorRules::pickerStyle_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("segmented");
    QTest::newRow("three of ten characters") << QStringList {"abcdefghij", "b", "c"} << true;
    QTest::newRow("a fourth option") << QStringList {"a", "b", "c", "d"} << false;
    QTest::newRow("eleven characters") << QStringList {"a", "abcdefghijk"} << false;
    // An empty list breaks neither limit, so it counts as segmented.
    QTest::newRow("no options") << QStringList {} << true;
    // Ten user-perceived characters, each of several UTF-16 units.
    QTest::newRow("ten emoji") << QStringList {QString::fromUtf8(
        "👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽")}
                               << true;
}

void TestInspectorRules::pickerStyle()
{
    QFETCH(QStringList, labels);
    QFETCH(bool, segmented);
    QCOMPARE(ChoiceControl::segmented(options(labels)), segmented);
}

// At most four decimals are shown and trailing zeros are dropped: 1.0 / 3.0 becomes 0.3333, but
// 2.5 does not become 2.5000. There is no grouping sign, which fits the reading side, where a
// comma is refused.
void TestInspectorRules::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 3.0 << "3";
    QTest::newRow("half") << 2.5 << "2.5";
    QTest::newRow("third") << 1.0 / 3.0 << "0.3333";
    QTest::newRow("no grouping") << 12345.678 << "12345.678";
    QTest::newRow("rounded to four") << 1.23456789 << "1.2346";
    QTest::newRow("negative") << -0.5 << "-0.5";
}

void TestInspectorRules::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberField::shown(value), text);
    NumberField field;
    // The text is shortened but the number is not: after setting a third the field shows 0.3333
    // and `value()` still gives 1.0 / 3.0. Reading the value back from the text would lose the
    // rest.
    field.setValue(value);
    QCOMPARE(field.text(), text);
    // The field keeps the number's own digits.
    QCOMPARE(field.value(), value);
}

void TestInspectorRules::numberReading_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::newRow("tenth") << "0.1" << true << 0.1;
    QTest::newRow("blanks around") << " 7 " << true << 7.0;
    QTest::newRow("negative") << "-2.25" << true << -2.25;
    QTest::newRow("letters") << "abc" << false << 0.0;
    // A comma is refused rather than interpreted, since it could be a decimal sign or a grouping
    // sign. Neither 1.5 nor 15 is guessed from "1,5".
    QTest::newRow("comma decimal") << "1,5" << false << 0.0;
    QTest::newRow("grouping") << "1,000" << false << 0.0;
    // An empty field is no number, which callers can tell apart from a typed 0.
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestInspectorRules::numberReading()
{
    QFETCH(QString, typed);
    QFETCH(bool, number);
    QFETCH(double, value);
    const std::optional<double> read = NumberField::read(typed);
    QCOMPARE(read.has_value(), number);
    // Rows that are no number carry 0.0 only to fill the column. The optional is empty for them
    // and must not be dereferenced.
    if (number)
        QCOMPARE(*read, value);
}

void TestInspectorRules::sixDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("sent");
    // In doubles 0.1 + 0.2 is 0.30000000000000004, and rounding to six decimals removes the tail.
    QTest::newRow("float noise") << 0.1 + 0.2 << 0.3;
    QTest::newRow("seven decimals") << 1.2345678 << 1.234568;
    // Negative numbers round as the mirror image of positive ones: the seventh decimal, 8, moves
    // the sixth from 7 to 8, away from zero.
    QTest::newRow("negative seven decimals") << -1.2345678 << -1.234568;
    QTest::newRow("whole") << 42.0 << 42.0;
}

void TestInspectorRules::sixDecimals()
{
    QFETCH(double, value);
    QFETCH(double, sent);
    QCOMPARE(ParamControl::sixDecimals(value), sent);
}

// The chip and the rule are created once and never told about a theme change. Each `grab()` paints
// them anew, so the expected colours appear only if the tokens are looked up during painting and
// not stored at construction.
void TestInspectorRules::tokensAreReadWhilePainting()
{
    PresetChip chip(QStringLiteral("Wide"));
    // No layout manages the chip, so it has to be given its size by hand before a pixel inside it
    // can be sampled.
    chip.resize(chip.sizeHint());
    Rule rule;
    rule.resize(20, 1);
    // Inside the capsule, left of the name.
    const QPoint inside(4, PresetChip::chipHeight / 2);
    // `rgb()` carries the alpha in its top byte, while the tokens are compared as plain RGB
    // numbers: 0xFF2A7AE2 has to become 0x2A7AE2 first.
    const auto fill = [&] { return chip.grab().toImage().pixelColor(inside).rgb() & 0xFFFFFF; };
    const auto line = [&] { return rule.grab().toImage().pixelColor(0, 0).rgb() & 0xFFFFFF; };
    QCOMPARE(fill(), Theme::Colors::surface.light);
    QCOMPARE(line(), Theme::Colors::borderSubtle.light);
    chip.setActive(true);
    QCOMPARE(fill(), Theme::Colors::accentSubtle.light);

    Theme::setAppearance(Theme::Appearance::dark);
    QCOMPARE(fill(), Theme::Colors::accentSubtle.dark);
    QCOMPARE(line(), Theme::Colors::borderSubtle.dark);
    // A colour of the user's own gives the active chip shades of it.
    Theme::setAccent(QColor(0x2A7AE2));
    // The exact shade is left open and only its tint is checked. The accent's blue, 0xE2, is far
    // above its red, 0x2A, so a shade of it keeps more blue than red.
    const QColor custom = QColor::fromRgb(fill());
    QVERIFY2(custom.blue() > custom.red(), qPrintable(custom.name()));
    chip.setActive(false);
    QCOMPARE(fill(), Theme::Colors::surface.dark);

    Theme::setAccent(Theme::Colors::accent.resolved());
    Theme::setAppearance(Theme::Appearance::light);
}

// The test class is defined in this source file, so the generated meta-object code has to be
// included below. Without it the members that `Q_OBJECT` declares would have no definition.
TOLVAN_WIDGET_TEST_MAIN(TestInspectorRules)
#include "tst_inspectorrules.moc"
