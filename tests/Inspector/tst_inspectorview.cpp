// The whole inspector over a real window model, under Xvfb: the samples' controls, sections and
// their open state, the changed counts, presets, the build bar, a build with the real OpenSCAD
// and screenshots of the pane.

#include "InspectorFixture.h"

#include "App/Inspector/BuildBar.h"
#include "App/Inspector/BuildButton.h"
#include "App/Inspector/ChoiceControl.h"
#include "App/Inspector/ColourControl.h"
#include "App/Inspector/InspectorSection.h"
#include "App/Inspector/InspectorView.h"
#include "App/Inspector/NumberControl.h"
#include "App/Inspector/ParamRow.h"
#include "App/Inspector/PresetChip.h"
#include "App/Inspector/PresetRow.h"
#include "App/Inspector/SavePopover.h"
#include "App/Inspector/SliderControl.h"
#include "App/Inspector/TextControl.h"
#include "App/Inspector/ToggleControl.h"
#include "App/Inspector/VectorControl.h"
#include "App/Inspector/VectorText.h"
#include "App/Theme/Accent.h"
#include "App/Theme/NumberField.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Library/Samples.h"
#include "WexaCore/Scripts/ParameterSets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

// Drives the complete pane and compares what it shows with the models behind it. A test opens a
// script in a temporary home, builds a `Pane` over that window model's parts, and waits for
// `ready()` before it looks at geometry, visibility or focus. From there changes go both ways:
// clicks and keys on the controls have to reach the models, and changes made on the models have to
// reach the widgets. The models belong to the `Studio`, so the pane is declared after it and
// destroyed first. The registration below lets an optional note be a column of a test table.
Q_DECLARE_METATYPE(std::optional<QString>)

using InspectorTest::Opened;

namespace {

// Nothing exists at this path, so tests that are not about building cannot start a real program,
// and a build that is asked for ends as failed.
const QString noOpenSCAD = QStringLiteral("/nonexistent/openscad");
// The limit for a real build, which can take far longer than the few seconds Qt's retrying checks
// wait by default.
constexpr int buildWaitMs = 60000;

// The tabs are written as Size, global, Colour but shown as Size, Colour, Global. The ranges after
// width and depth make them sliders, and the defaults 10, 5, 2 and true are what the tests below
// count changes from.
const QString tabbed = QStringLiteral("/* [Size] */\n"
                                      "width = 10; // [0:100]\n"
                                      "depth = 5; // [0:50]\n"
                                      "/* [global] */\n"
                                      "wall = 2;\n"
                                      "/* [Colour] */\n"
                                      "red = true;\n"
                                      "cube([width, depth, wall]);\n");

// The pane as the window shows it, active, with its sections laid out.
struct Pane
{
    InspectorView view;

    explicit Pane(Studio &studio)
        : view(studio.scriptModel(), studio.parameters(), studio.builds())
    {
        view.resize(340, 760);
        view.show();
        // Keyboard focus and leaving a field work only in an active window, so showing the pane is
        // not enough.
        view.activateWindow();
    }

    // False when the window does not become active in time. It has to be called before any check
    // of positions or visibility.
    bool ready()
    {
        if (!QTest::qWaitForWindowActive(&view))
            return false;
        // Layout work is posted to the event loop, so the sections have their final geometry only
        // after the pending events have run.
        QCoreApplication::processEvents();
        return true;
    }

    // Null when no section has the name. The lookup is made anew on each call, so it also works
    // after the pane has replaced its sections.
    InspectorSection *section(const QString &name) const
    {
        for (InspectorSection *section : view.sections()) {
            if (section->name() == name)
                return section;
        }
        return nullptr;
    }

    QStringList sectionNames() const
    {
        QStringList names;
        for (InspectorSection *section : view.sections())
            names.append(section->name());
        return names;
    }

    // The sections the view shows open.
    QSet<QString> openNames() const
    {
        // A set, because the tests ask which sections are open and not in which order.
        QSet<QString> names;
        for (InspectorSection *section : view.sections()) {
            if (section->isOpen())
                names.insert(section->name());
        }
        return names;
    }

    // This finds the rows in closed sections too, since hidden widgets are still children. The
    // order is that of the widget tree, so callers that compare lists sort them first.
    QList<ParamRow *> rows() const { return view.findChildren<ParamRow *>(); }

    // Null when no row shows the parameter. Most callers use the result directly, so a row that is
    // gone ends the test program instead of failing one check.
    ParamRow *row(const QString &name) const
    {
        for (ParamRow *row : rows()) {
            if (row->parameter().name == name)
                return row;
        }
        return nullptr;
    }
};

// Whether a control is the one for the parameter's kind and shows the value.
QString mismatch(const Parameter &parameter, ParamControl *control, const ParamValue &value)
{
    // The texts are compared, not the numbers, because the field shows at most four decimals. A
    // value that is not a number is expected to show as 0.
    const auto number = [&](NumberField *field) {
        return field->text() == NumberField::shown(value.asNumber().value_or(0));
    };
    // It stays false when a cast below fails, so a control of the wrong class is reported in the
    // same way as a wrong value.
    bool fits = false;
    switch (parameter.kind.type()) {
    case ParamKind::Type::slider:
        // Both halves of the slider control must agree with the value: the number field by its
        // text, and the handle by the position that the control's own scale gives.
        if (auto *slider = qobject_cast<SliderControl *>(control))
            fits = number(slider->field())
                && slider->slider()->value()
                    == slider->scale().position(value.asNumber().value_or(0));
        break;
    case ParamKind::Type::number:
        if (auto *field = qobject_cast<NumberControl *>(control))
            fits = number(field->field());
        break;
    case ParamKind::Type::choice:
        if (auto *choice = qobject_cast<ChoiceControl *>(control)) {
            const QList<ParamOption> &options = parameter.kind.options();
            // -1 is also what `QButtonGroup::checkedId()` and `QComboBox::currentIndex()` return
            // without a selection, so a value that is none of the options must leave the picker
            // with nothing selected.
            int index = -1;
            for (qsizetype i = 0; i < options.size(); ++i) {
                // The first match wins, so of two options with equal values the earlier one has to
                // be selected.
                if (index < 0 && options.at(i).value == value)
                    index = int(i);
            }
            // The number and length of the labels decide which of the two widgets is in use, and
            // only that one is asked.
            fits = ChoiceControl::segmented(options) ? choice->segments()->checkedId() == index
                                                     : choice->menu()->currentIndex() == index;
        }
        break;
    case ParamKind::Type::toggle:
        if (auto *toggle = qobject_cast<ToggleControl *>(control))
            fits = toggle->box()->isChecked() == value.asBool().value_or(false);
        break;
    // A font parameter is edited as plain text, so both kinds share one control.
    case ParamKind::Type::text:
    case ParamKind::Type::font:
        if (auto *text = qobject_cast<TextControl *>(control))
            fits = text->field()->text() == value.asString().value_or(QString());
        break;
    case ParamKind::Type::vector:
        if (auto *vector = qobject_cast<VectorControl *>(control)) {
            const QList<double> components = value.asVector().value_or(QList<double>());
            // One long side is enough for the single text field. A default with too many
            // components keeps it even while the current value is short.
            const bool listed = parameter.defaultValue.numbers().size() > VectorControl::fieldLimit
                || components.size() > VectorControl::fieldLimit;
            // The text form must have no number fields at all and show the components as written
            // within `textLimit`. The other form needs one field per component.
            fits = listed ? vector->fields().isEmpty()
                    && vector->text()->text()
                        == VectorText::written(components, VectorControl::textLimit).text
                          : vector->fields().size() == components.size();
        }
        break;
    case ParamKind::Type::color:
        if (auto *colour = qobject_cast<ColourControl *>(control))
            fits = colour->text()->text() == value.asString().value_or(QString());
        break;
    }
    if (fits)
        return {};
    QString kind;
    // The temporary `QDebug` ends with this statement, so the string is completely written before
    // it is joined below.
    QDebug(&kind) << parameter.kind;
    return parameter.name + QStringLiteral(": ") + kind + QStringLiteral(" shown by ")
        + QString::fromLatin1(control->metaObject()->className());
}

} // namespace

class TestInspectorView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test and each table row, also when a check failed and left the
    // function early. Appearance and accent are shared by the whole process and would otherwise
    // leak into the next test.
    void cleanup()
    {
        Theme::setAccent(Theme::Colors::accent.resolved());
        Theme::setAppearance(Theme::Appearance::light);
    }
    void everySampleHasAControlForEveryParameter_data();
    void everySampleHasAControlForEveryParameter();
    void noScriptShowsNothing();
    void scriptWithoutParametersShowsTheSymbol();
    void sectionsOpenTheFirstOfEachScript();
    void changedCountsAndResetAll();
    void presetsApplyAndShowWhichAreActive();
    void savingAPresetFromThePopover_data();
    void savingAPresetFromThePopover();
    void popoverClosedWithEscapeStartsEmpty();
    void presetFailureShowsAboveTheChips();
    void buildBarFollowsTheModel();
    void changedControlGoesIntoTheNextBuild();
    void screenshots_data();
    void screenshots();
};

void TestInspectorView::everySampleHasAControlForEveryParameter_data()
{
    QTest::addColumn<QString>("source");
    // One row for each sample, so a failure names the sample it belongs to.
    for (const Samples::Sample &sample : Samples::all())
        QTest::newRow(qPrintable(sample.name)) << sample.source;
}

void TestInspectorView::everySampleHasAControlForEveryParameter()
{
    QFETCH(QString, source);
    Opened opened;
    QVERIFY(opened.open(source, noOpenSCAD));
    Pane pane(*opened.studio);
    QVERIFY(pane.ready());
    const ScriptSchema &schema = opened.studio->parameters().schema();
    QVERIFY(!schema.parameters.isEmpty());
    QVERIFY(!pane.view.sections().isEmpty());
    // Only the first section starts open, yet the loop below covers the controls of the closed
    // ones too.
    QCOMPARE(pane.openNames(), QSet<QString> {pane.view.sections().first()->name()});
    QStringList shown;
    for (ParamRow *row : pane.rows()) {
        shown.append(row->parameter().name);
        const Parameter &parameter = row->parameter();
        // A parameter without a stored value is expected to show its default.
        const QString wrong = mismatch(parameter, row->control(),
            opened.studio->parameters().values().value(parameter.name, parameter.defaultValue));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    QStringList expected;
    for (const Parameter &parameter : schema.parameters)
        expected.append(parameter.name);
    // Sorting removes the widget tree's order from the comparison. Lists are compared and not
    // sets, so a parameter with two rows is noticed as well as one with none.
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
}

// Without a script even the empty symbol stays hidden. It stands for a script that has no
// parameters, not for having no script.
void TestInspectorView::noScriptShowsNothing()
{
    StudioTest::Home home;
    home.skipSamples();
    auto studio = home.start(noOpenSCAD);
    QVERIFY(StudioTest::started(*studio));
    Pane pane(*studio);
    QVERIFY(pane.ready());
    QVERIFY(pane.view.sections().isEmpty());
    QVERIFY(!pane.view.header()->isVisible());
    QVERIFY(!pane.view.presetRow()->isVisible());
    QVERIFY(!pane.view.buildBar()->isVisible());
    QVERIFY(!pane.view.emptySymbol()->isVisible());
}

void TestInspectorView::scriptWithoutParametersShowsTheSymbol()
{
    Opened opened;
    QVERIFY(opened.open(QStringLiteral("cube(10);\n"), noOpenSCAD));
    Pane pane(*opened.studio);
    QVERIFY(pane.ready());
    QVERIFY(pane.view.sections().isEmpty());
    QVERIFY(pane.view.emptySymbol()->isVisible());
    QCOMPARE(pane.view.emptySymbol()->toolTip(),
        QStringLiteral("No customizer parameters in this script"));
    // Only the sections give way to the symbol. Presets and building stay available, because the
    // script itself can still be built.
    QVERIFY(pane.view.presetRow()->isVisible());
    QVERIFY(pane.view.presetRow()->saveButton()->isVisible());
    QVERIFY(pane.view.buildBar()->isVisible());
    // Centred over the pane.
    QCOMPARE(pane.view.emptySymbol()->geometry().center().x(), pane.view.rect().center().x());
    // Nothing a batch could vary.
    QVERIFY(!pane.view.buildBar()->batchButton()->isEnabled());
    // The batch button is disabled for lack of anything to vary, not for unsaved text, so its help
    // text is the usual one and not the hint to save.
    QVERIFY(pane.view.buildBar()->batchButton()->toolTip().startsWith(
        QStringLiteral("Build every combination")));
}

void TestInspectorView::sectionsOpenTheFirstOfEachScript()
{
    Opened opened;
    QVERIFY(opened.open(tabbed, noOpenSCAD));
    Pane pane(*opened.studio);
    QVERIFY(pane.ready());
    QCOMPARE(pane.sectionNames(), (QStringList {"Size", "Colour", "Global"}));
    QCOMPARE(pane.openNames(), QSet<QString> {QStringLiteral("Size")});
    InspectorSection *colour = pane.section(QStringLiteral("Colour"));
    QVERIFY(!colour->isOpen());
    QCOMPARE(colour->header()->toolTip(), QStringLiteral("Expand Colour"));
    // The row exists while its section is closed and is merely not visible.
    QVERIFY(!pane.row(QStringLiteral("red"))->isVisible());
    // The click lands 4 pixels from the right edge, well away from the title, so the whole width
    // of the header has to react.
    QTest::mouseClick(
        colour->header(), Qt::LeftButton, {}, QPoint(colour->header()->width() - 4, 6));
    QVERIFY(colour->isOpen());
    QCOMPARE(colour->header()->toolTip(), QStringLiteral("Collapse Colour"));
    QVERIFY(pane.row(QStringLiteral("red"))->isVisible());

    // Hidden and shown again for the same script: as the user left them.
    pane.view.hide();
    pane.view.show();
    QCoreApplication::processEvents();
    QCOMPARE(pane.openNames(), (QSet<QString> {QStringLiteral("Size"), QStringLiteral("Colour")}));

    // The same script with a changed schema keeps them too.
    opened.studio->scriptModel().editSource(tabbed + QStringLiteral("/* [More] */\nextra = 1;\n"));
    opened.studio->scriptModel().saveSource();
    // The new tab comes before Global although it is written after it. It starts closed, since
    // only the first section of a newly opened script opens by itself.
    QTRY_COMPARE(pane.sectionNames(), (QStringList {"Size", "Colour", "More", "Global"}));
    QCOMPARE(pane.openNames(), (QSet<QString> {QStringLiteral("Size"), QStringLiteral("Colour")}));
    // The section is looked up by name again, so the check does not rely on the earlier pointer
    // outliving the change of schema.
    QVERIFY(pane.section(QStringLiteral("Colour"))->isOpen());

    // Another script opens only its own first section.
    const QString other = opened.home.project(QStringLiteral("Other"),
        QStringLiteral("/* [Colour] */\nred = true;\n/* [Size] */\nw = 1;\n"));
    QVERIFY(StudioTest::opened(*opened.studio, other));
    QTRY_COMPARE(pane.sectionNames(), (QStringList {"Colour", "Size"}));
    QCOMPARE(pane.openNames(), QSet<QString> {QStringLiteral("Colour")});
    QVERIFY(pane.section(QStringLiteral("Colour"))->isOpen());
    QVERIFY(!pane.section(QStringLiteral("Size"))->isOpen());

    // Closing the script empties the pane.
    opened.studio->closeScript();
    QTRY_VERIFY(pane.view.sections().isEmpty());
    QVERIFY(pane.openNames().isEmpty());
    QVERIFY(!pane.view.buildBar()->isVisible());
}

void TestInspectorView::changedCountsAndResetAll()
{
    Opened opened;
    QVERIFY(opened.open(tabbed, noOpenSCAD));
    Pane pane(*opened.studio);
    QVERIFY(pane.ready());
    // The header with the count and the reset button appears only once a value differs from its
    // default.
    QVERIFY(!pane.view.header()->isVisible());
    InspectorSection *size = pane.section(QStringLiteral("Size"));
    QVERIFY(!size->count()->isVisible());

    // Three values changed through their controls, two of them in Size.
    auto *width = qobject_cast<SliderControl *>(pane.row(QStringLiteral("width"))->control());
    // Moving the slider itself goes through the control. The range 0 to 100 is in steps of 1, so
    // position 40 is the value 40.
    width->slider()->setValue(40);
    auto *depth = qobject_cast<SliderControl *>(pane.row(QStringLiteral("depth"))->control());
    depth->field()->setText(QStringLiteral("7"));
    // `setText()` alone does not finish the editing. Return does, and only then does the 7 reach
    // the model.
    QTest::keyClick(depth->field(), Qt::Key_Return);
    // This one is set on the model and not through its row, so the counts also have to follow
    // changes that the pane did not make.
    opened.studio->parameters().set(QStringLiteral("wall"), ParamValue::number(3));
    QCOMPARE(opened.studio->parameters().changedCount(), 3);
    QVERIFY(pane.view.header()->isVisible());
    QCOMPARE(pane.view.changedLabel()->text(), QStringLiteral("3 changed"));
    QVERIFY(size->count()->isVisible());
    QCOMPARE(size->count()->text(), QStringLiteral("2"));
    QCOMPARE(size->count()->toolTip(), QStringLiteral("2 changed from the default"));
    // The counts add up: width and depth give 2 in Size, wall gives 1 in Global, and together they
    // are the 3 in the header.
    QCOMPARE(pane.section(QStringLiteral("Global"))->count()->text(), QStringLiteral("1"));
    QVERIFY(!pane.section(QStringLiteral("Colour"))->count()->isVisible());
    QCOMPARE(pane.view.resetAllButton()->toolTip(), QStringLiteral("Reset all to defaults"));

    // The spy starts after the three changes, so it counts only what the reset emits.
    QSignalSpy changes(&opened.studio->parameters(), &ScriptParameters::valuesChanged);
    pane.view.resetAllButton()->click();
    // In one step, not value by value.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(opened.studio->parameters().values(), opened.studio->parameters().schema().defaults());
    QVERIFY(!pane.view.header()->isVisible());
    QVERIFY(!size->count()->isVisible());
    // The controls follow the model back: the slider to 10 and the field to 5.
    QCOMPARE(width->slider()->value(), 10);
    QCOMPARE(depth->field()->text(), QStringLiteral("5"));
}

void TestInspectorView::presetsApplyAndShowWhichAreActive()
{
    Opened opened;
    QVERIFY(opened.open(tabbed, noOpenSCAD));
    ScriptParameters &model = opened.studio->parameters();
    // The presets are saved before the pane exists, so it has to pick up the ones already there
    // and not only later changes.
    model.set(QStringLiteral("width"), ParamValue::number(60));
    model.savePreset(QStringLiteral("Wide"), QStringLiteral("Sixty across"), true);
    model.savePreset(QStringLiteral("Also wide"), std::nullopt, true);
    model.set(QStringLiteral("depth"), ParamValue::number(40));
    // Deep holds width 60 as well as depth 40, because the width was not reset in between.
    model.savePreset(QStringLiteral("Deep"), std::nullopt, false);
    model.resetAll();
    // Saved with every value at its default, so applying Plain later has to bring back all the
    // defaults.
    model.savePreset(QStringLiteral("Plain"), std::nullopt, false);
    QCOMPARE(model.presetList().size(), 4);
    Pane pane(*opened.studio);
    QVERIFY(pane.ready());
    PresetRow *presets = pane.view.presetRow();

    // Pinned presets are chips in the list's order, the others menu items.
    QCOMPARE(presets->chips().size(), 2);
    // Wide was saved first but comes second, so the chips do not follow the order of saving.
    QCOMPARE(presets->chips().at(0)->text(), QStringLiteral("Also wide"));
    QCOMPARE(presets->chips().at(1)->text(), QStringLiteral("Wide"));
    // A chip without a note shows its name as the tooltip, one with a note shows the note.
    QCOMPARE(presets->chips().at(0)->toolTip(), QStringLiteral("Also wide"));
    QCOMPARE(presets->chips().at(1)->toolTip(), QStringLiteral("Sixty across"));
    QVERIFY(presets->moreButton()->isVisible());
    QCOMPARE(presets->moreButton()->toolTip(), QStringLiteral("More presets"));
    const QList<QAction *> items = presets->moreButton()->menu()->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0)->text(), QStringLiteral("Deep"));
    QCOMPARE(items.at(1)->text(), QStringLiteral("Plain"));
    // All values are at their defaults here, while this preset wants width 60.
    QVERIFY(!presets->chips().at(0)->isActive());

    // A chip applies its preset; two presets of equal values are both active.
    QTest::mouseClick(presets->chips().at(1), Qt::LeftButton);
    QCOMPARE(model.values().value(QStringLiteral("width")), ParamValue::number(60));
    QCOMPARE(model.changedCount(), 1);
    QVERIFY(presets->chips().at(0)->isActive());
    QVERIFY(presets->chips().at(1)->isActive());
    auto *width = qobject_cast<SliderControl *>(pane.row(QStringLiteral("width"))->control());
    QCOMPARE(width->slider()->value(), 60);

    // A menu item replaces every value with the preset's completed set.
    items.at(0)->trigger();
    QCOMPARE(model.values().value(QStringLiteral("depth")), ParamValue::number(40));
    QCOMPARE(model.values().value(QStringLiteral("width")), ParamValue::number(60));
    // The width still matches, but depth is now 40 and not the default 5, so neither wide preset
    // describes the current values.
    QVERIFY(!presets->chips().at(0)->isActive());
    items.at(1)->trigger();
    QCOMPARE(model.values(), model.schema().defaults());
    // Applying presets has started no build. One would have shown as building, or as failed, since
    // the program does not exist.
    QCOMPARE(opened.studio->builds().status(), BuildsModel::Status::stale());
}

// The name is trimmed before it is stored, while a note is kept as typed unless it consists of
// blanks, which counts as no note. The last row's stored columns are fillers, since nothing is
// saved there.
void TestInspectorView::savingAPresetFromThePopover_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<std::optional<QString>>("storedNote");
    QTest::newRow("pinned with a note") << "Wide"
                                        << "For the shelf" << true << true << "Wide"
                                        << std::optional<QString>(QStringLiteral("For the shelf"));
    QTest::newRow("note of blanks is no note")
        << "Wide"
        << "   \t  " << false << true << "Wide" << std::optional<QString>();
    QTest::newRow("note keeps its blanks") << "  Wide "
                                           << "  shelf  " << false << true << "Wide"
                                           << std::optional<QString>(QStringLiteral("  shelf  "));
    QTest::newRow("name of blanks") << " \t "
                                    << "note" << false << false << "" << std::optional<QString>();
}

void TestInspectorView::savingAPresetFromThePopover()
{
    QFETCH(QString, name);
    QFETCH(QString, note);
    QFETCH(bool, pinned);
    QFETCH(bool, saved);
    QFETCH(QString, storedName);
    QFETCH(std::optional<QString>, storedNote);
    Opened opened;
    QVERIFY(opened.open(tabbed, noOpenSCAD));
    ScriptParameters &model = opened.studio->parameters();
    // One value away from its default, so that the saved preset has something to hold.
    model.set(QStringLiteral("width"), ParamValue::number(70));
    Pane pane(*opened.studio);
    QVERIFY(pane.ready());
    PresetRow *presets = pane.view.presetRow();
    QCOMPARE(presets->saveButton()->toolTip(), QStringLiteral("Save preset"));
    QCOMPARE(presets->saveButton()->size(), QSize(32, 24));
    QTest::mouseClick(presets->saveButton(), Qt::LeftButton);
    SavePopover *popover = presets->popover();
    // The popover is a window of its own and has to be on screen before its geometry can be
    // trusted.
    QVERIFY(QTest::qWaitForWindowExposed(popover));
    QCOMPARE(popover->width(), SavePopover::popoverWidth);
    // Below the button, and inside the window though the button sits at its right edge.
    QVERIFY(popover->geometry().top()
        >= presets->saveButton()->mapToGlobal(QPoint(0, presets->saveButton()->height())).y() - 1);
    // Both are windows, so both geometries are in screen coordinates and can be compared directly.
    // The message gives the two right edges, the side where the popover would stick out.
    QVERIFY2(pane.view.geometry().contains(popover->geometry()),
        qPrintable(QStringLiteral("%1 past %2")
                       .arg(popover->geometry().right())
                       .arg(pane.view.geometry().right())));
    QVERIFY(!popover->saveButton()->isEnabled());
    // Set rather than typed: a typed tab would move the focus instead.
    popover->nameField()->setText(name);
    // The name alone decides whether saving is possible: the note has not been set yet at this
    // point.
    QCOMPARE(popover->saveButton()->isEnabled(), saved);
    popover->noteField()->setText(note);
    if (pinned)
        QTest::mouseClick(popover->pinButton(), Qt::LeftButton);
    QCOMPARE(popover->pinButton()->toolTip(), QStringLiteral("Pin as a chip"));
    // Return is the popup's default action.
    QTest::keyClick(popover->noteField(), Qt::Key_Return);
    // Return with a blank name must be ignored: the popover stays open, no preset is added and no
    // parameter-set file is created.
    if (!saved) {
        QVERIFY(popover->isVisible());
        QVERIFY(model.presetList().isEmpty());
        QVERIFY(!QFile::exists(ParameterSets::url(opened.script)));
        return;
    }
    QVERIFY(!popover->isVisible());
    QCOMPARE(model.presetList().size(), 1);
    const Preset preset = model.presetList().first();
    QCOMPARE(preset.name, storedName);
    QCOMPARE(preset.note, storedNote);
    QCOMPARE(preset.pinned, pinned);
    // Only the value that differs from its default is stored. Depth, wall and red are absent.
    QCOMPARE(preset.values, (ParamValues {{QStringLiteral("width"), ParamValue::number(70)}}));
    QVERIFY(QFile::exists(ParameterSets::url(opened.script)));
    // A pinned preset becomes a chip and leaves the menu button hidden. An unpinned one does the
    // opposite.
    QCOMPARE(presets->chips().size(), pinned ? 1 : 0);
    QCOMPARE(presets->moreButton()->isVisible(), !pinned);
    if (pinned)
        QVERIFY(presets->chips().first()->isActive());
}

void TestInspectorView::popoverClosedWithEscapeStartsEmpty()
{
    Opened opened;
    QVERIFY(opened.open(tabbed, noOpenSCAD));
    Pane pane(*opened.studio);
    QVERIFY(pane.ready());
    PresetRow *presets = pane.view.presetRow();
    // The same popover object is used for both openings, so whatever the first one leaves in it
    // would appear in the second unless it is cleared.
    SavePopover *popover = presets->popover();
    QTest::mouseClick(presets->saveButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(popover));
    QTest::keyClicks(popover->nameField(), QStringLiteral("Draft"));
    QTest::keyClicks(popover->noteField(), QStringLiteral("typed"));
    QTest::mouseClick(popover->pinButton(), Qt::LeftButton);
    QVERIFY(popover->pinButton()->isChecked());
    // The key goes to the name field, where the focus is while typing, and must still close the
    // popover.
    QTest::keyClick(popover->nameField(), Qt::Key_Escape);
    QTRY_VERIFY(!popover->isVisible());
    QVERIFY(opened.studio->parameters().presetList().isEmpty());

    QTest::mouseClick(presets->saveButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(popover));
    QVERIFY(popover->nameField()->text().isEmpty());
    QVERIFY(popover->noteField()->text().isEmpty());
    QVERIFY(!popover->pinButton()->isChecked());
    // With the name cleared the button has to be disabled again, not left as the draft had it.
    QVERIFY(!popover->saveButton()->isEnabled());
}

void TestInspectorView::presetFailureShowsAboveTheChips()
{
    Opened opened;
    QVERIFY(opened.open(tabbed, noOpenSCAD));
    Pane pane(*opened.studio);
    QVERIFY(pane.ready());
    PresetRow *presets = pane.view.presetRow();
    QVERIFY(!presets->message()->isVisible());
    // A folder where the parameter-set file belongs cannot be written.
    QVERIFY(QDir().mkpath(ParameterSets::url(opened.script)));
    // The call itself is not checked: a failed save is reported through `presetMessage()`, which
    // the row has to show.
    opened.studio->parameters().savePreset(QStringLiteral("Wide"), std::nullopt, true);
    const std::optional<QString> message = opened.studio->parameters().presetMessage();
    QVERIFY(message);
    QVERIFY(presets->message()->isVisible());
    QCOMPARE(presets->message()->text(), *message);
    // The addresses are compared, not the colours. The label has to refer to the token itself, so
    // that it can follow a change of appearance.
    QCOMPARE(&presets->message()->colour(), &Theme::Colors::warningText);
    // The failure does not lock the button, so saving can be tried again.
    QVERIFY(presets->saveButton()->isEnabled());
}

void TestInspectorView::buildBarFollowsTheModel()
{
    Opened opened;
    QVERIFY(opened.open(tabbed, noOpenSCAD));
    Pane pane(*opened.studio);
    QVERIFY(pane.ready());
    BuildBar *bar = pane.view.buildBar();
    BuildButton *build = bar->buildButton();
    QCOMPARE(bar->batchButton()->text(), QStringLiteral("Batch…"));
    // Nothing is shown: the values are new to every build.
    QCOMPARE(build->text(), QStringLiteral("Build"));
    QVERIFY(build->isProminent());
    QVERIFY(build->isEnabled());
    QVERIFY(bar->batchButton()->isEnabled());
    QVERIFY(build->height() >= BuildButton::largeHeight);

    // The batch button builds nothing by itself. The view only signals that the sheet is wanted,
    // exactly once for each press.
    QSignalSpy sheet(&pane.view, &InspectorView::batchSheetRequested);
    QTest::mouseClick(bar->batchButton(), Qt::LeftButton);
    QCOMPARE(sheet.count(), 1);

    // Unsaved text: both buttons wait for a save.
    opened.studio->scriptModel().editSource(tabbed + QStringLiteral("// edited\n"));
    QVERIFY(!build->isEnabled());
    QVERIFY(!bar->batchButton()->isEnabled());
    QVERIFY(build->toolTip().startsWith(QStringLiteral("Save the script first")));
    // Unsaved text gives both buttons the same hint, although their usual help texts differ.
    QCOMPARE(bar->batchButton()->toolTip(), build->toolTip());
    // Dropping the edit frees the buttons just as a save would, because the text matches the file
    // again.
    opened.studio->scriptModel().discardSourceChanges();
    QVERIFY(build->isEnabled());
    QVERIFY(build->toolTip().startsWith(QStringLiteral("Build the model with these values")));

    // While a batch runs a press builds nothing.
    TaskSlot::Ticket batch = opened.studio->tasks().batch.begin();
    const StudioStatus before = opened.studio->builds().status();
    QTest::mouseClick(build, Qt::LeftButton);
    QCOMPARE(opened.studio->builds().status(), before);
    opened.studio->tasks().batch.finish(batch);
    // Without OpenSCAD a press fails the build with a sentence of its own.
    QTest::mouseClick(build, Qt::LeftButton);
    // The same press that did nothing during the batch now reaches the build. The failure arrives
    // through the event loop, so the check has to wait for it.
    QTRY_VERIFY(opened.studio->builds().status().is(StudioStatus::Case::failed));
}

void TestInspectorView::changedControlGoesIntoTheNextBuild()
{
    Opened opened;
    const QString calls = opened.home.path(QStringLiteral("calls.txt"));
    // This program notes its calls in the file, so the test can read which arguments a build was
    // given. An empty path means that it could not be set up.
    const QString program = StudioTest::recordingOpenSCAD(opened.home, calls);
    QVERIFY(!program.isEmpty());
    QVERIFY(opened.open(StudioTest::boxScript(), program));
    BuildsModel &builds = opened.studio->builds();
    const auto building = [&] { return builds.status().is(StudioStatus::Case::building); };
    // Whatever the opening started has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!building(), buildWaitMs);
    // Counted only after any earlier build has ended. One still running could add its entry later
    // and be mistaken for the build under test.
    const qsizetype before = StudioTest::builds(calls).size();
    Pane pane(*opened.studio);
    QVERIFY(pane.ready());
    BuildButton *button = pane.view.buildBar()->buildButton();

    auto *width = qobject_cast<SliderControl *>(pane.row(QStringLiteral("width"))->control());
    QVERIFY(width);
    width->field()->setFocus();
    // The old number is selected so that typing replaces it. Otherwise 42.5 would be inserted into
    // the existing text.
    width->field()->selectAll();
    QTest::keyClicks(width->field(), QStringLiteral("42.5"));
    // Leaving the field commits the number.
    pane.row(QStringLiteral("lid"))->control()->findChild<QCheckBox *>()->setFocus();
    QTRY_COMPARE(opened.studio->parameters().values().value(QStringLiteral("width")),
        ParamValue::number(42.5));
    // A real click flips the box from its default of true to false, giving the build a second
    // changed value of another type.
    QTest::mouseClick(
        pane.row(QStringLiteral("lid"))->control()->findChild<QCheckBox *>(), Qt::LeftButton);
    QCOMPARE(opened.studio->parameters().values().value(QStringLiteral("lid")),
        ParamValue::boolean(false));
    QCOMPARE(button->text(), QStringLiteral("Build"));
    QCOMPARE(button->toolTip(), QStringLiteral("Build the model with these values (Ctrl+B)"));

    QTest::mouseClick(button, Qt::LeftButton);
    // Checked without waiting: the bar has to show the running build as soon as the press returns,
    // which also keeps a second press from starting another.
    QCOMPARE(button->text(), QStringLiteral("Building…"));
    QVERIFY(!button->isEnabled());
    QVERIFY(!pane.view.buildBar()->batchButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!building(), buildWaitMs);
    QCOMPARE(builds.status(), StudioStatus::done());
    const QStringList made = StudioTest::builds(calls);
    // Exactly one more call than before, so the press started one build and the value changes
    // none.
    QCOMPARE(made.size(), before + 1);
    // Both edits have to arrive as definitions on the command line, the number with its fraction
    // and the boolean as a word.
    QVERIFY2(made.last().contains(QLatin1String("-D width=42.5")), qPrintable(made.last()));
    QVERIFY2(made.last().contains(QLatin1String("-D lid=false")), qPrintable(made.last()));
    // A full build: no preview facets.
    QVERIFY2(!made.last().contains(QLatin1String("$fn")), qPrintable(made.last()));
    // The finished run remembers the values it was built with. They equal the current ones, which
    // is why the button below turns to "Rebuild" and is no longer prominent.
    QCOMPARE(builds.currentRun()->values.value(QStringLiteral("width")), ParamValue::number(42.5));
    QCOMPARE(button->text(), QStringLiteral("Rebuild"));
    QVERIFY(!button->isProminent());
    QCOMPARE(button->toolTip(), QStringLiteral("Build again with the same values (Ctrl+B)"));
}

void TestInspectorView::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("accent");
    // An empty accent means that the default one stays in place.
    QTest::newRow("light") << false << QString();
    QTest::newRow("dark with a custom accent") << true << QStringLiteral("#2A7AE2");
}

void TestInspectorView::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(QString, accent);
    // The theme is set before any widget is created, so the whole pane is built and painted in it.
    // `cleanup()` puts it back afterwards.
    Theme::setAppearance(dark ? Theme::Appearance::dark : Theme::Appearance::light);
    if (!accent.isEmpty())
        Theme::setAccent(Accent::color(accent));
    Opened opened;
    // This needs at least six samples, and one whose first parameter is a number, since 10 is
    // added to it below.
    QVERIFY(opened.open(Samples::all().at(5).source, noOpenSCAD));
    ScriptParameters &model = opened.studio->parameters();
    const Parameter &first = model.schema().parameters.first();
    // The first parameter is put back to its default before Default is saved, so that this preset
    // and Large differ by exactly the ten added next.
    model.reset(first.name);
    model.savePreset(QStringLiteral("Default"), std::nullopt, true);
    model.set(first.name, ParamValue::number(first.defaultValue.asNumber().value_or(0) + 10));
    model.savePreset(QStringLiteral("Large"), QStringLiteral("Ten more"), true);
    // Left unpinned so that the picture also has the button for more presets, next to the two
    // chips. Large matches the current values and is drawn as active.
    model.savePreset(QStringLiteral("Spare"), std::nullopt, false);
    Pane pane(*opened.studio);
    QVERIFY(pane.ready());
    for (InspectorSection *section : pane.view.sections()) {
        // A click toggles a section, so the one already open has to be skipped or it would close.
        if (!section->isOpen())
            section->header()->click();
    }
    // The opened sections take up their space only when the pending layout events have run, and
    // the picture must not be taken before that.
    QCoreApplication::processEvents();
    const QImage shot = pane.view.grab().toImage();
    QVERIFY(!shot.isNull());
    // The pane is drawn in the appearance's background.
    QCOMPARE(shot.pixelColor(shot.width() - 2, shot.height() / 2).lightness() < 128, dark);
    // Each row writes its own file, so the dark picture does not overwrite the light one.
    const QString file = WidgetTest::screenshotFolder()
        + (dark ? QStringLiteral("/inspector-dark.png") : QStringLiteral("/inspector-light.png"));
    QVERIFY(shot.save(file));
}

TOLVAN_WIDGET_TEST_MAIN(TestInspectorView)
#include "tst_inspectorview.moc"
