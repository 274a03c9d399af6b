// The quick look shows a kept build over the window, with its values and note, and closes the
// ways it offers; builds by the real OpenSCAD, notes kept in the real store.

#include "StageFixture.h"
#include "WidgetTest.h"

#include "App/Stage/NoteField.h"
#include "App/Stage/PreviewView.h"
#include "App/Stage/QuickLookOverlay.h"
#include "App/Stage/QuickLookText.h"
#include "App/Stage/StagePanel.h"
#include "App/Stage/StageText.h"
#include "App/Theme/ThemedLabel.h"

#include <QToolButton>

using StudioTest::Home;

// Lets a Run be a column of test data: texts_data() stores runs in the table and texts() fetches
// them back, which goes through the meta type.
Q_DECLARE_METATYPE(Run)

class QuickLookOverlayTest : public QObject
{
    Q_OBJECT

private:
    // Holds the studio together with copies of its two runs. The tests take references into the
    // studio, so a Shown has to outlive any overlay made from it.
    struct Shown
    {
        std::unique_ptr<Studio> studio;
        // The first build, of width 30, and the one on the stage, of the defaults.
        Run older;
        Run current;
    };

    // Two kept builds of the box: width 30 first, then the defaults, which stay on the stage.
    static std::optional<Shown> twoBuilds(Home &home)
    {
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
        Shown shown {home.start(), {}, {}};
        Studio &studio = *shown.studio;
        StudioTest::started(studio);
        // QVERIFY returns from the function without a value, so it cannot be used in a helper that
        // returns one. A step that fails gives nullopt here, and the test checks that with its own
        // QVERIFY.
        if (!StudioTest::openedAndBuilt(studio, script))
            return std::nullopt;
        studio.parameters().set(QStringLiteral("width"), ParamValue::number(30));
        studio.builds().build(false);
        if (!StudioTest::settledBuild(studio) || !studio.builds().currentRun())
            return std::nullopt;
        // Copied now, since the next build takes this one's place as the current run.
        shown.older = *studio.builds().currentRun();
        studio.parameters().reset(QStringLiteral("width"));
        studio.builds().build(false);
        if (!StudioTest::settledBuild(studio) || !studio.builds().currentRun())
            return std::nullopt;
        shown.current = *studio.builds().currentRun();
        // Two runs with the same id would make the tests hollow: opening the older one would show
        // the build on the stage, and nothing would have to be read from the store's older mesh.
        if (shown.current.id == shown.older.id)
            return std::nullopt;
        return shown;
    }

private Q_SLOTS:
    void showsKeptBuild()
    {
        // Opens the older build while the newer one stands on the stage, so a title, value or mesh
        // taken from the stage by mistake would show. The steps build on each other: the note is
        // typed into the open overlay, and Esc comes last.
        Home home;
        std::optional<Shown> shown = twoBuilds(home);
        QVERIFY(shown);
        Studio &studio = *shown->studio;
        QWidget window;
        window.resize(1000, 720);
        // Declared after the window, its parent, so it is destroyed first. The other way round the
        // window would delete a child that lives on the stack.
        QuickLookOverlay overlay(studio.quickLook(), studio.history(), studio.builds(),
            studio.stageTools(), studio.scriptModel(), studio.services(), &window);
        QVERIFY(WidgetTest::activate(window));
        QVERIFY(!overlay.isVisible());

        studio.quickLook().open(shown->older);
        QVERIFY(overlay.isVisible());
        QCOMPARE(overlay.geometry(), window.rect());
        // The window is 1000 wide and the panel 720, so some backdrop stays free beside it, which
        // is what closes() clicks on.
        QCOMPARE(overlay.panel()->width(), 720);
        QCOMPARE(overlay.titleLabel()->text(), QuickLookText::title(shown->older));
        // The run has no name, so its title falls back to the time of the build.
        QVERIFY(overlay.titleLabel()->text().startsWith(QStringLiteral("Build at ")));
        // Only the width was set, to 30; the 10 and 5 are the script's defaults. Sizes are written
        // with one decimal even when they are whole.
        QVERIFY(overlay.subtitleLabel()->text().contains(QStringLiteral("30.0 × 10.0 × 5.0 mm")));
        QVERIFY(overlay.subtitleLabel()->text().endsWith(
            StageText::triangles(shown->older.triangleCount)));
        // Just the value that differs from the defaults is listed, not all the parameters of the
        // script.
        QCOMPARE(overlay.valuesLabel()->text(), QStringLiteral("width = 30"));
        QVERIFY(!overlay.coarseBadge());
        // The older build's mesh is read off the main thread, then shown in its own view.
        QVERIFY(QTest::qWaitFor([&] { return overlay.view() != nullptr; }, 20000));
        // QCOMPARE wants both sides of one type, hence the cast of the view to a plain widget.
        QCOMPARE(overlay.meshContent(), static_cast<QWidget *>(overlay.view()));
        QCOMPARE(overlay.view()->state().mesh, studio.quickLook().mesh());
        QVERIFY(!overlay.view()->state().tool);
        WidgetTest::settleForScreenshot(200);
        QVERIFY(WidgetTest::screenshot(window, QStringLiteral("stage-quicklook")));

        // A note typed and submitted reaches the store, trimmed.
        NoteField *note = overlay.noteField();
        QVERIFY(note);
        note->setFocus();
        QTest::keyClicks(note, QStringLiteral("  hello  "));
        QTest::keyClick(note, Qt::Key_Return);
        // Reads the store anew at each call, so QTRY_COMPARE can poll it until the note arrives. A
        // run without a note gives nullopt, while a run that is no longer listed gives "<gone>";
        // without that difference, losing the whole run would pass for removing its note.
        const auto stored = [&studio](const QUuid &id) -> std::optional<QString> {
            const QList<Run> runs = studio.store().list(*studio.scriptModel().script());
            for (const Run &run : runs) {
                if (run.id == id)
                    return run.note;
            }
            return QStringLiteral("<gone>");
        };
        QTRY_COMPARE(stored(shown->older.id), std::optional<QString>(QStringLiteral("hello")));
        QTRY_COMPARE(overlay.noteField()->text(), QStringLiteral("hello"));
        // An empty note removes it.
        overlay.noteField()->clear();
        QTest::keyClick(overlay.noteField(), Qt::Key_Return);
        QTRY_COMPARE(stored(shown->older.id), std::optional<QString>());

        // A click on the panel keeps it open; Esc closes it and leaves the stage as it was.
        QTest::mouseClick(&overlay, Qt::LeftButton, {}, overlay.panel()->geometry().center());
        // The click went to the overlay itself, at a point within the panel's geometry, so it is
        // the overlay that has to tell the panel from the backdrop.
        QVERIFY(overlay.isVisible());
        QTest::keyClick(&overlay, Qt::Key_Escape);
        QVERIFY(!studio.quickLook().id());
        QVERIFY(!overlay.isVisible());
        // Looking at the older build must not make it the current one.
        QCOMPARE(studio.builds().currentRun()->id, shown->current.id);
    }

    void closes_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("backdrop") << "backdrop";
        QTest::newRow("close button") << "close";
        QTest::newRow("escape in the note") << "note";
    }

    // Each row leaves the quick look by another way and must end in the same state: no id in the
    // model and the overlay hidden.
    void closes()
    {
        QFETCH(QString, way);
        Home home;
        std::optional<Shown> shown = twoBuilds(home);
        QVERIFY(shown);
        Studio &studio = *shown->studio;
        QWidget window;
        window.resize(1000, 720);
        QuickLookOverlay overlay(studio.quickLook(), studio.history(), studio.builds(),
            studio.stageTools(), studio.scriptModel(), studio.services(), &window);
        QVERIFY(WidgetTest::activate(window));
        // The build on the stage shows at once, without a spinner.
        studio.quickLook().open(shown->current);
        QVERIFY(overlay.view());
        if (way == QStringLiteral("backdrop")) {
            // A point near the window's corner, outside the panel.
            QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(5, 5));
        } else if (way == QStringLiteral("close")) {
            // The button is found by its object name, so renaming it in the panel breaks this row.
            auto *close = overlay.panel()->findChild<QToolButton *>(QStringLiteral("close"));
            QVERIFY(close);
            QCOMPARE(close->toolTip(), QStringLiteral("Close (Esc)"));
            QTest::mouseClick(close, Qt::LeftButton);
        } else {
            // The note field has the focus here, so Esc reaches it first. The key must still close
            // the overlay, and the typed text must be dropped rather than submitted.
            overlay.noteField()->setFocus();
            QTest::keyClicks(overlay.noteField(), QStringLiteral("dropped"));
            QTest::keyClick(overlay.noteField(), Qt::Key_Escape);
        }
        QVERIFY(!studio.quickLook().id());
        QVERIFY(!overlay.isVisible());
        // Text never submitted is not kept.
        for (const Run &run : studio.builds().runs())
            QVERIFY(!run.note);
    }

    void texts_data()
    {
        QTest::addColumn<Run>("run");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("subtitleParts");
        QTest::addColumn<QString>("subtitleEnd");
        Run named;
        named.name = QStringLiteral("Bracket for the shelf");
        named.date = QDateTime::currentDateTime();
        // With a size the subtitle has three parts; the row below clears the size and expects two,
        // so a missing size must leave no empty part or stray separator behind.
        named.size = {20, 12.5, 8};
        named.triangleCount = 1234567;
        QTest::newRow("named") << named << "Bracket for the shelf" << 3 << "1234567 △";
        Run sizeless = named;
        sizeless.size.clear();
        sizeless.name.reset();
        // The expected title is made with the same locale and short time format as the system
        // running the test, so the row does not depend on a 12 or 24 hour clock.
        QTest::newRow("no size, no name") << sizeless
                                          << QStringLiteral("Build at ")
                + QLocale().toString(sizeless.date.time(), QLocale::ShortFormat)
                                          << 2 << "1234567 △";
    }

    void texts()
    {
        QFETCH(Run, run);
        QFETCH(QString, title);
        QFETCH(int, subtitleParts);
        QFETCH(QString, subtitleEnd);
        QCOMPARE(QuickLookText::title(run), title);
        const QString subtitle = QuickLookText::subtitle(run);
        // Counts the parts by their separator: two " · " split the text into three.
        QCOMPARE(subtitle.split(QStringLiteral(" · ")).size(), subtitleParts);
        QVERIFY(subtitle.endsWith(subtitleEnd));
        QCOMPARE(QuickLookText::values({}), QStringLiteral("Default values"));
        QCOMPARE(QuickLookText::values({QStringLiteral("a = 1"), QStringLiteral("b = 2")}),
            QStringLiteral("a = 1 · b = 2"));
    }

    void coarseBadge()
    {
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
        auto studio = home.start();
        StudioTest::started(*studio);
        // Previewing is switched on before the script is opened, so its very first build is
        // already a coarse one. The checks below make sure of that before the badge is looked for.
        studio->builds().setPreviewing(true);
        QVERIFY(StudioTest::openedAndBuilt(*studio, script));
        QVERIFY(studio->builds().currentRun());
        QVERIFY(studio->builds().currentRun()->preview);
        QWidget window;
        window.resize(1000, 720);
        QuickLookOverlay overlay(studio->quickLook(), studio->history(), studio->builds(),
            studio->stageTools(), studio->scriptModel(), studio->services(), &window);
        QVERIFY(WidgetTest::activate(window));
        studio->quickLook().open(*studio->builds().currentRun());
        QVERIFY(overlay.coarseBadge());
        // A coarse build changes no parameter, so the values still read as the defaults.
        QCOMPARE(overlay.valuesLabel()->text(), QStringLiteral("Default values"));
    }
};

// The class has Q_OBJECT and is defined in a source file rather than a header, so the moc output
// is included below the main macro.
TOLVAN_WIDGET_TEST_MAIN(QuickLookOverlayTest)
#include "tst_quicklookoverlay.moc"
