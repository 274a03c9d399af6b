// The batch sheet over a window model with the real OpenSCAD: the prefill from the open script's
// parameters, the rows and their menus, the core's refusals under the rows, the question before a
// large batch, a batch started through the sheet and one refused while a build runs, and Return
// and Escape.

#include "Studio/StudioFixture.h"
#include "WidgetTest.h"

#include "App/History/BatchAxisRow.h"
#include "App/History/BatchSheet.h"
#include "App/Theme/SheetPresenter.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

using StudioTest::Home;

namespace {

// Two numbers with ranges, a switch and a vector: three parameters that can vary and one that
// cannot. The expected menus and row limits below rest on this mix.
const QString twoSliders = QStringLiteral("width = 20; // [10:60]\n"
                                          "depth = 10; // [1:100]\n"
                                          "lid = true;\n"
                                          "size = [1, 2, 3];\n"
                                          "cube([width, depth, 5]);\n");

// A window model with a script open and its first build made, and a window that presents the
// batch sheet.
struct Bench
{
    Home home;
    // Members are destroyed in reverse order, so the window goes before the studio whose models
    // the sheet was given, and the studio goes before its home.
    std::unique_ptr<Studio> studio;
    QWidget window;
    SheetPresenter *sheets = nullptr;

    // Has to succeed before show() is called, since it fills both studio and sheets. False means
    // that the script did not open and build, or that the window did not become active.
    bool open(const QString &text)
    {
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), text);
        studio = home.start();
        if (!StudioTest::openedAndBuilt(*studio, script))
            return false;
        window.resize(640, 480);
        sheets = BatchSheet::present(
            studio->batches(), studio->batchRun(), studio->parameters(), studio->builds(), &window);
        return WidgetTest::activate(window);
    }

    // Opens the sheet and waits until it takes the keys.
    BatchSheet *show()
    {
        // The sheet is opened through the model's flag, and the presenter then holds the dialog. A
        // null result stands for a sheet that is absent, not exposed or not active, so callers
        // check it before they send keys.
        studio->batches().setShowBatch(true);
        auto *sheet = qobject_cast<BatchSheet *>(sheets->sheet());
        if (!sheet || !QTest::qWaitForWindowExposed(sheet))
            return nullptr;
        sheet->activateWindow();
        return QTest::qWaitForWindowActive(sheet) ? sheet : nullptr;
    }
};

// Rows are found by object name, axis0 for the first. The number is the row's present position, so
// after a removal the same index can give another row. Null means that there is no such row.
BatchAxisRow *row(BatchSheet *sheet, int index)
{
    return sheet->findChild<BatchAxisRow *>(QStringLiteral("axis") + QString::number(index));
}

// Null both for a missing row and for a row on "None", which has no field. Tests use the null to
// check that state.
QLineEdit *field(BatchSheet *sheet, int index)
{
    BatchAxisRow *axis = row(sheet, index);
    return axis ? axis->field() : nullptr;
}

// Separators come out as a dash, so one list comparison covers the order, the items and the
// dividing line.
QStringList menuTexts(BatchAxisRow *axis)
{
    QStringList texts;
    for (QAction *action : axis->menuButton()->menu()->actions())
        texts.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

// Triggers the action directly without opening the menu. The row's contents may follow later, so
// callers wait for them with the QTRY macros.
void choose(BatchAxisRow *axis, const QString &text)
{
    for (QAction *action : axis->menuButton()->menu()->actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    // QFAIL records the failure and returns from this helper only; the calling test goes on to its
    // next line.
    QFAIL(qPrintable(QStringLiteral("no menu item ") + text));
}

// Sends real key events, so the sheet reacts as it does to a user, after each key. With an empty
// text the Backspace alone remains and leaves the field empty, which the "empty field" row of
// errors relies on.
void type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// A hidden label counts as no message, whatever text it still holds.
QString message(BatchSheet *sheet)
{
    auto *label = sheet->findChild<QLabel *>(QStringLiteral("message"));
    return label && label->isVisible() ? label->text() : QString();
}

// The colour tells a plain count from a refusal, as both appear in the same label. Call it only
// while the sheet has that label.
QColor messageColour(BatchSheet *sheet)
{
    return sheet->findChild<QLabel *>(QStringLiteral("message"))
        ->palette()
        .color(QPalette::WindowText);
}

// Found by object name because the caption changes with the number of builds.
QPushButton *buildButton(BatchSheet *sheet)
{
    return sheet->findChild<QPushButton *>(QStringLiteral("confirm"));
}

QToolButton *addButton(BatchSheet *sheet)
{
    return sheet->findChild<QToolButton *>(QStringLiteral("add"));
}

// The batch has ended once its progress is gone and its last piece is shown: until then the
// window still counts as building and refuses another batch.
bool batchEnded(Studio &studio)
{
    // The limit is four times that of a single build, because a batch makes several pieces one
    // after another.
    return QTest::qWaitFor(
        [&studio] {
            return !studio.batches().progress()
                && !studio.builds().status().is(StudioStatus::Case::building);
        },
        StudioTest::buildWaitMs * 4);
}

} // namespace

// Each test opens its own Bench, with its own home and studio, so no builds or averages carry over
// from one test to the next. Most checks read the message and the build button, which both follow
// the rows' plan.
class TestBatchSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prefillsTheFirstParameter()
    {
        Bench bench;
        QVERIFY(bench.open(twoSliders));
        BatchSheet *sheet = bench.show();
        QVERIFY(sheet);
        QVERIFY(row(sheet, 0) && !row(sheet, 1));
        // The values are the two ends of the slider's range 10 to 60 and its middle, 35. The
        // script's own value, 20, is not among them.
        QCOMPARE(field(sheet, 0)->text(), QStringLiteral("10, 35, 60"));
        QCOMPARE(row(sheet, 0)->menuButton()->text(), QStringLiteral("Width"));
        QCOMPARE(field(sheet, 0)->accessibleName(), QStringLiteral("Width values"));
        QCOMPARE(message(sheet), QStringLiteral("3 builds in “Width”"));
        QCOMPARE(messageColour(sheet), QColor(Theme::Colors::textMuted));
        QCOMPARE(buildButton(sheet)->text(), QStringLiteral("Build 3"));
        QVERIFY(buildButton(sheet)->isEnabled());
        // The vector cannot vary; the switch can.
        QCOMPARE(menuTexts(row(sheet, 0)), QStringList({"None", "—", "Width", "Depth", "Lid"}));
        QVERIFY(addButton(sheet)->isVisible());
        // The only row cannot be removed, so it has no such button.
        QVERIFY(!row(sheet, 0)->findChild<QToolButton *>(QStringLiteral("remove")));
        QVERIFY(WidgetTest::screenshot(*sheet, QStringLiteral("batch-sheet-light")));

        Theme::setAppearance(Theme::Appearance::dark);
        bench.studio->batches().setShowBatch(false);
        // The old sheet has to be gone before show() runs again, or the presenter could still hand
        // out the light one.
        QTRY_VERIFY(!bench.sheets->sheet());
        BatchSheet *dark = bench.show();
        QVERIFY(dark);
        // Picked by hand so that the count below does not depend on what the reopened sheet starts
        // with.
        choose(row(dark, 0), QStringLiteral("Width"));
        QTest::mouseClick(addButton(dark), Qt::LeftButton);
        QTRY_VERIFY(row(dark, 1));
        choose(row(dark, 1), QStringLiteral("Lid"));
        // Width brings three values and the switch both of its states: 3 × 2 = 6.
        QTRY_COMPARE(message(dark), QStringLiteral("6 builds in “Width × Lid”"));
        QVERIFY(WidgetTest::screenshot(*dark, QStringLiteral("batch-sheet-dark")));
        // The appearance is set for the whole program, so it is put back for the tests that
        // follow.
        Theme::setAppearance(Theme::Appearance::light);
    }

    // The script's one parameter is a vector, so the sheet opens on "None" with nothing else to
    // pick.
    void scriptWithNothingToVary()
    {
        Bench bench;
        QVERIFY(bench.open(QStringLiteral("size = [1, 2, 3];\ncube(size);\n")));
        BatchSheet *sheet = bench.show();
        QVERIFY(sheet);
        QCOMPARE(row(sheet, 0)->menuButton()->text(), QStringLiteral("None"));
        QCOMPARE(menuTexts(row(sheet, 0)), QStringList({"None", "—"}));
        QVERIFY(!field(sheet, 0));
        QVERIFY(!addButton(sheet)->isVisible());
        // The sheet stays silent here. When there are parameters to choose from, "None" on the
        // only row brings a prompt instead, as noneOnTheOnlyRow checks.
        QCOMPARE(message(sheet), QString());
        QCOMPARE(buildButton(sheet)->text(), QStringLiteral("Build 0"));
        QVERIFY(!buildButton(sheet)->isEnabled());
    }

    void rowsAndTheirMenus()
    {
        Bench bench;
        QVERIFY(bench.open(twoSliders));
        BatchSheet *sheet = bench.show();
        QVERIFY(sheet);
        QTest::mouseClick(addButton(sheet), Qt::LeftButton);
        QTRY_VERIFY(row(sheet, 1));
        // An added row on "None" changes neither the count nor the message.
        QCOMPARE(message(sheet), QStringLiteral("3 builds in “Width”"));
        QCOMPARE(row(sheet, 1)->findChild<QLabel *>()->text(), QStringLiteral("and"));
        // Width is missing because the first row has taken it: a parameter can be varied in one
        // row at a time.
        QCOMPARE(menuTexts(row(sheet, 1)), QStringList({"None", "—", "Depth", "Lid"}));
        choose(row(sheet, 1), QStringLiteral("Depth"));
        QTRY_COMPARE(row(sheet, 1)->menuButton()->text(), QStringLiteral("Depth"));
        QTRY_VERIFY(field(sheet, 1));
        type(field(sheet, 1), QStringLiteral("1, 2, 3, 4"));
        // The three prefilled widths times the four typed depths make 12.
        QCOMPARE(message(sheet), QStringLiteral("12 builds in “Width × Depth”"));
        QCOMPARE(buildButton(sheet)->text(), QStringLiteral("Build 12"));
        // A row's menu keeps its own parameter and drops those of the other rows, so Depth has
        // left this one.
        QCOMPARE(menuTexts(row(sheet, 0)), QStringList({"None", "—", "Width", "Lid"}));

        QTest::mouseClick(addButton(sheet), Qt::LeftButton);
        QTRY_VERIFY(row(sheet, 2));
        // Three rows for three parameters: nothing more to add.
        QVERIFY(!addButton(sheet)->isVisible());

        // Removing the first row makes the next one lead with "Vary", and its parameter free.
        QTest::mouseClick(
            row(sheet, 0)->findChild<QToolButton *>(QStringLiteral("remove")), Qt::LeftButton);
        // The rows are numbered anew after the removal: of the three, the last two remain as axis0
        // and axis1.
        QTRY_VERIFY(row(sheet, 1) && !row(sheet, 2));
        QTRY_COMPARE(row(sheet, 0)->menuButton()->text(), QStringLiteral("Depth"));
        QCOMPARE(row(sheet, 0)->findChild<QLabel *>()->text(), QStringLiteral("Vary"));
        QCOMPARE(menuTexts(row(sheet, 1)), QStringList({"None", "—", "Width", "Lid"}));
        // The four depths typed earlier moved up with their row, and the remaining row on "None"
        // adds nothing to the count.
        QCOMPARE(message(sheet), QStringLiteral("4 builds in “Depth”"));
    }

    // An empty depth means that the test adds no second row. The widths are typed freely, and
    // 1..64 goes beyond the slider's 10 to 60 without being refused for it.
    void errors_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("depth");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty field") << ""
                                     << ""
                                     << "Give Width a value or two, for example 10, 20, 30.";
        QTest::newRow("not a number") << "10, abc"
                                      << ""
                                      << "Width is a number, and abc is not one.";
        QTest::newRow("range backwards") << "60..10"
                                         << ""
                                         << "That range ends before it starts: 60 to 10.";
        QTest::newRow("zero step") << "10..60:0"
                                   << ""
                                   << "The step in 10..60:0 must be a number above 0.";
        // The range would give 200 values, and the limit of 64 holds for one range on its own,
        // before any builds are counted.
        QTest::newRow("too many values in a range")
            << "1..200"
            << ""
            << "1..200 is more than 64 values. Use a bigger step.";
        // Each list is short enough alone, as 1..64 has exactly 64 values. Only the product, 64 ×
        // 9 = 576, goes over the 512 of a batch.
        QTest::newRow("too many builds") << "1..64"
                                         << "1..9"
                                         << "576 builds is more than one batch takes (512 at "
                                            "most). Trim a list, or run two batches.";
    }

    void errors()
    {
        QFETCH(QString, width);
        QFETCH(QString, depth);
        QFETCH(QString, expected);
        Bench bench;
        QVERIFY(bench.open(twoSliders));
        BatchSheet *sheet = bench.show();
        QVERIFY(sheet);
        // The depth row is filled first, so that typing the width is the last change and the
        // message checked is the one for both lists together.
        if (!depth.isEmpty()) {
            QTest::mouseClick(addButton(sheet), Qt::LeftButton);
            QTRY_VERIFY(row(sheet, 1));
            choose(row(sheet, 1), QStringLiteral("Depth"));
            QTRY_VERIFY(field(sheet, 1));
            type(field(sheet, 1), depth);
        }
        type(field(sheet, 0), width);
        QCOMPARE(message(sheet), expected);
        // The message label also shows plain counts, while error() holds a value only when the
        // rows are refused.
        QCOMPARE(sheet->error(), std::optional<QString>(expected));
        QCOMPARE(messageColour(sheet), QColor(Theme::Colors::dangerText));
        QVERIFY(!buildButton(sheet)->isEnabled());
        // The button counts the builds it would start, so it says 0 even where the message speaks
        // of 576.
        QCOMPARE(buildButton(sheet)->text(), QStringLiteral("Build 0"));
        // Return does nothing while the rows make no plan.
        QTest::keyClick(field(sheet, 0), Qt::Key_Return);
        QVERIFY(bench.sheets->sheet());
        QVERIFY(!bench.studio->batches().progress());

        // A valid list replaces the message with the count.
        type(field(sheet, 0), QStringLiteral("10, 20"));
        QVERIFY(!sheet->error());
        // Two widths alone make 2 builds. With the depths 1..9 still in the second row they make 2
        // × 9 = 18.
        QVERIFY(message(sheet).startsWith(depth.isEmpty() ? "2 builds" : "18 builds"));
        QVERIFY(buildButton(sheet)->isEnabled());
    }

    void noneOnTheOnlyRow()
    {
        Bench bench;
        QVERIFY(bench.open(twoSliders));
        BatchSheet *sheet = bench.show();
        QVERIFY(sheet);
        choose(row(sheet, 0), QStringLiteral("None"));
        // Choosing "None" takes the field away, so the row has no values left to read.
        QTRY_VERIFY(!field(sheet, 0));
        QCOMPARE(row(sheet, 0)->menuButton()->text(), QStringLiteral("None"));
        QCOMPARE(message(sheet), QStringLiteral("Pick a parameter to vary, and give it a value."));
        QVERIFY(!buildButton(sheet)->isEnabled());
    }

    // Eight builds start at once through the sheet and end as one stack; nine ask first, with
    // the estimate from the builds just made.
    void buildsAndAsksAboveEight()
    {
        Bench bench;
        QVERIFY(bench.open(twoSliders));
        BatchSheet *sheet = bench.show();
        QVERIFY(sheet);
        // A small batch first: its full builds give the average the question quotes.
        type(field(sheet, 0), QStringLiteral("9, 10"));
        // Two builds are below the limit for asking, so the call starts them without a question.
        sheet->requestBuild();
        QVERIFY(!sheet->question());
        QTRY_VERIFY(!bench.sheets->sheet());
        // The window must be idle again, or the next batch would be refused as in
        // refusedWhileABuildRuns.
        QVERIFY(batchEnded(*bench.studio));

        // Nine: the question, whose Cancel keeps the sheet and its rows.
        sheet = bench.show();
        QVERIFY(sheet);
        // Ranges include both ends, so 10..18 is nine values, the first count that asks.
        type(field(sheet, 0), QStringLiteral("10..18"));
        QTest::keyClick(field(sheet, 0), Qt::Key_Return);
        QTRY_VERIFY(sheet->question() && sheet->question()->isVisible());
        QCOMPARE(sheet->question()->text(), QStringLiteral("Build 9 pieces?"));
        const std::optional<double> average = bench.studio->batches().averageBuildSeconds();
        QVERIFY(average);
        // The estimate's words for each average are the rows of estimateSaysTheTimeItCounts.
        QCOMPARE(sheet->question()->informativeText(), sheet->confirmation(sheet->buildPlan()));
        // The measured time differs from run to run, so only the words around it are compared.
        QVERIFY2(sheet->question()->informativeText().contains(
                     QStringLiteral(" per piece, 9 pieces is ")),
            qPrintable(sheet->question()->informativeText()));
        QVERIFY(WidgetTest::screenshot(*sheet->question(), QStringLiteral("batch-question")));
        sheet->question()->button(QMessageBox::Cancel)->click();
        QTRY_VERIFY(!sheet->question());
        // The same dialog object is still presented: it was kept open, not closed and made anew.
        QCOMPARE(bench.sheets->sheet(), static_cast<QDialog *>(sheet));
        QCOMPARE(row(sheet, 0)->menuButton()->text(), QStringLiteral("Width"));
        QCOMPARE(field(sheet, 0)->text(), QStringLiteral("10..18"));
        QVERIFY(!row(sheet, 1));
        QVERIFY(!bench.studio->batches().progress());

        // Eight from the sheet: started at once, the sheet gone, all eight kept as one stack.
        const qsizetype before = bench.studio->builds().runs().size();
        // Both ends count, so these are eight values, the largest batch that starts without
        // asking.
        type(field(sheet, 0), QStringLiteral("11..18"));
        QCOMPARE(buildButton(sheet)->text(), QStringLiteral("Build 8"));
        QTest::mouseClick(buildButton(sheet), Qt::LeftButton);
        QVERIFY(bench.studio->batches().progress());
        QCOMPARE(bench.studio->batches().progress()->total, 8);
        QTRY_VERIFY(!bench.sheets->sheet());
        QVERIFY(batchEnded(*bench.studio));
        const QList<Run> runs = bench.studio->builds().runs();
        QCOMPARE(runs.size(), before + 8);
        QSet<QUuid> stacks;
        // The new builds are read from the front of the list. A build without a stack adds a null
        // id to the set.
        for (qsizetype i = 0; i < 8; ++i)
            stacks.insert(runs.at(i).stack.value_or(QUuid()));
        QCOMPARE(stacks.size(), 1);
        // Eight builds without any stack would also leave a single entry, the null id, so that
        // case is ruled out here.
        QVERIFY(!stacks.contains(QUuid()));

        // The question's Build starts the batch and closes the sheet.
        sheet = bench.show();
        QVERIFY(sheet);
        type(field(sheet, 0), QStringLiteral("30..38"));
        QTest::mouseClick(buildButton(sheet), Qt::LeftButton);
        QTRY_VERIFY(sheet->question() && sheet->question()->isVisible());
        QPushButton *build = nullptr;
        // The button is looked up by its caption; Cancel, in contrast, is reached through its
        // standard role.
        for (QAbstractButton *button : sheet->question()->buttons()) {
            if (button->text() == QStringLiteral("Build"))
                build = qobject_cast<QPushButton *>(button);
        }
        QVERIFY(build);
        build->click();
        QTRY_VERIFY(!bench.sheets->sheet());
        QVERIFY(bench.studio->batches().progress());
        QCOMPARE(bench.studio->batches().progress()->total, 9);
        // Cancelling spares the test nine full builds, and the wait after it keeps the studio from
        // being torn down in the middle of one.
        bench.studio->batches().cancel();
        QVERIFY(batchEnded(*bench.studio));
    }

    void estimateSaysTheTimeItCounts_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("estimate");
        // 12 × 0.2 s is 2.4 s, shown as 0:02, while a single piece is too short for the clock and
        // is put in words.
        QTest::newRow("pieces quicker than the clock counts")
            << 0.2 << "10..21"
            << "At under a second per piece, 12 pieces is about 0:02.";
        // 9 × 0.04 s is 0.36 s, so the total is too short for the clock as well, and both parts
        // are put in words.
        QTest::newRow("a whole batch quicker than the clock counts")
            << 0.04 << "10..18"
            << "At under a second per piece, 9 pieces is under a second.";
    }
    // The average of the last full builds, each `seconds` long, in the question's words.
    void estimateSaysTheTimeItCounts()
    {
        QFETCH(double, seconds);
        QFETCH(QString, values);
        QFETCH(QString, estimate);
        Bench bench;
        QVERIFY(bench.open(twoSliders));
        QList<Run> runs = bench.studio->builds().runs();
        QVERIFY(!runs.isEmpty());
        // The first build is a preview, which gives no average. Marked as full builds of one equal
        // length, the runs make the average exactly that length.
        for (Run &run : runs) {
            run.preview = false;
            run.duration = seconds;
        }
        bench.studio->builds().setRuns(runs);
        QCOMPARE(bench.studio->batches().averageBuildSeconds(), std::optional(seconds));
        BatchSheet *sheet = bench.show();
        QVERIFY(sheet);
        type(field(sheet, 0), values);
        // The text comes straight from the plan, so the question does not have to be opened.
        QCOMPARE(sheet->confirmation(sheet->buildPlan()),
            QStringLiteral("Every piece is a full build, one after another. ") + estimate);
    }

    // With no average to multiply, the question gives the number of pieces and no time.
    void questionWithoutEarlierBuilds()
    {
        Bench bench;
        QVERIFY(bench.open(twoSliders));
        BatchSheet *sheet = bench.show();
        QVERIFY(sheet);
        // The first build of a new script is a preview, which gives no average.
        QVERIFY(!bench.studio->batches().averageBuildSeconds());
        type(field(sheet, 0), QStringLiteral("10..18"));
        QCOMPARE(sheet->confirmation(sheet->buildPlan()),
            QStringLiteral("Every piece is a full build, one after another. This one has 9 "
                           "pieces and can take a while."));
    }

    // A batch the model does not start while a build runs says so and keeps the sheet.
    void refusedWhileABuildRuns()
    {
        Bench bench;
        QVERIFY(bench.open(QStringLiteral("width = 20; // [10:60]\n"
                                          "detail = 16; // [8:400]\n"
                                          "minkowski() { cube([width, 10, 5]); "
                                          "sphere(2, $fn = detail); }\n")));
        BatchSheet *sheet = bench.show();
        QVERIFY(sheet);
        // The finer sphere makes this build slow enough to be still running when the button is
        // clicked; the check on the status below makes sure of it.
        bench.studio->parameters().set(QStringLiteral("detail"), ParamValue::number(200));
        bench.studio->builds().build(false);
        QVERIFY(bench.studio->builds().status().is(StudioStatus::Case::building));
        // The prefilled row makes three builds, too few for a question, so the click goes straight
        // to the model and meets its refusal.
        QTest::mouseClick(buildButton(sheet), Qt::LeftButton);
        QCOMPARE(bench.sheets->sheet(), static_cast<QDialog *>(sheet));
        QVERIFY(!bench.studio->batches().progress());
        QCOMPARE(message(sheet), BatchSheet::buildRunning);
        QCOMPARE(messageColour(sheet), QColor(Theme::Colors::dangerText));
        // Lets the running build finish before the studio and its home are destroyed.
        QVERIFY(StudioTest::settledBuild(*bench.studio));
    }

    void escapeCloses()
    {
        Bench bench;
        QVERIFY(bench.open(twoSliders));
        BatchSheet *sheet = bench.show();
        QVERIFY(sheet);
        // The key goes to the focused field, not to the sheet, so the field must let Escape
        // through.
        QTest::keyClick(field(sheet, 0), Qt::Key_Escape);
        QTRY_VERIFY(!bench.sheets->sheet());
        // Closing by key also clears the model's flag, the same one that show() sets to open the
        // sheet.
        QVERIFY(!bench.studio->batches().showBatch());
        QVERIFY(!bench.studio->batches().progress());
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestBatchSheet)
#include "tst_batchsheet.moc"
