// The parameter rows over a real window model and a script in a temporary home: the control of
// each kind, what an edit stores, the reset arrow, the symbols of the label line, and showing
// the model's values without sending them back.

#include "InspectorFixture.h"

#include "App/Inspector/ChoiceControl.h"
#include "App/Inspector/ColourControl.h"
#include "App/Inspector/NumberControl.h"
#include "App/Inspector/ParamRow.h"
#include "App/Inspector/SliderControl.h"
#include "App/Inspector/TextControl.h"
#include "App/Inspector/ToggleControl.h"
#include "App/Inspector/VectorControl.h"
#include "App/Inspector/VectorText.h"
#include "App/Theme/NumberField.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Scripts/ScriptSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

// Each test drives one or more parameter rows and checks both ends of the path between control and
// model. A test opens a script through Opened, builds a Row for a named parameter, then acts on
// the widget or sets the model. An edit has to arrive in studio.parameters(), which stored() reads
// back, and a change of the model has to show in the control without a second valuesChanged. The
// tests share the script text allKinds and no running state, since each opens a studio of its own.
// The script must be open before a Row is built, because the row is looked up in the loaded
// schema.
Q_DECLARE_METATYPE(ParamValue)

using InspectorTest::Opened;

namespace {

// Builds never run here: no OpenSCAD is found.
const QString noOpenSCAD = QStringLiteral("/nonexistent/openscad");

// The tests compare against these names, defaults and option lists, so a change here changes
// expected values far below. The trailing comment picks the control: [0:100] gives a slider, three
// short options give segments and four options a menu. The line above width becomes its info text,
// and the Global heading puts the globe on wall.
const QString allKinds = QStringLiteral("// How wide\n"
                                        "width = 10; // [0:100]\n"
                                        "ratio = 2.5; // [0:0.1:5]\n"
                                        "single = 5; // [5:5]\n"
                                        "count = 1.23456789;\n"
                                        "lid = true;\n"
                                        "label = \"Box\";\n"
                                        "face = \"Liberation Sans\"; // font\n"
                                        "size = [10, 20, 30];\n"
                                        "path = [1, 2, 3, 4, 5, 6];\n"
                                        "tint = \"#a0b1c2\"; // color\n"
                                        "style = \"flat\"; // [flat, round, bevel]\n"
                                        "shape = 1; // [1:one, 2:two, 3:three, 4:four]\n"
                                        "/* [Global] */\n"
                                        "wall = 2;\n"
                                        "cube(width);\n");

// A ParamRow with the plain widget it lives in. The row is a child of host, so host deletes it and
// the raw pointer needs no cleanup.
struct Row
{
    QWidget host;
    ParamRow *row = nullptr;

    // Leaves row null when the schema has no parameter of that name. The script handed over is the
    // one open at this moment, and the row stays tied to it when the studio later opens another.
    Row(Studio &studio, const QString &name)
    {
        const Parameter *parameter = studio.parameters().schema().parameter(name);
        if (!parameter)
            return;
        row = new ParamRow(studio.parameters(), *parameter, studio.scriptModel().script(), &host);
    }

    // Gives null both when there is no row and when the row's control is of another class, so a
    // test that expects a certain kind can check the result with QVERIFY.
    template <typename Control> Control *control() const
    {
        return row ? qobject_cast<Control *>(row->control()) : nullptr;
    }
};

// Reads the model, not the widget, so an edit that only changed the display does not pass for a
// stored one.
ParamValue stored(Studio &studio, const QString &name)
{
    return studio.parameters().values().value(name);
}

} // namespace

class TestParamRow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // table row. Renaming one of the two without the other breaks the pair.
    void controlOfEachKind_data();
    void controlOfEachKind();
    void showingTheModelsValueSendsNothing_data();
    void showingTheModelsValueSendsNothing();
    void sliderSpansItsRangeAndStoresSixDecimals();
    void numberFieldShowsFourDecimalsAndReadsWhatIsTyped();
    void choiceSendsTheOptionsValue();
    void toggleTextAndFontSendTheirValues();
    void vectorSendsAllComponentsWithOneReplaced();
    void longVectorIsOneTextField_data();
    void longVectorIsOneTextField();
    void longVectorGoesIntoTheBuildAndTheValuesFile();
    void listTooLongToEditIsShownByItsBeginning();
    void colourIsStoredInUpperCase();
    void valueOfAnotherKindShowsTheNeutralState();
    void resetArrowFollowsTheDefault_data();
    void resetArrowFollowsTheDefault();
    void labelLineSymbols();
    void editForAScriptNoLongerOpenIsDropped();
};

void TestParamRow::controlOfEachKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("control");
    // True where the control's focus widget must carry the parameter's label as its accessible
    // name.
    QTest::addColumn<bool>("titled");
    QTest::newRow("slider") << "width"
                            << "SliderControl" << false;
    QTest::newRow("number") << "count"
                            << "NumberControl" << false;
    QTest::newRow("toggle") << "lid"
                            << "ToggleControl" << true;
    QTest::newRow("text") << "label"
                          << "TextControl" << true;
    QTest::newRow("font") << "face"
                          << "TextControl" << true;
    QTest::newRow("vector") << "size"
                            << "VectorControl" << false;
    QTest::newRow("long vector") << "path"
                                 << "VectorControl" << false;
    QTest::newRow("colour") << "tint"
                            << "ColourControl" << true;
    QTest::newRow("three short options") << "style"
                                         << "ChoiceControl" << true;
    QTest::newRow("four options") << "shape"
                                  << "ChoiceControl" << true;
}

void TestParamRow::controlOfEachKind()
{
    QFETCH(QString, name);
    QFETCH(QString, control);
    QFETCH(bool, titled);
    Opened opened;
    QVERIFY(opened.open(allKinds, noOpenSCAD));
    Row row(*opened.studio, name);
    QVERIFY(row.row);
    // Compares the exact class name, which lets the table hold the expected type as text. Unlike
    // qobject_cast, this would not accept a subclass.
    QCOMPARE(row.row->control()->metaObject()->className(), control.toLatin1());
    QCOMPARE(row.row->toolTip(), name);
    // The picker, switch, text field and colour well carry the label as their hidden title.
    const QWidget *focus = row.row->control()->focusProxy();
    // A control without a focus proxy and one whose proxy has no name both count as untitled, so
    // the null check has to come first.
    QCOMPARE(focus && !focus->accessibleName().isEmpty(), titled);
    // The comparison above has already returned on a mismatch, so focus is not null when titled is
    // true.
    if (titled)
        QCOMPARE(focus->accessibleName(), row.row->parameter().label());
    // Null for the other kinds, which skips the check. A choice has either segments or a menu, and
    // the accessor of the form not in use returns null.
    if (auto *choice = row.control<ChoiceControl>()) {
        const bool segmented = name == QLatin1String("style");
        QCOMPARE(choice->segments() != nullptr, segmented);
        QCOMPARE(choice->menu() != nullptr, !segmented);
    }
}

void TestParamRow::showingTheModelsValueSendsNothing_data()
{
    QTest::addColumn<QString>("name");
    // A column of ParamValue works only because the type is declared as a metatype at the top: Qt
    // Test identifies column types by their metatype id.
    QTest::addColumn<ParamValue>("value");
    // Values a control cannot show exactly: sending what it shows would change them.
    QTest::newRow("slider between steps") << "width" << ParamValue::number(37.3);
    // The slider can only stand at 100 here, so sending its position back would turn 250 into 100.
    // In the same way 2.123456789 would come back from its field as 2.1235.
    QTest::newRow("slider beyond its range") << "width" << ParamValue::number(250);
    QTest::newRow("number with many decimals") << "count" << ParamValue::number(2.123456789);
    QTest::newRow("toggle") << "lid" << ParamValue::boolean(false);
    QTest::newRow("text") << "label" << ParamValue::string(QStringLiteral("Lid"));
    QTest::newRow("vector") << "size" << ParamValue::vector({1.00001, 2, 3});
    // Seven numbers where the default has six: the length of a long list may change as well as its
    // numbers.
    QTest::newRow("long vector") << "path" << ParamValue::vector({1.00001, 2, 3, 4, 5, 6, 7});
    QTest::newRow("colour in lower case")
        << "tint" << ParamValue::string(QStringLiteral("#ff0000"));
    QTest::newRow("segment") << "style" << ParamValue::string(QStringLiteral("round"));
    QTest::newRow("no option") << "style" << ParamValue::string(QStringLiteral("other"));
    QTest::newRow("menu item") << "shape" << ParamValue::number(3);
}

// Table values must differ from the defaults in allKinds. Setting the default itself would leave
// the reset arrow hidden and fail the last check.
void TestParamRow::showingTheModelsValueSendsNothing()
{
    QFETCH(QString, name);
    QFETCH(ParamValue, value);
    Opened opened;
    QVERIFY(opened.open(allKinds, noOpenSCAD));
    Row row(*opened.studio, name);
    QVERIFY(row.row);
    row.host.show();
    QSignalSpy changes(&opened.studio->parameters(), &ScriptParameters::valuesChanged);
    opened.studio->parameters().set(name, value);
    // Lets queued events and signals run, so that a control answering late is counted too.
    QCoreApplication::processEvents();
    // The one signal is the set() above. A control that sent its shown value back would make it
    // two.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(stored(*opened.studio, name), value);
    QVERIFY(row.row->resetButton()->isVisibleTo(row.row));
}

void TestParamRow::sliderSpansItsRangeAndStoresSixDecimals()
{
    Opened opened;
    QVERIFY(opened.open(allKinds, noOpenSCAD));
    Row width(*opened.studio, QStringLiteral("width"));
    Row ratio(*opened.studio, QStringLiteral("ratio"));
    Row single(*opened.studio, QStringLiteral("single"));
    auto *slider = width.control<SliderControl>();
    QVERIFY(slider);
    // Slider positions count steps from the lower end of the range, not the parameter's own units.
    // From 0 to 100 in steps of 1 that makes 100.
    QCOMPARE(slider->slider()->maximum(), 100);
    QCOMPARE(slider->slider()->value(), 10);
    QCOMPARE(slider->field()->text(), QStringLiteral("10"));
    QCOMPARE(slider->field()->width(), SliderControl::fieldWidth);
    // A range written [5:5] spans one step, from 5 to 6.
    QCOMPARE(single.control<SliderControl>()->scale().upper, 6.0);
    QCOMPARE(single.control<SliderControl>()->slider()->maximum(), 1);

    // Dragging to 0.1 × 3 stores 0.3, not the sum's 0.30000000000000004.
    auto *tenths = ratio.control<SliderControl>();
    QVERIFY(tenths);
    // triggerAction moves the slider as a user's key press would, sending actionTriggered as well
    // as the new value. Starting from the minimum leaves the default 2.5 out of the sum.
    tenths->slider()->triggerAction(QAbstractSlider::SliderToMinimum);
    for (int i = 0; i < 3; ++i)
        tenths->slider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(stored(*opened.studio, QStringLiteral("ratio")), ParamValue::number(0.3));
    QCOMPARE(tenths->field()->text(), QStringLiteral("0.3"));

    // A number typed beside the slider is kept as typed, also outside its range.
    slider->field()->setText(QStringLiteral("250.5"));
    // The text set above is committed by the Return key.
    QTest::keyClick(slider->field(), Qt::Key_Return);
    QCOMPARE(stored(*opened.studio, QStringLiteral("width")), ParamValue::number(250.5));
    // The slider stops at its upper end while the model holds 250.5, so the slider's position
    // cannot be taken for the stored value.
    QCOMPARE(slider->slider()->value(), 100);
}

void TestParamRow::numberFieldShowsFourDecimalsAndReadsWhatIsTyped()
{
    Opened opened;
    QVERIFY(opened.open(allKinds, noOpenSCAD));
    Row count(*opened.studio, QStringLiteral("count"));
    auto *number = count.control<NumberControl>();
    QVERIFY(number);
    // 1.23456789 rounded to four decimals.
    QCOMPARE(number->field()->text(), QStringLiteral("1.2346"));
    // Shown rounded, the stored number keeps its digits until the field writes one.
    QCOMPARE(stored(*opened.studio, QStringLiteral("count")), ParamValue::number(1.23456789));

    number->field()->setText(QStringLiteral("0.1"));
    QTest::keyClick(number->field(), Qt::Key_Return);
    QCOMPARE(stored(*opened.studio, QStringLiteral("count")), ParamValue::number(0.1));

    // Created after the accepted edit, so that it counts only what the refused text causes.
    QSignalSpy changes(&opened.studio->parameters(), &ScriptParameters::valuesChanged);
    number->field()->setText(QStringLiteral("abc"));
    QTest::keyClick(number->field(), Qt::Key_Return);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(stored(*opened.studio, QStringLiteral("count")), ParamValue::number(0.1));
    // A refused text gives way to the stored number here. The text field of a long vector differs:
    // it keeps the refused text and shows a sentence below it.
    QCOMPARE(number->field()->text(), QStringLiteral("0.1"));
}

void TestParamRow::choiceSendsTheOptionsValue()
{
    Opened opened;
    QVERIFY(opened.open(allKinds, noOpenSCAD));
    Row style(*opened.studio, QStringLiteral("style"));
    Row shape(*opened.studio, QStringLiteral("shape"));
    QButtonGroup *segments = style.control<ChoiceControl>()->segments();
    // Button ids are the positions in the option list: flat is 0, round 1 and bevel 2.
    QCOMPARE(segments->checkedId(), 0);
    QCOMPARE(segments->button(2)->text(), QStringLiteral("bevel"));
    segments->button(2)->click();
    QCOMPARE(stored(*opened.studio, QStringLiteral("style")),
        ParamValue::string(QStringLiteral("bevel")));
    QCOMPARE(segments->checkedId(), 2);

    QComboBox *menu = shape.control<ChoiceControl>()->menu();
    QCOMPARE(menu->count(), 4);
    QCOMPARE(menu->itemText(3), QStringLiteral("four"));
    QCOMPARE(menu->currentIndex(), 0);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
    // test emits it by hand. Item 3 is written 4:four in the script, so the number 4 is stored,
    // neither the index nor the label.
    Q_EMIT menu->activated(3);
    QCOMPARE(stored(*opened.studio, QStringLiteral("shape")), ParamValue::number(4));

    // A value that is no option shows no item.
    opened.studio->parameters().set(QStringLiteral("shape"), ParamValue::number(9));
    // QComboBox uses index -1 for no selection, and QButtonGroup reports -1 below when no button
    // is checked.
    QCOMPARE(menu->currentIndex(), -1);
    opened.studio->parameters().set(
        QStringLiteral("style"), ParamValue::string(QStringLiteral("none")));
    QCOMPARE(segments->checkedId(), -1);
}

void TestParamRow::toggleTextAndFontSendTheirValues()
{
    Opened opened;
    QVERIFY(opened.open(allKinds, noOpenSCAD));
    Row lid(*opened.studio, QStringLiteral("lid"));
    Row label(*opened.studio, QStringLiteral("label"));
    Row face(*opened.studio, QStringLiteral("face"));
    QCheckBox *box = lid.control<ToggleControl>()->box();
    QVERIFY(box->isChecked());
    box->click();
    QCOMPARE(stored(*opened.studio, QStringLiteral("lid")), ParamValue::boolean(false));

    QLineEdit *text = label.control<TextControl>()->field();
    QCOMPARE(text->text(), QStringLiteral("Box"));
    // Puts the cursor behind "Box" without selecting it, so that the typed letters are appended.
    text->end(false);
    QTest::keyClicks(text, QStringLiteral("es"));
    // Every keystroke sends the whole text.
    QCOMPARE(stored(*opened.studio, QStringLiteral("label")),
        ParamValue::string(QStringLiteral("Boxes")));
    // Each letter changes the model while the field is in use, and the model's answer must not
    // move the cursor. It stands behind the fifth letter of "Boxes".
    QCOMPARE(text->cursorPosition(), 5);

    QLineEdit *font = face.control<TextControl>()->field();
    // With the old name selected, the first letter replaces it. Otherwise "Mono" would be added to
    // "Liberation Sans".
    font->selectAll();
    QTest::keyClicks(font, QStringLiteral("Mono"));
    QCOMPARE(
        stored(*opened.studio, QStringLiteral("face")), ParamValue::string(QStringLiteral("Mono")));
}

// The model holds a vector as one value, so an edit of one field has to send the other components
// along unchanged.
void TestParamRow::vectorSendsAllComponentsWithOneReplaced()
{
    Opened opened;
    QVERIFY(opened.open(allKinds, noOpenSCAD));
    Row size(*opened.studio, QStringLiteral("size"));
    auto *vector = size.control<VectorControl>();
    QVERIFY(vector);
    QCOMPARE(vector->fields().size(), 3);
    QCOMPARE(vector->fields().at(1)->text(), QStringLiteral("20"));
    vector->fields().at(1)->setText(QStringLiteral("25.1234567"));
    QTest::keyClick(vector->fields().at(1), Qt::Key_Return);
    // The component is stored as typed, not rounded.
    QCOMPARE(
        stored(*opened.studio, QStringLiteral("size")), ParamValue::vector({10, 25.1234567, 30}));
    // The field shows 25.1234567 rounded to four decimals, while the model keeps the digits.
    QCOMPARE(vector->fields().at(1)->text(), QStringLiteral("25.1235"));
}

void TestParamRow::longVectorIsOneTextField_data()
{
    QTest::addColumn<QString>("typed");
    // The value stored after the edit; the default when the text is refused.
    QTest::addColumn<ParamValue>("kept");
    // An accepted list is rewritten in one form, with brackets and without spaces. A refused one
    // stays exactly as typed, so that it can be corrected.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");
    // Must equal the default of path in allKinds, since a refused edit leaves that value in place.
    const ParamValue initial = ParamValue::vector({1, 2, 3, 4, 5, 6});
    QTest::newRow("list in brackets")
        << "[6, 5, 4, 3, 2, 1]" << ParamValue::vector({6, 5, 4, 3, 2, 1}) << "[6,5,4,3,2,1]"
        << false;
    // Brackets are optional, spaces and an empty entry between commas are skipped, and the length
    // may change, so this text gives the three numbers 7, 2.5 and 1000.
    QTest::newRow("bare list of another length")
        << " 7, 2.5,, 1e3 " << ParamValue::vector({7, 2.5, 1000}) << "[7,2.5,1000]" << false;
    // The text has to give back the same double when read again, so 0.30000000000000004 is neither
    // rounded to six decimals, as the slider does, nor to four, as the number fields show.
    QTest::newRow("many digits") << "[0.1, 0.30000000000000004, 1e20, 1, 1, 1]"
                                 << ParamValue::vector({0.1, 0.30000000000000004, 1e20, 1, 1, 1})
                                 << "[0.1,0.30000000000000004,1e+20,1,1,1]" << false;
    QTest::newRow("a word") << "[1, x, 3]" << initial << "[1, x, 3]" << true;
    QTest::newRow("empty list") << "[]" << initial << "[]" << true;
    // 1e999 is larger than a double can hold and so is not a finite number. One such entry refuses
    // the whole list.
    QTest::newRow("not finite") << "[1, 1e999]" << initial << "[1, 1e999]" << true;
    QTest::newRow("nested list") << "[[1, 2], 3]" << initial << "[[1, 2], 3]" << true;
}

void TestParamRow::longVectorIsOneTextField()
{
    QFETCH(QString, typed);
    QFETCH(ParamValue, kept);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    Opened opened;
    QVERIFY(opened.open(allKinds, noOpenSCAD));
    Row path(*opened.studio, QStringLiteral("path"));
    // A second row over the same model, used below to change a parameter other than path.
    Row lid(*opened.studio, QStringLiteral("lid"));
    auto *vector = path.control<VectorControl>();
    QVERIFY(vector);
    // Six components are one text field holding the whole list, not six number fields.
    QVERIFY(vector->fields().isEmpty());
    QVERIFY(vector->text()->isVisibleTo(vector));
    QVERIFY(!vector->text()->isReadOnly());
    QCOMPARE(vector->text()->text(), QStringLiteral("[1,2,3,4,5,6]"));
    QVERIFY(!vector->problem()->isVisibleTo(vector));

    path.host.show();
    path.host.activateWindow();
    // A widget gets the keyboard focus only once its window is active, so setFocus has to wait for
    // this.
    QVERIFY(QTest::qWaitForWindowActive(&path.host));
    vector->text()->setFocus();
    vector->text()->selectAll();
    QTest::keyClicks(vector->text(), typed);
    // Nothing is read before the edit is committed.
    QCOMPARE(
        stored(*opened.studio, QStringLiteral("path")), ParamValue::vector({1, 2, 3, 4, 5, 6}));
    QTest::keyClick(vector->text(), Qt::Key_Return);
    QCOMPARE(stored(*opened.studio, QStringLiteral("path")), kept);
    QCOMPARE(vector->text()->text(), shown);
    QCOMPARE(vector->problem()->isVisibleTo(vector), refused);
    if (refused)
        QCOMPARE(vector->problem()->text(),
            QStringLiteral("This is not a list of numbers. Write finite numbers separated by "
                           "commas, as in [10, 20, 5]."));
    // Another parameter's change leaves a refused text and its sentence as they are.
    lid.control<ToggleControl>()->box()->click();
    QCOMPARE(vector->text()->text(), shown);
    QCOMPARE(vector->problem()->isVisibleTo(vector), refused);
    // A new value from elsewhere, such as the agent, replaces the text and the sentence.
    opened.studio->parameters().set(QStringLiteral("path"), ParamValue::vector({9, 8, 7, 6, 5}));
    QCOMPARE(vector->text()->text(), QStringLiteral("[9,8,7,6,5]"));
    QVERIFY(!vector->problem()->isVisibleTo(vector));
}

void TestParamRow::longVectorGoesIntoTheBuildAndTheValuesFile()
{
    Opened opened;
    const QString calls = opened.home.path(QStringLiteral("calls.txt"));
    // The program is given the path of the calls file, from which StudioTest::builds reads the
    // command lines further down.
    const QString program = StudioTest::recordingOpenSCAD(opened.home, calls);
    QVERIFY(!program.isEmpty());
    QVERIFY(opened.open(QStringLiteral("path = [1, 2, 3, 4, 5, 6];\n"
                                       "cube([path[0], path[1], path[5]]);\n"),
        program));
    // Lets the studio come to rest before the edit, so that a run from opening the script does not
    // mix with the one checked below.
    QVERIFY(StudioTest::settledBuild(*opened.studio));
    Row path(*opened.studio, QStringLiteral("path"));
    auto *vector = path.control<VectorControl>();
    QVERIFY(vector);
    // The settings are written some time after the edit, so the spy has to be in place before the
    // typing starts.
    QSignalSpy written(&opened.studio->parameters(), &ScriptParameters::settingsWritten);
    path.host.show();
    path.host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&path.host));
    vector->text()->setFocus();
    vector->text()->selectAll();
    QTest::keyClicks(vector->text(), QStringLiteral("[4, 5.5, 6, 7, 8, 9.25]"));
    QTest::keyClick(vector->text(), Qt::Key_Return);
    const ParamValue typed = ParamValue::vector({4, 5.5, 6, 7, 8, 9.25});
    QCOMPARE(stored(*opened.studio, QStringLiteral("path")), typed);

    QVERIFY(written.wait(StudioTest::buildWaitMs));
    // Reads the file beside the model, which proves that the list survives being written as text
    // and parsed again.
    QCOMPARE(
        ScriptSettings::read(opened.script).settings.values.value(QStringLiteral("path")), typed);
    opened.studio->builds().build(false);
    QVERIFY(StudioTest::settledBuild(*opened.studio));
    QCOMPARE(opened.studio->builds().status(), StudioStatus::done());
    // The calls file may also list runs from before the edit, so only the last one is compared.
    const QStringList made = StudioTest::builds(calls);
    QVERIFY(!made.isEmpty());
    QVERIFY2(
        made.last().contains(QLatin1String("-D path=[4,5.5,6,7,8,9.25]")), qPrintable(made.last()));
    // The run records the values it was made with, and the list must arrive there as numbers equal
    // to those typed.
    QCOMPARE(opened.studio->builds().currentRun()->values.value(QStringLiteral("path")), typed);
}

void TestParamRow::listTooLongToEditIsShownByItsBeginning()
{
    // 10,000 numbers: a list text of 20,001 characters, longer than the field edits.
    QStringList ones(10000, QStringLiteral("1"));
    Opened opened;
    // The script separates the numbers by a comma and a space, but the control's text has no
    // spaces. 10,000 digits, 9,999 commas and two brackets make 20,001 characters.
    QVERIFY(opened.open(QStringLiteral("many = [%1];\nwidth = 10;\ncube(width);\n")
                            .arg(ones.join(QStringLiteral(", "))),
        noOpenSCAD));
    Row many(*opened.studio, QStringLiteral("many"));
    auto *vector = many.control<VectorControl>();
    QVERIFY(vector);
    QVERIFY(vector->fields().isEmpty());
    // The field holds only the beginning of the list. If it could be committed, the cut text would
    // take the place of the full value.
    QVERIFY(vector->text()->isReadOnly());
    const QString shown = vector->text()->text();
    QVERIFY2(shown.startsWith(QStringLiteral("[1,1,1,")) && shown.endsWith(QStringLiteral("…")),
        qPrintable(shown.left(40)));
    // The limit includes the ellipsis at the end.
    QVERIFY(shown.size() <= VectorControl::textLimit);
    QVERIFY(vector->problem()->isVisibleTo(vector));
    QCOMPARE(vector->problem()->text(),
        QStringLiteral("This list holds 10000 numbers, too many to edit here. Change it in the "
                       "script."));
    // The tooltip names the first four components and then an ellipsis, so its length does not
    // grow with the list.
    QCOMPARE(many.row->resetButton()->toolTip(), QStringLiteral("Default: 1×1×1×1×…"));
    // A shorter value set from elsewhere, such as the agent, is editable again.
    opened.studio->parameters().set(QStringLiteral("many"), ParamValue::vector({1, 2, 3}));
    QVERIFY(!vector->text()->isReadOnly());
    QCOMPARE(vector->text()->text(), QStringLiteral("[1,2,3]"));
    QVERIFY(!vector->problem()->isVisibleTo(vector));
}

void TestParamRow::colourIsStoredInUpperCase()
{
    Opened opened;
    QVERIFY(opened.open(allKinds, noOpenSCAD));
    Row tint(*opened.studio, QStringLiteral("tint"));
    auto *colour = tint.control<ColourControl>();
    QCOMPARE(colour->colour(), QColor(0xa0, 0xb1, 0xc2));
    // The script's own lower case spelling is shown untouched. Only a colour picked in the dialog
    // is written in upper case.
    QCOMPARE(colour->text()->text(), QStringLiteral("#a0b1c2"));
    tint.host.show();
    colour->well()->click();
    // The dialog is looked up after the click and below host, so it has to be a descendant of the
    // row's window.
    auto *sheet = tint.host.findChild<QColorDialog *>();
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->currentColor(), QColor(0xa0, 0xb1, 0xc2));
    sheet->setCurrentColor(QColor(0x12, 0xab, 0xef));
    // Accepting the dialog ends the choice. The parts 0x12, 0xab and 0xef become #12ABEF.
    sheet->accept();
    QCOMPARE(stored(*opened.studio, QStringLiteral("tint")),
        ParamValue::string(QStringLiteral("#12ABEF")));
    QCOMPARE(colour->text()->text(), QStringLiteral("#12ABEF"));
}

void TestParamRow::valueOfAnotherKindShowsTheNeutralState()
{
    Opened opened;
    QVERIFY(opened.open(allKinds, noOpenSCAD));
    ScriptParameters &model = opened.studio->parameters();
    Row width(*opened.studio, QStringLiteral("width"));
    Row size(*opened.studio, QStringLiteral("size"));
    Row tint(*opened.studio, QStringLiteral("tint"));
    Row lid(*opened.studio, QStringLiteral("lid"));
    // The model takes a value of any kind; the rows show their neutral state and send nothing.
    QSignalSpy changes(&model, &ScriptParameters::valuesChanged);
    model.set(QStringLiteral("width"), ParamValue::string(QStringLiteral("wide")));
    model.set(QStringLiteral("size"), ParamValue::number(4));
    model.set(QStringLiteral("tint"), ParamValue::number(4));
    model.set(QStringLiteral("lid"), ParamValue::number(1));
    // Four calls of set() and four signals: no row answered with its neutral state, which would
    // have overwritten the value it could not show.
    QCOMPARE(changes.count(), 4);
    QCOMPARE(width.control<SliderControl>()->field()->text(), QStringLiteral("0"));
    QCOMPARE(width.control<SliderControl>()->slider()->value(), 0);
    // The number 4 has no components, so no fields remain. The set of fields follows the value, so
    // ask fields() again after a change instead of keeping a pointer from it.
    QVERIFY(size.control<VectorControl>()->fields().isEmpty());
    QCOMPARE(tint.control<ColourControl>()->colour(), QColor(Qt::black));
    QVERIFY(tint.control<ColourControl>()->text()->text().isEmpty());
    // The number 1 is not read as true: only a boolean can switch the box on.
    QVERIFY(!lid.control<ToggleControl>()->box()->isChecked());
    QCOMPARE(
        model.values().value(QStringLiteral("width")), ParamValue::string(QStringLiteral("wide")));
    // The reset arrow still brings the default back.
    size.row->resetButton()->click();
    QCOMPARE(model.values().value(QStringLiteral("size")), ParamValue::vector({10, 20, 30}));
    QCOMPARE(size.control<VectorControl>()->fields().size(), 3);
}

void TestParamRow::resetArrowFollowsTheDefault_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ParamValue>("changed");
    // The tooltip expected on the arrow. A switch reads "on" instead of true, and a vector joins
    // its components with a multiplication sign.
    QTest::addColumn<QString>("help");
    QTest::newRow("whole default") << "width" << ParamValue::number(11) << "Default: 10";
    QTest::newRow("fractional default") << "ratio" << ParamValue::number(3) << "Default: 2.5";
    QTest::newRow("switch") << "lid" << ParamValue::boolean(false) << "Default: on";
    QTest::newRow("vector") << "size" << ParamValue::vector({1, 2, 3}) << "Default: 10×20×30";
    QTest::newRow("long vector") << "path" << ParamValue::vector({1, 2, 3}) << "Default: 1×2×3×4×…";
}

void TestParamRow::resetArrowFollowsTheDefault()
{
    QFETCH(QString, name);
    QFETCH(ParamValue, changed);
    QFETCH(QString, help);
    Opened opened;
    QVERIFY(opened.open(allKinds, noOpenSCAD));
    ScriptParameters &model = opened.studio->parameters();
    Row row(*opened.studio, name);
    QToolButton *arrow = row.row->resetButton();
    // Checked while the arrow is still hidden: the text describes the default and does not wait
    // for a change.
    QCOMPARE(arrow->toolTip(), help);
    QVERIFY(!arrow->isVisibleTo(row.row));
    model.set(name, changed);
    QVERIFY(arrow->isVisibleTo(row.row));
    arrow->click();
    QCOMPARE(model.values().value(name), row.row->parameter().defaultValue);
    QVERIFY(!arrow->isVisibleTo(row.row));
    // Back to the default by hand hides it too.
    model.set(name, changed);
    // The arrow depends on comparing the value with the default, not on whether the parameter was
    // ever edited.
    model.set(name, row.row->parameter().defaultValue);
    QVERIFY(!arrow->isVisibleTo(row.row));
}

void TestParamRow::labelLineSymbols()
{
    Opened opened;
    QVERIFY(opened.open(allKinds, noOpenSCAD));
    Row width(*opened.studio, QStringLiteral("width"));
    Row wall(*opened.studio, QStringLiteral("wall"));
    // A symbol that does not apply is not created at all, so callers must check globe() and info()
    // for null. Here width stands before the Global heading and wall has no comment above it.
    QVERIFY(!width.row->globe());
    QVERIFY(width.row->info());
    QCOMPARE(width.row->info()->toolTip(), QStringLiteral("How wide"));
    QVERIFY(wall.row->globe());
    QCOMPARE(wall.row->globe()->symbol(), QStringLiteral("globe"));
    QVERIFY(!wall.row->info());
}

void TestParamRow::editForAScriptNoLongerOpenIsDropped()
{
    Opened opened;
    QVERIFY(opened.open(allKinds, noOpenSCAD));
    Row lid(*opened.studio, QStringLiteral("lid"));
    // The other project has the same script text, so it also has a lid that is on. A click matched
    // by name alone would switch that one off.
    const QString other = opened.home.project(QStringLiteral("Other"), allKinds);
    QVERIFY(StudioTest::opened(*opened.studio, other));
    QSignalSpy changes(&opened.studio->parameters(), &ScriptParameters::valuesChanged);
    lid.control<ToggleControl>()->box()->click();
    // The row belongs to the first script, so its click must not reach the model, which now holds
    // the values of the second.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(stored(*opened.studio, QStringLiteral("lid")), ParamValue::boolean(true));
}

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class, for the slots to be found.
TOLVAN_WIDGET_TEST_MAIN(TestParamRow)
#include "tst_paramrow.moc"
