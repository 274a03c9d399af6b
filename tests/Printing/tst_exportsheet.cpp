// The export sheet over a window model with the real OpenSCAD: its rows follow vase mode, it
// edits a copy filled from the script's saved print settings, Export saves the copy and writes a
// 3MF that PrusaSlicer reads, an export that cannot start says why, and Return and Escape.

#include "Meshes/PeerPrograms.h"
#include "Studio/ExportFixture.h"
#include "WidgetTest.h"

#include "App/Printing/Chip.h"
#include "App/Printing/ChipRow.h"
#include "App/Printing/ColourSwatches.h"
#include "App/Printing/ExportSheet.h"
#include "App/Theme/SheetPresenter.h"

#include "WexaCore/Builds/BatchPlan.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

using StudioTest::Home;

// Makes the settings usable as a column type in the test tables. The macro has to stand at global
// scope, hence its place before the unnamed namespace.
Q_DECLARE_METATYPE(ExportSettings)

namespace {

// A window model with the box open, a window that presents the export sheet, and the save
// panel's answer.
struct Bench
{
    // Declared first because panel refers into it and the studio is started from it. Members are
    // destroyed in reverse order, so the window goes before the studio whose parts were handed to
    // present(), and home goes last.
    Home home;
    QString script;
    std::unique_ptr<Studio> studio;
    StudioTest::Prompts &panel = home.prompts();
    QWidget window;
    // Null until open() has presented the sheet, so show() must not be called before open() has
    // succeeded.
    SheetPresenter *sheets = nullptr;

    // Writes the script, starts the studio on it, waits for the first build and then ties the
    // sheet to the window. It returns false if the build or the window activation fails, so
    // callers wrap it in QVERIFY.
    bool open(const QString &text = StudioTest::boxScript())
    {
        home.skipSamples();
        script = home.project(QStringLiteral("Box"), text);
        studio = home.start();
        if (!StudioTest::openedAndBuilt(*studio, script))
            return false;
        // Set before the sheet is presented, so that the wall count shown for unset walls comes
        // from a known printer.
        studio->services().setPrinters(ExportTest::printer(QStringLiteral("Bambu A1 mini")));
        window.resize(640, 480);
        sheets = ExportSheet::present(
            studio->exports(), studio->buildExport(), studio->batches(), studio->builds(), &window);
        return WidgetTest::activate(window);
    }

    // Opens the sheet as the app does, through the flag on the exports model, and returns it once
    // it is the active window, since the tests send it keys. Null means that it did not appear or
    // did not become active. After a sheet has closed, another call gives a new one filled from
    // the saved settings.
    ExportSheet *show()
    {
        studio->exports().setShowExportSheet(true);
        auto *sheet = qobject_cast<ExportSheet *>(sheets->sheet());
        if (!sheet || !QTest::qWaitForWindowExposed(sheet))
            return nullptr;
        sheet->activateWindow();
        return QTest::qWaitForWindowActive(sheet) ? sheet : nullptr;
    }
};

// Finds the first control of the given type inside the titled row, at whatever depth; null if the
// row has none of that type.
template <typename Control> Control *control(ExportSheet *sheet, const QString &title)
{
    return sheet->row(title)->findChild<Control *>();
}

// The selected chip's text in a row of chips; empty when none is selected.
QString chosen(ChipRow *chips)
{
    const std::optional<qsizetype> at = chips->selected();
    return at ? chips->chips().at(*at)->text() : QString();
}

// Clicks the chip with the mouse, so the test goes through the same path as a user. QFAIL marks
// the test as failed but returns just from this helper; the caller runs on to its next check.
void press(ChipRow *chips, const QString &text)
{
    for (Chip *chip : chips->chips()) {
        if (chip->text() == text) {
            QTest::mouseClick(chip, Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no chip ") + text));
}

// Collects titles in the sheet's own order, so the expected lists have to follow that order too.
QStringList enabledRows(ExportSheet *sheet)
{
    QStringList enabled;
    for (const QString &title : ExportSheet::titles()) {
        if (sheet->row(title)->isEnabled())
            enabled.append(title);
    }
    return enabled;
}

// A label that exists but is hidden counts as no error, so old text left in it is not mistaken for
// a message on screen.
QString shownError(ExportSheet *sheet)
{
    auto *label = sheet->findChild<QLabel *>(QStringLiteral("error"));
    return label && label->isVisible() ? label->text() : QString();
}

} // namespace

class TestExportSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsFollowVaseMode_data()
    {
        QTest::addColumn<ExportSettings>("saved");
        QTest::addColumn<QStringList>("enabled");
        const QStringList all = ExportSheet::titles();
        // The rows that stay usable in vase mode. Bottom is among them and Walls is not: a vase
        // export keeps the bottom layers but prints a single wall whatever count is set.
        const QStringList vase {
            "Vase mode", "Colour", "Layer", "Bottom", "Seam", "Brim", "Filament"};
        ExportSettings defaults;
        QTest::newRow("defaults") << defaults << all;
        ExportSettings vaseOn;
        vaseOn.vase = true;
        QTest::newRow("vase") << vaseOn << vase;
        // Shows that the enabled rows depend on the vase switch and not on how many other settings
        // differ from the defaults.
        ExportSettings busy;
        busy.walls = 5;
        busy.infill = 40;
        busy.supports = ExportSettings::Supports::tree;
        busy.brim = true;
        QTest::newRow("many settings, no vase") << busy << all;
        // The row added above holds its own copy, so changing the variable now does not alter it.
        busy.vase = true;
        QTest::newRow("many settings in vase mode") << busy << vase;
    }

    void rowsFollowVaseMode()
    {
        QFETCH(ExportSettings, saved);
        QFETCH(QStringList, enabled);
        Bench bench;
        QVERIFY(bench.open());
        // Must come before show(), because the sheet takes its copy of the saved settings when it
        // opens.
        bench.studio->exports().saveExportSettings(saved);
        ExportSheet *sheet = bench.show();
        QVERIFY(sheet);
        QCOMPARE(sheet->settings(), saved);
        QCOMPARE(enabledRows(sheet), enabled);
        QCOMPARE(control<QCheckBox>(sheet, QStringLiteral("Vase mode"))->isChecked(), saved.vase);
        // Walls that are unset show the profile's count as chosen; the busy rows show their own 5.
        QCOMPARE(chosen(control<ChipRow>(sheet, QStringLiteral("Walls"))),
            QString::number(saved.walls.value_or(bench.studio->exports().profileWalls())));
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("infillText"))->text(),
            QString::number(saved.infill) + QLatin1Char('%'));

        // The switch disables the rows it overrides and leaves their values as they were.
        QTest::mouseClick(control<QCheckBox>(sheet, QStringLiteral("Vase mode")), Qt::LeftButton);
        QCOMPARE(sheet->settings().vase, !saved.vase);
        // Comparing the whole value proves that the click changed the switch alone. With 5 walls
        // and 40% infill saved, both numbers must still be there although vase mode disables
        // Walls.
        ExportSettings flipped = saved;
        flipped.vase = !saved.vase;
        QCOMPARE(sheet->settings(), flipped);
        // The click reversed the mode, so Walls is enabled now exactly when vase mode was saved as
        // on. Bottom stays enabled either way.
        QCOMPARE(enabledRows(sheet).contains(QStringLiteral("Walls")), saved.vase);
        QCOMPARE(enabledRows(sheet).contains(QStringLiteral("Bottom")), true);
    }

    void editsACopy()
    {
        Bench bench;
        QVERIFY(bench.open());
        ExportSettings saved;
        saved.infill = 35;
        saved.colour = QStringLiteral("#e5484d");
        saved.layerHeight = 0.16;
        bench.studio->exports().saveExportSettings(saved);
        ExportSheet *sheet = bench.show();
        QVERIFY(sheet);
        auto *swatches = control<ColourSwatches>(sheet, QStringLiteral("Colour"));
        // Swatches count from zero, so this is the fourth one.
        QCOMPARE(swatches->selected(), std::optional<qsizetype>(3));
        QCOMPARE(chosen(control<ChipRow>(sheet, QStringLiteral("Layer"))), QStringLiteral("0.16"));
        // No chip offers 35%, so none is selected, while the slider still shows the exact value.
        QCOMPARE(chosen(sheet->row(QStringLiteral("Infill"))->findChild<ChipRow *>()), QString());
        QCOMPARE(sheet->findChild<QSlider *>(QStringLiteral("infillSlider"))->value(), 35);
        QVERIFY(WidgetTest::screenshot(*sheet, QStringLiteral("export-sheet-light")));

        // One click has to move three things together: the copy, the text and the slider.
        press(sheet->row(QStringLiteral("Infill"))->findChild<ChipRow *>(), QStringLiteral("25%"));
        QCOMPARE(sheet->settings().infill, 25);
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("infillText"))->text(),
            QStringLiteral("25%"));
        QCOMPARE(sheet->findChild<QSlider *>(QStringLiteral("infillSlider"))->value(), 25);
        QTest::mouseClick(swatches->buttons().at(8), Qt::LeftButton);
        QCOMPARE(sheet->settings().colour, QStringLiteral("#0090FF"));
        QCOMPARE(swatches->selected(), std::optional<qsizetype>(8));
        // Walls: none keeps the profile's count, shown as chosen; a chip sets a count of its own.
        const QString profile = QString::number(bench.studio->exports().profileWalls());
        QCOMPARE(chosen(control<ChipRow>(sheet, QStringLiteral("Walls"))), profile);
        // The chip already looks chosen, yet pressing it changes something: walls goes from unset
        // to that same number and would no longer follow the profile.
        press(control<ChipRow>(sheet, QStringLiteral("Walls")), profile);
        QCOMPARE(sheet->settings().walls, std::optional<qint64>(profile.toLongLong()));
        control<QSpinBox>(sheet, QStringLiteral("Top"))->setValue(7);
        QCOMPARE(sheet->settings().topLayers, 7);
        press(control<ChipRow>(sheet, QStringLiteral("Filament")), QStringLiteral("PETG"));
        QCOMPARE(sheet->settings().filament, ExportSettings::Filament::petg);

        // Escape drops the copy; the next sheet shows the saved settings again.
        QTest::keyClick(sheet, Qt::Key_Escape);
        // Closing may finish in the event loop, so the test waits for it. The old sheet pointer
        // must not be used afterwards; show() supplies a new one.
        QTRY_VERIFY(!bench.sheets->sheet());
        QCOMPARE(bench.studio->exports().exportSettings(), saved);
        sheet = bench.show();
        QVERIFY(sheet);
        QCOMPARE(sheet->settings(), saved);

        // Reset, then Cancel: nothing changes; Reset, then Export: the defaults are saved.
        QTest::mouseClick(
            sheet->findChild<QAbstractButton *>(QStringLiteral("reset")), Qt::LeftButton);
        // Reset replaces the sheet's copy with the defaults. The saved settings are untouched
        // until Export, which the Cancel below confirms.
        QCOMPARE(sheet->settings(), ExportSettings());
        QCOMPARE(chosen(control<ChipRow>(sheet, QStringLiteral("Walls"))), profile);
        QTest::mouseClick(
            sheet->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
        QTRY_VERIFY(!bench.sheets->sheet());
        QCOMPARE(bench.studio->exports().exportSettings(), saved);
        sheet = bench.show();
        QVERIFY(sheet);
        sheet->reset();
        // With no path the save panel answers as if no file was chosen. Return must still save the
        // copy and close the sheet.
        bench.panel.path.reset();
        QTest::keyClick(sheet, Qt::Key_Return);
        QTRY_VERIFY(!bench.sheets->sheet());
        QCOMPARE(bench.studio->exports().exportSettings(), ExportSettings());
    }

    // Export saves the copy and writes the build on the stage as a 3MF that PrusaSlicer reads.
    void exportsA3mfPrusaSlicerReads()
    {
        Bench bench;
        QVERIFY(bench.open());
        // Export needs a build on the stage; without one the sheet would stay open with an error.
        QVERIFY(ExportTest::built(*bench.studio));
        const QString file = bench.home.path(QStringLiteral("out/box.3mf"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        // The folder and the panel's answer must be in place before the confirm button is clicked,
        // because the export asks for the path then.
        bench.panel.path = file;
        ExportSheet *sheet = bench.show();
        QVERIFY(sheet);
        QTest::mouseClick(control<QCheckBox>(sheet, QStringLiteral("Vase mode")), Qt::LeftButton);
        press(control<ChipRow>(sheet, QStringLiteral("Layer")), QStringLiteral("0.28"));
        QVERIFY(WidgetTest::screenshot(*sheet, QStringLiteral("export-sheet-vase")));
        QTest::mouseClick(
            sheet->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton);
        QTRY_VERIFY(!bench.sheets->sheet());
        QVERIFY(bench.studio->exports().exportSettings().vase);
        QCOMPARE(bench.studio->exports().exportSettings().layerHeight, 0.28);
        // The sheet closes before the file is there, so the test polls for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), 20000);
        QCOMPARE(bench.panel.asked.size(), 1);
        // The export is also recorded on the run. Waiting for that record too keeps PrusaSlicer
        // from being started on a file whose export has not finished.
        QTRY_VERIFY_WITH_TIMEOUT(!bench.studio->builds().currentRun()->exports.isEmpty(), 20000);

        QString error;
        const QList<QHash<QString, QString>> objects = PeerPrograms::prusaInfo(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(objects.size(), 1);
        // The box is 20 by 10 by 5. Vase mode and the layer height are print settings and must
        // leave the mesh at that size; rounding absorbs small differences in the printed decimals.
        QCOMPARE(qRound(objects.first().value(QStringLiteral("size_x")).toDouble()), 20);
        QCOMPARE(qRound(objects.first().value(QStringLiteral("size_y")).toDouble()), 10);
        QCOMPARE(qRound(objects.first().value(QStringLiteral("size_z")).toDouble()), 5);
    }

    // An export that cannot start keeps the sheet and says why; the settings are saved.
    void saysWhyItCannotExport()
    {
        Bench bench;
        // A Minkowski sum with a sphere is slow to compute, and detail controls how slow. At 16
        // the first build stays short enough to open the window.
        QVERIFY(bench.open(QStringLiteral("width = 20; // [10:100]\n"
                                          "detail = 16; // [8:400]\n"
                                          "minkowski() { cube([width, 10, 5]); "
                                          "sphere(2, $fn = detail); }\n")));
        // A batch runs.
        ParamValues base = bench.studio->parameters().values();
        // Ten times the script's detail, so that the two widths of the batch are still building
        // when Return is pressed below.
        base.insert(QStringLiteral("detail"), ParamValue::number(160));
        bench.studio->batchRun().run(BatchPlan(
            {{QStringLiteral("width"), {ParamValue::number(10), ParamValue::number(20)}}}, base));
        // The precondition for the first half: if the batch had already ended, the export would
        // not be refused for this reason.
        QVERIFY(bench.studio->batches().isRunning());
        ExportSheet *sheet = bench.show();
        QVERIFY(sheet);
        press(control<ChipRow>(sheet, QStringLiteral("Seam")), QStringLiteral("Random"));
        QTest::keyClick(sheet, Qt::Key_Return);
        // The cast gives both sides of the comparison the same pointer type. Equal pointers mean
        // that the same sheet is still open.
        QCOMPARE(static_cast<QDialog *>(sheet), bench.sheets->sheet());
        QCOMPARE(shownError(sheet), ExportSheet::batchRunning);
        // The seam was saved although the export was refused, and the save panel was not asked for
        // a path.
        QCOMPARE(bench.studio->exports().exportSettings().seam, ExportSettings::Seam::random);
        QVERIFY(bench.panel.asked.isEmpty());
        bench.studio->batches().cancel();
        // The batch has to be over before the second half, or Return would report the running
        // batch again and not the missing build.
        QTRY_VERIFY_WITH_TIMEOUT(!bench.studio->batches().isRunning(), 60000);

        // No build on the stage.
        for (const Run &run : bench.studio->builds().runs())
            bench.studio->history().remove(run);
        // Removing the runs from the history must also clear the stage, which may take a turn of
        // the event loop.
        QTRY_VERIFY(!bench.studio->builds().currentRun());
        QTest::keyClick(sheet, Qt::Key_Return);
        QCOMPARE(static_cast<QDialog *>(sheet), bench.sheets->sheet());
        // The same sheet is tried a second time, so its earlier message has to be replaced by the
        // new reason.
        QCOMPARE(shownError(sheet), ExportSheet::noBuild);
        QVERIFY(bench.panel.asked.isEmpty());
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestExportSheet)
#include "tst_exportsheet.moc"
