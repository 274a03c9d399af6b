// The printers and slicers panes over the services' settings, and the library pane over a window
// model, each in a home of its own: every edit reaches the settings file, the slicers found on
// this machine are listed, and the library folder is changed through the library model.

#include "Studio/ServicesFixture.h"
#include "Studio/StudioFixture.h"
#include "WidgetTest.h"

#include "App/Printing/LibraryPane.h"
#include "App/Printing/PrinterRow.h"
#include "App/Printing/PrintersPane.h"
#include "App/Printing/SlicerRow.h"
#include "App/Printing/SlicersPane.h"
#include "App/Theme/NumberField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using StudioTest::Home;

namespace {

// What the settings file on disk holds under the key, read by a store of its own.
QJsonValue stored(StudioTest::Home &home, const QString &key)
{
    // Flushing first puts pending changes on disk. The second store then reads the file itself, so
    // a value held just in memory would not pass; an absent key reads as null.
    home.defaults().flush();
    const UserDefaults disk(UserDefaults::standardDomain, home.path(".config/Tolvan"));
    return disk.jsonValue(key).value_or(QJsonValue());
}

// Printers are stored as an object with an "items" array, slicers as a bare array, so both shapes
// are handled. An absent key gives no names.
QStringList storedNames(StudioTest::Home &home, const QString &key)
{
    QJsonValue value = stored(home, key);
    const QJsonArray items
        = value.isObject() ? value[QLatin1String("items")].toArray() : value.toArray();
    QStringList names;
    for (const QJsonValue &item : items)
        names.append(item[QLatin1String("name")].toString());
    return names;
}

// A window model over a fresh home with no samples, for the library pane, whose scripts come in
// through the window's receiver.
struct Window
{
    // Declared before the studio so that it is destroyed after it: the studio must not outlive the
    // home it was started from.
    Home home;
    std::unique_ptr<Studio> studio;

    Window()
    {
        // Has to come before the start. The library pane test counts on a library with 0 projects.
        home.skipSamples();
        studio = home.start();
    }
};

// Replaces the text with real key events, so a pane that saves while typing sees each step,
// including the empty text after Backspace.
void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

QStringList comboTexts(QComboBox *combo)
{
    QStringList texts;
    for (int at = 0; at < combo->count(); ++at)
        texts.append(combo->itemText(at));
    return texts;
}

} // namespace

class TestPrintingPanes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The steps build on each other: the printer added first is renamed, resized, given a slicer
    // and then removed. Edits are checked in the settings object and, for most steps, in the file
    // as well.
    void printersPane()
    {
        StudioTest::Services bench;
        ServiceSettings &services = bench.services;
        // Replaces whatever slicers were set, so the options of a row's slicer choice are known
        // exactly.
        services.setSlicers(
            {{QUuid::createUuid(), QStringLiteral("Prusa"), QStringLiteral("prusa-slicer")}});
        PrintersPane pane(services);
        pane.resize(560, 420);
        QVERIFY(WidgetTest::activate(pane));
        // Later counts are relative to this one, so the test does not depend on the size of the
        // catalogue.
        const qsizetype seeded = services.printers().items.size();
        QCOMPARE(pane.rows().size(), seeded);

        QTest::mouseClick(
            pane.findChild<QPushButton *>(QStringLiteral("addPrinter")), Qt::LeftButton);
        QCOMPARE(pane.rows().size(), seeded + 1);
        PrinterRow *added = pane.rows().last();
        QCOMPARE(added->nameField()->text(), QStringLiteral("New printer"));
        QCOMPARE(added->bedFields().at(0)->text(), QStringLiteral("220"));
        QCOMPARE(added->bedFields().at(2)->text(), QStringLiteral("250"));
        // Adding a printer also makes it the current one. The removal further down relies on that.
        QCOMPARE(services.printers().current, std::optional<QUuid>(added->id()));
        QVERIFY(storedNames(bench.home, "printers").contains(QStringLiteral("New printer")));

        // Typing renames it with every key, in the same row, which keeps the focus.
        retype(added->nameField(), QStringLiteral("Shop MK4"));
        // Compares pointers: the pane must update the row in place. A rebuilt row would take the
        // focus away after the first key.
        QCOMPARE(pane.rows().last(), added);
        QVERIFY(added->nameField()->hasFocus());
        QCOMPARE(services.printers().items.last().name, QStringLiteral("Shop MK4"));
        retype(added->bedFields().at(0), QStringLiteral("300"));
        // The bed is checked after Return, whereas the name above is checked with no key to
        // confirm it.
        QTest::keyClick(added->bedFields().at(0), Qt::Key_Return);
        QCOMPARE(services.printers().items.last().bed, QList<double>({300, 220, 250}));
        // "Default" comes before the slicers' names, so index 0 is no slicer of the list and
        // "Prusa" is at index 1.
        QCOMPARE(comboTexts(added->slicerChoice()), QStringList({"Default", "Prusa"}));
        QCOMPARE(added->slicerChoice()->currentText(), QStringLiteral("Default"));
        added->slicerChoice()->setFocus();
        // One step down from "Default" reaches "Prusa". A key is used because setting the index
        // from code would not act as a user does.
        QTest::keyClick(added->slicerChoice(), Qt::Key_Down);
        QCOMPARE(services.printers().items.last().slicer, QStringLiteral("Prusa"));
        // Reads the file once, after the name, bed and slicer edits, to show that all three
        // reached the same stored printer.
        const QJsonValue printers = stored(bench.home, "printers");
        const QJsonArray items = printers[QLatin1String("items")].toArray();
        QCOMPARE(items.last()[QLatin1String("name")].toString(), QStringLiteral("Shop MK4"));
        QCOMPARE(items.last()[QLatin1String("slicer")].toString(), QStringLiteral("Prusa"));
        QCOMPARE(items.last()[QLatin1String("bed")].toArray().first().toDouble(), 300.0);
        QVERIFY(WidgetTest::screenshot(pane, QStringLiteral("printers-pane")));

        // A slicer the list no longer names selects no option.
        services.setSlicers({});
        // The row is fetched again instead of using the earlier pointer, so the check also holds
        // if the new slicer list rebuilt the rows.
        QCOMPARE(pane.rows().last()->slicerChoice()->currentIndex(), -1);

        QTest::mouseClick(pane.rows().last()->removeButton(), Qt::LeftButton);
        QTRY_COMPARE(pane.rows().size(), seeded);
        QVERIFY(!storedNames(bench.home, "printers").contains(QStringLiteral("Shop MK4")));
        // The removed printer was current, so the first remaining one takes its place.
        QCOMPARE(services.printers().current, std::optional<QUuid>(pane.rows().first()->id()));

        auto *limit = pane.findChild<QCheckBox *>(QStringLiteral("wexaLimit"));
        QCOMPARE(limit->isChecked(), services.wexaLimit());
        // The switch is tested by its change, so the starting value of the setting does not
        // matter.
        const bool before = services.wexaLimit();
        QTest::mouseClick(limit, Qt::LeftButton);
        QCOMPARE(services.wexaLimit(), !before);
        QCOMPARE(stored(bench.home, "wexaLimit").toBool(), !before);

        // No printers: the header and the switch alone.
        for (qsizetype left = pane.rows().size(); left > 0; --left) {
            // Waits for the count to fall before the next click, so that each click lands on a row
            // that is still in the list.
            QTest::mouseClick(pane.rows().first()->removeButton(), Qt::LeftButton);
            QTRY_COMPARE(pane.rows().size(), left - 1);
        }
        QVERIFY(services.printers().items.isEmpty());
        QVERIFY(limit->isVisible());
    }

    // Runs the heading check at two widths, since headings that line up by fixed sizes could match
    // at one width and drift at the other.
    void printerHeadingsStandOverTheirColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("a pane of the settings window's width") << 560;
        QTest::newRow("a pane where the names get narrower") << 420;
    }
    // Each column of the printer rows has its heading above it, as wide as the column.
    void printerHeadingsStandOverTheirColumns()
    {
        QFETCH(int, width);
        StudioTest::Services bench;
        PrintersPane pane(bench.services);
        pane.resize(width, 420);
        QVERIFY(WidgetTest::activate(pane));
        // The loop below measures against the first row, so a pane without printers could not be
        // tested.
        QVERIFY(!pane.rows().isEmpty());
        auto *headings = pane.findChild<QWidget *>(QStringLiteral("headings"));
        QVERIFY(headings);
        QVERIFY(headings->isVisible());
        PrinterRow *first = pane.rows().first();
        // Heading and field sit in different parents, so their own x() values cannot be compared.
        // Mapping to the pane gives both the same origin.
        const auto span = [&pane](const QWidget *widget) {
            const QPoint at = widget->mapTo(&pane, QPoint(0, 0));
            return std::pair(at.x(), widget->width());
        };
        // The title serves twice, as the object name used to find the heading and as the text it
        // must show.
        const std::pair<QString, QWidget *> columns[]
            = {{QStringLiteral("Name"), first->nameField()},
                {QStringLiteral("Width"), first->bedFields().at(0)},
                {QStringLiteral("Depth"), first->bedFields().at(1)},
                {QStringLiteral("Height"), first->bedFields().at(2)},
                {QStringLiteral("Slicer"), first->slicerChoice()}};
        for (const auto &[title, field] : columns) {
            auto *heading = headings->findChild<QLabel *>(title);
            // The pointer is tested before it is used, and a missing heading fails with its title
            // in the message.
            QVERIFY2(heading && heading->isVisible(), qPrintable(title));
            QCOMPARE(heading->text(), title);
            // Left edge and width must both match to the pixel.
            QCOMPARE(span(heading), span(field));
            // Above its column and inside the pane.
            QVERIFY(heading->mapTo(&pane, QPoint(0, heading->height())).y()
                <= field->mapTo(&pane, QPoint(0, 0)).y());
            QVERIFY(
                pane.rect().contains(QRect(heading->mapTo(&pane, QPoint(0, 0)), heading->size())));
        }
        // The width is part of the picture's name, so the second row does not overwrite the first.
        QVERIFY(WidgetTest::screenshot(pane, QStringLiteral("printers-pane-%1").arg(width)));
    }

    // Follows the default slicer through renaming, choosing and removal, then adds an application
    // by way of the file chooser. The list found at the start is the base of the later counts.
    void slicersPane()
    {
        StudioTest::Services bench;
        ServiceSettings &services = bench.services;
        // A first start finds the slicers installed here; PrusaSlicer is.
        QTRY_VERIFY_WITH_TIMEOUT(!services.slicers().isEmpty(), 20000);
        // Made after the search has filled the list, so the rows are checked as built from
        // existing slicers.
        SlicersPane pane(services);
        pane.resize(560, 320);
        QVERIFY(WidgetTest::activate(pane));
        QStringList found;
        for (const Slicer &slicer : services.slicers())
            found.append(slicer.name);
        QVERIFY2(found.contains(QStringLiteral("PrusaSlicer")), qPrintable(found.join(", ")));
        QCOMPARE(pane.rows().size(), found.size());
        // Rows must follow the order of the settings, because the steps below address them as
        // first and last.
        for (qsizetype at = 0; at < found.size(); ++at)
            QCOMPARE(pane.rows().at(at)->nameField()->text(), found.at(at));
        QCOMPARE(comboTexts(pane.defaultChoice()), found);
        QCOMPARE(pane.defaultChoice()->currentText(), services.defaultSlicer());
        QVERIFY(pane.defaultChoice()->isVisible());

        auto *addCommand = pane.findChild<QPushButton *>(QStringLiteral("addCommand"));
        QTest::mouseClick(addCommand, Qt::LeftButton);
        // The second click shows that names need not be unique: both new entries are called
        // "Command".
        QTest::mouseClick(addCommand, Qt::LeftButton);
        QCOMPARE(pane.rows().size(), found.size() + 2);
        QCOMPARE(pane.rows().last()->nameField()->text(), QStringLiteral("Command"));
        QCOMPARE(
            pane.rows().at(pane.rows().size() - 2)->nameField()->text(), QStringLiteral("Command"));
        // The last of the two is edited. The other keeps its name and still counts as one row
        // after the removal below.
        SlicerRow *command = pane.rows().last();
        retype(command->nameField(), QStringLiteral("Slic3r"));
        retype(command->targetField(), QStringLiteral("slic3r --no-gui"));
        // As with printers, typing must leave the row object in place.
        QCOMPARE(pane.rows().last(), command);
        QCOMPARE(services.slicers().last().name, QStringLiteral("Slic3r"));
        QCOMPARE(services.slicers().last().target, QStringLiteral("slic3r --no-gui"));
        QVERIFY(storedNames(bench.home, "slicers").contains(QStringLiteral("Slic3r")));

        // Renaming the default slicer leaves the default's name as it was.
        const QString defaultName = services.defaultSlicer();
        // Needs the first row to be the default slicer, as it is here, for the rename to leave the
        // default without a match.
        retype(pane.rows().first()->nameField(), QStringLiteral("Renamed"));
        QCOMPARE(services.defaultSlicer(), defaultName);
        // The default is kept by name. The old name is in no row now, so the choice shows nothing
        // selected.
        QCOMPARE(pane.defaultChoice()->currentIndex(), -1);
        pane.defaultChoice()->setFocus();
        // End goes to the last option, which is the command renamed to Slic3r.
        QTest::keyClick(pane.defaultChoice(), Qt::Key_End);
        QCOMPARE(services.defaultSlicer(), QStringLiteral("Slic3r"));
        QCOMPARE(stored(bench.home, "defaultSlicer").toString(), QStringLiteral("Slic3r"));
        QVERIFY(WidgetTest::screenshot(pane, QStringLiteral("slicers-pane")));

        // Removing the default makes the first remaining one the default.
        QTest::mouseClick(command->removeButton(), Qt::LeftButton);
        // The found slicers and the untouched "Command" remain. The first row still has the name
        // typed above, so "Renamed" is the new default.
        QTRY_COMPARE(pane.rows().size(), found.size() + 1);
        QCOMPARE(services.defaultSlicer(), QStringLiteral("Renamed"));

        // An application chosen in the panel joins the list under its file's name.
        const QString app = bench.home.path(QStringLiteral("Apps/SuperSlicer.AppImage"));
        // The folder is made before the file is written into it, so the chooser can pick a file
        // that exists.
        QDir().mkpath(QFileInfo(app).absolutePath());
        Home::write(app, QStringLiteral("#!/bin/sh\n"));
        QTest::mouseClick(pane.findChild<QPushButton *>(QStringLiteral("addApp")), Qt::LeftButton);
        // The chooser opens some time after the click, and chooser() is null while none is open,
        // hence the pointer test inside the wait.
        QTRY_VERIFY(pane.chooser() && pane.chooser()->isVisible());
        QCOMPARE(pane.chooser()->directory().path(), QStringLiteral("/usr/share/applications"));
        pane.chooser()->selectFile(app);
        // QFileDialog::accept is protected while QDialog's is public. The call is virtual, so the
        // file dialog's own accept still runs.
        static_cast<QDialog *>(pane.chooser())->accept();
        // The name is the file name without its .AppImage ending; the target keeps the full path.
        QTRY_COMPARE(services.slicers().last().name, QStringLiteral("SuperSlicer"));
        QCOMPARE(services.slicers().last().target, app);
        QCOMPARE(services.slicers().last().kind(), Slicer::Kind::appImage);
        QCOMPARE(pane.rows().last()->targetField()->text(), app);

        // Cancelling the panel changes nothing.
        const QList<Slicer> before = services.slicers();
        QTest::mouseClick(pane.findChild<QPushButton *>(QStringLiteral("addApp")), Qt::LeftButton);
        QTRY_VERIFY(pane.chooser() && pane.chooser()->isVisible());
        pane.chooser()->reject();
        // Waits until the pane has let go of the chooser, so the comparison comes after the cancel
        // has been handled.
        QTRY_VERIFY(!pane.chooser());
        QCOMPARE(services.slicers(), before);

        // No slicers: the button row alone, without the default's choice.
        services.setSlicers({});
        // Checked without waiting: the pane must follow a change of the settings at once.
        QVERIFY(pane.rows().isEmpty());
        QVERIFY(!pane.defaultChoice()->isVisible());
    }

    void libraryPane()
    {
        Window bench;
        QVERIFY(StudioTest::started(*bench.studio));
        LibraryModel &library = bench.studio->library();
        LibraryPane pane(library);
        pane.resize(520, 260);
        QVERIFY(WidgetTest::activate(pane));
        // Holds because the home was started without samples.
        QCOMPARE(pane.projectCount()->text(), QStringLiteral("0"));

        const QString a = bench.home.project(QStringLiteral("Alpha"), QStringLiteral("cube(1);"));
        const QString b = bench.home.project(QStringLiteral("Beta"), QStringLiteral("cube(2);"));
        // Adds both scripts in one call. They are taken in later, so the count is waited for, and
        // its update must reach a pane that is already open.
        bench.studio->receiver().add({a, b});
        QTRY_COMPARE(pane.projectCount()->text(), QStringLiteral("2"));

        QCOMPARE(pane.folder()->text(), library.libraryFolder());
        const QString chosen = bench.home.path(QStringLiteral("Models"));
        // The folder must exist before the chooser is asked to select it.
        QDir().mkpath(chosen);
        QTest::mouseClick(
            pane.findChild<QPushButton *>(QStringLiteral("chooseFolder")), Qt::LeftButton);
        QTRY_VERIFY(pane.chooser() && pane.chooser()->isVisible());
        pane.chooser()->selectFile(chosen);
        static_cast<QDialog *>(pane.chooser())->accept();
        // The model is waited for first; the label and the settings file must agree with it by
        // then.
        QTRY_COMPARE(library.libraryFolder(), chosen);
        QCOMPARE(pane.folder()->text(), chosen);
        QCOMPARE(stored(bench.home, "libraryFolder").toString(), chosen);
        QVERIFY(WidgetTest::screenshot(pane, QStringLiteral("library-pane")));

        // The spy is connected before the click so that no signal is lost. wait() looks for a
        // signal that arrives after it is called, so the rescan has to finish after the click has
        // returned.
        QSignalSpy rescanned(&library, &LibraryModel::rescanned);
        QTest::mouseClick(pane.findChild<QPushButton *>(QStringLiteral("refresh")), Qt::LeftButton);
        QVERIFY(rescanned.wait(10000));
        // For imports the pane just emits a signal and leaves the work to others. Both counts are
        // read after both clicks, so a button that also sent the other's signal would show up as
        // 2.
        QSignalSpy scripts(&pane, &LibraryPane::importScriptsAsked);
        QSignalSpy folders(&pane, &LibraryPane::importFolderAsked);
        QTest::mouseClick(
            pane.findChild<QPushButton *>(QStringLiteral("importScripts")), Qt::LeftButton);
        QTest::mouseClick(
            pane.findChild<QPushButton *>(QStringLiteral("importFolder")), Qt::LeftButton);
        QCOMPARE(scripts.count(), 1);
        QCOMPARE(folders.count(), 1);
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestPrintingPanes)
#include "tst_printingpanes.moc"
