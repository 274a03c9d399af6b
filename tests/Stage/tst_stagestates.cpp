// The stage shows the content and the notices each state of the window model calls for, driven
// by the real OpenSCAD (or by a missing one) in a home of its own.

#include "StageFixture.h"
#include "StagePicture.h"
#include "WidgetTest.h"

#include "App/Stage/BuildProgress.h"
#include "App/Stage/Empty.h"
#include "App/Stage/IncludeWarning.h"
#include "App/Stage/LockSwitch.h"
#include "App/Stage/Notice.h"
#include "App/Stage/PillButton.h"
#include "App/Stage/PreviewSwitch.h"
#include "App/Stage/PreviewView.h"
#include "App/Stage/SizeBadge.h"
#include "App/Stage/Stage.h"

#include "WexaCore/Printing/FitCheck.h"
#include "WexaCore/Scripts/ScriptSettings.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSignalSpy>

using StudioTest::Home;

namespace {

// Each value names a situation that arrange() turns into a running model. The rows of
// states_data() cover all ten, and the other tests reuse some of them as starting points.
enum class Setup {
    noScript,
    failed,
    missingOpenSCAD,
    stale,
    building,
    coarse,
    tooBig,
    missingInclude,
    installedInclude,
    valuesNotKept,
};

// The cube line lacks its closing semicolon, so OpenSCAD stops with a syntax error and yields no
// mesh.
const QString failing = QStringLiteral("width = 20; // [10:100]\ncube([width, 10, 5]\n");
// The part is 500 wide so that it overhangs the bed: states() expects a fit message that begins
// with "Too wide by". The range runs to 600 to keep 500 inside it.
const QString tooBig = QStringLiteral("width = 500; // [10:600]\ncube([width, 10, 5]);\n");
// The included file is never written. OpenSCAD only warns about that and still builds the cube, so
// the row expects a live part with a notice, not a failure.
const QString including
    = QStringLiteral("include <not-here.scad>\nwidth = 20; // [10:100]\ncube([width, 10, 5]);\n");
// A library installed with OpenSCAD (Debian's openscad-mcad), which OpenSCAD finds by itself.
const QString includingMCAD
    = QStringLiteral("include <MCAD/units.scad>\nwidth = 20; // [10:100]\ncube([width, 10, 5]);\n");

} // namespace

// QTest carries Setup through a QVariant for addColumn and QFETCH, which takes a metatype. The
// macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Setup)

class StageStatesTest : public QObject
{
    Q_OBJECT

private:
    // Brings a fresh window model into the state of the row and returns it.
    std::unique_ptr<Studio> arrange(Home &home, Setup setup)
    {
        home.skipSamples();
        // Each case prepares scripts and settings in the home, starts the model and then opens the
        // script. A step that does not succeed gives back an empty pointer for the test to check,
        // since QVERIFY contains a bare return and cannot be used in a function that returns a
        // value.
        switch (setup) {
        case Setup::noScript: {
            auto studio = home.start();
            StudioTest::started(*studio);
            return studio;
        }
        case Setup::failed: {
            const QString script = home.project(QStringLiteral("Broken"), failing);
            auto studio = home.start();
            StudioTest::started(*studio);
            // True here means that the build has ended, not that it succeeded: this script fails,
            // and the row relies on the model being returned in its failed state.
            if (!StudioTest::openedAndBuilt(*studio, script))
                return {};
            return studio;
        }
        case Setup::missingOpenSCAD:
        case Setup::stale: {
            // Without an OpenSCAD to run, opening the script leaves no mesh behind. The two cases
            // differ only in the last step: asking for a build ends in a failure, while changing a
            // value leaves the script waiting to be built.
            StageTest::configureMissingOpenSCAD(home);
            const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
            auto studio = home.start();
            StudioTest::started(*studio);
            // Only opening is awaited, because no finished build can be expected with OpenSCAD
            // missing.
            if (!StudioTest::opened(*studio, script))
                return {};
            if (setup == Setup::missingOpenSCAD)
                studio->builds().build(false);
            else
                studio->parameters().set(QStringLiteral("width"), ParamValue::number(30));
            return studio;
        }
        case Setup::building: {
            const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
            // The slow OpenSCAD keeps the build running while states() looks at the stage. For the
            // same reason the case waits with opened() and not with openedAndBuilt(), which would
            // last until the build is over.
            auto studio = home.start(StageTest::slowOpenSCAD(home, 4));
            StudioTest::started(*studio);
            if (!StudioTest::opened(*studio, script))
                return {};
            return studio;
        }
        case Setup::valuesNotKept: {
            // Built, then a value set that the values file cannot keep: a link is in its place.
            const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
            auto studio = home.start();
            StudioTest::started(*studio);
            // The part is built before the values file is tampered with, so a mesh is on the stage
            // and the notice appears over live content.
            if (!StudioTest::openedAndBuilt(*studio, script))
                return {};
            Home::write(home.path(QStringLiteral("elsewhere.json")), QStringLiteral("{}"));
            // QFile::link() fails when something already has the link's name, so any values file
            // there has to go first.
            QFile::remove(ScriptSettings::url(script));
            QFile::link(home.path(QStringLiteral("elsewhere.json")), ScriptSettings::url(script));
            studio->parameters().set(QStringLiteral("width"), ParamValue::number(30));
            // The pending write is carried out now, so that its failure is already recorded in the
            // model when the caller builds a stage on it.
            studio->parameters().writePending();
            return studio;
        }
        case Setup::coarse:
        case Setup::tooBig:
        case Setup::missingInclude:
        case Setup::installedInclude: {
            // Four cases share these steps and differ only in the script; coarse falls through to
            // the plain box.
            const QString text = setup == Setup::tooBig ? tooBig
                : setup == Setup::missingInclude        ? including
                : setup == Setup::installedInclude      ? includingMCAD
                                                        : StudioTest::boxScript();
            const QString script = home.project(QStringLiteral("Part"), text);
            auto studio = home.start();
            StudioTest::started(*studio);
            // Preview is switched on before the script is opened, so the first build is already a
            // preview. The valuesNotKept case leaves the switch alone, which is why its row
            // expects a differently worded bolt notice.
            studio->builds().setPreviewing(true);
            if (!StudioTest::openedAndBuilt(*studio, script))
                return {};
            return studio;
        }
        }
        // Every case above returns, so this is reached only by a value outside the enum.
        return {};
    }

    // A placeholder's action may be absent, a single button or a container of buttons. The widget
    // itself is tried first because findChildren() never includes the object it is called on.
    static QStringList buttonTitles(QWidget *action)
    {
        QStringList titles;
        if (!action)
            return titles;
        if (auto *button = qobject_cast<QPushButton *>(action))
            return {button->text()};
        // The titles come in the order in which findChildren() yields the buttons, and the test
        // compares the lists in order.
        for (QPushButton *button : action->findChildren<QPushButton *>())
            titles << button->text();
        return titles;
    }

    // Flattens the notices to "symbol: text" strings, such as "puzzlepiece.extension: 1 include
    // missing", so that one list comparison checks their number, order, icons and wording. Widgets
    // of other classes add no entry.
    static QStringList noticeTexts(const Stage &stage)
    {
        QStringList texts;
        for (QWidget *notice : stage.notices()) {
            if (auto *plain = qobject_cast<Notice *>(notice))
                texts << plain->icon() + QStringLiteral(": ") + plain->text();
            else if (auto *include = qobject_cast<IncludeWarning *>(notice))
                texts << include->face().symbol + QStringLiteral(": ") + include->face().text;
        }
        return texts;
    }

private Q_SLOTS:
    // An empty icon means that no placeholder is expected, and then title and buttons are not
    // compared. Words in angle brackets, such as <fit>, are markers that states() replaces with
    // the model's own text before comparing.
    void states_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("content");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<bool>("progress");
        QTest::addColumn<bool>("tools");

        // The only row with tools off: without a script the preview switch is hidden.
        QTest::newRow("no script")
            << Setup::noScript << int(Stage::Content::openScript) << "cube.transparent"
            << "Open a .scad script" << QStringList {"Open"} << QStringList() << false << false;
        // The title is the failure's message, checked against the model in the test.
        QTest::newRow("failed") << Setup::failed << int(Stage::Content::failure)
                                << "exclamationmark.triangle" << QString()
                                << QStringList {"Fix with agent"} << QStringList() << false << true;
        // The title stays empty here too, since states() takes it from the status message for
        // every failure.
        QTest::newRow("missing OpenSCAD")
            << Setup::missingOpenSCAD << int(Stage::Content::failure) << "wrench.and.screwdriver"
            << QString() << QStringList {"Set up OpenSCAD", "Download…"} << QStringList() << false
            << true;
        QTest::newRow("stale") << Setup::stale << int(Stage::Content::build) << "hammer"
                               << "Not built yet" << QStringList {"Build"} << QStringList() << false
                               << true;
        // The only row that expects the progress card, and the one whose content is the spinner.
        QTest::newRow("building") << Setup::building << int(Stage::Content::spinner) << QString()
                                  << QString() << QStringList() << QStringList() << true << true;
        QTest::newRow("coarse")
            << Setup::coarse << int(Stage::Content::live) << QString() << QString() << QStringList()
            << QStringList {"bolt: Preview build: coarse, and export is off. Turn Preview off for "
                            "the final piece."}
            << false << true;
        // The order counts: the preview notice comes first, then the fit, then the third line with
        // the <wexa> text.
        QTest::newRow("too big for the bed")
            << Setup::tooBig << int(Stage::Content::live) << QString() << QString() << QStringList()
            << QStringList {"bolt: Preview build: coarse, and export is off. Turn Preview off for "
                            "the final piece.",
                   "rectangle.dashed: <fit> on <printer>", "square.grid.3x3: <wexa>"}
            << false << true;
        QTest::newRow("missing include")
            << Setup::missingInclude << int(Stage::Content::live) << QString() << QString()
            << QStringList()
            << QStringList {"bolt: Preview build: coarse, and export is off. Turn Preview off for "
                            "the final piece.",
                   "puzzlepiece.extension: 1 include missing"}
            << false << true;
        // Shown whatever panes are shown; the sentence is the model's, checked in the test.
        QTest::newRow("values not kept")
            << Setup::valuesNotKept << int(Stage::Content::live) << QString() << QString()
            << QStringList()
            << QStringList {"bolt: A coarse card: cheap to make, and export is off. Press Build "
                            "for the final piece.",
                   "exclamationmark.triangle: The values shown are not kept: <notKept>"}
            << false << true;
        // The counterpart of the row above on missing includes: the script has an include too, but
        // no notice may appear for it. This relies on MCAD being installed for the OpenSCAD that
        // runs.
        QTest::newRow("include installed with OpenSCAD")
            << Setup::installedInclude << int(Stage::Content::live) << QString() << QString()
            << QStringList()
            << QStringList {"bolt: Preview build: coarse, and export is off. Turn Preview off for "
                            "the final piece."}
            << false << true;
    }

    // Runs once per row: it arranges the model, puts a stage on it, and compares content,
    // placeholder, notices, progress card and size badge with the row.
    void states()
    {
        QFETCH(Setup, setup);
        QFETCH(int, content);
        QFETCH(QString, icon);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, notices);
        QFETCH(bool, progress);
        QFETCH(bool, tools);

        Home home;
        // Locals are destroyed in reverse order, so the stage goes before the model it was given,
        // and the model before its home. Keep the declarations in this order.
        std::unique_ptr<Studio> studio = arrange(home, setup);
        QVERIFY(studio);
        Stage stage(studio->scriptModel(), studio->builds(), studio->stageTools(),
            studio->stagePaint(), studio->services(), studio->exports(),
            [&] { return studio->openscad().missing(); });
        stage.resize(900, 600);
        QVERIFY(WidgetTest::activate(stage));

        QCOMPARE(int(stage.content()), content);
        // The static function works the content out afresh from the model, so a stage that had not
        // followed the model would differ from it here.
        QCOMPARE(int(Stage::contentFor(studio->builds(), studio->scriptModel())), content);
        const StudioStatus &status = studio->builds().status();
        if (stage.content() == Stage::Content::failure) {
            QVERIFY(status.is(StudioStatus::Case::failed));
            QVERIFY(!status.message.isEmpty());
            // QFETCH made a local copy, so the expected title can be overwritten without touching
            // the row.
            title = status.message;
        }
        if (icon.isEmpty()) {
            QVERIFY(!stage.placeholder());
        } else {
            QVERIFY(stage.placeholder());
            QVERIFY(stage.placeholder()->isVisible());
            QCOMPARE(stage.placeholder()->icon(), icon);
            QCOMPARE(stage.placeholder()->title(), title);
            QCOMPARE(buttonTitles(stage.placeholder()->action()), buttons);
        }
        QCOMPARE(stage.view()->isVisible(), stage.content() == Stage::Content::live);

        // The fit texts come from the printer the model holds and the part's size.
        const std::optional<Printer> printer = studio->services().printers().printer();
        const FitResult fit = studio->stageTools().fit();
        // The loop takes each text by reference, so the filled-in markers land in the list that is
        // compared below.
        for (QString &notice : notices) {
            if (notice.contains(QStringLiteral("<fit>"))) {
                QVERIFY(printer);
                QVERIFY(fit.message);
                QVERIFY(fit.message->startsWith(QStringLiteral("Too wide by ")));
                notice.replace(QStringLiteral("<fit>"), *fit.message)
                    .replace(QStringLiteral("<printer>"), printer->name);
            }
            if (notice.contains(QStringLiteral("<notKept>"))) {
                const std::optional<QString> &notKept = studio->scriptModel().valuesNotKept();
                QVERIFY(notKept);
                // Only the beginning is fixed; the reason after the colon varies, so the whole
                // sentence is then taken from the model.
                QVERIFY(notKept->startsWith(
                    QStringLiteral("Could not write main.values.json beside the script: ")));
                notice.replace(QStringLiteral("<notKept>"), *notKept);
            }
            if (notice.contains(QStringLiteral("<wexa>"))) {
                QVERIFY(fit.wexa);
                notice.replace(QStringLiteral("<wexa>"), *fit.wexa);
            }
        }
        QCOMPARE(noticeTexts(stage), notices);
        QCOMPARE(stage.buildProgress() != nullptr, progress);
        if (progress) {
            QVERIFY(status.is(StudioStatus::Case::building));
            QVERIFY(stage.buildProgress()->isVisible());
            // The card lies in the top right corner.
            const QRect card = stage.buildProgress()->geometry();
            // QRect::right() is left + width - 1, the last column inside the card. On a stage 900
            // wide, a margin of 12 puts it at 900 - 1 - 12 = 887.
            QCOMPARE(card.right(), stage.width() - 1 - 12);
            QCOMPARE(card.top(), 12);
        }
        QCOMPARE(stage.previewSwitch()->isVisibleTo(&stage), tools);
        if (stage.content() == Stage::Content::live) {
            const StlMesh &mesh = *studio->builds().mesh();
            QCOMPARE(stage.sizeBadge()->trianglesText(),
                QString::number(mesh.triangleCount()) + QStringLiteral(" △"));
            QVERIFY(stage.sizeBadge()->isVisible());
            // QRect::bottom() is likewise the last row inside, so a badge flush with the lower
            // edge of a stage 600 high ends at 599.
            QCOMPARE(stage.sizeBadge()->geometry().bottomLeft(), QPoint(0, stage.height() - 1));
            // On a narrow stage the badge goes above the switches, not under them.
            const QSize wide = stage.size();
            stage.resize(260, wide.height());
            // geometry() is relative to a widget's parent, and the switches may sit inside another
            // widget. Mapping them to the stage puts them in the same coordinates as the badge.
            const auto onStage = [&stage](const QWidget *widget) {
                return QRect(widget->mapTo(&stage, QPoint()), widget->size());
            };
            const QRect badge = stage.sizeBadge()->geometry();
            QVERIFY(!badge.intersects(onStage(stage.lockSwitch())));
            QVERIFY(!badge.intersects(onStage(stage.previewSwitch())));
            QCOMPARE(badge.left(), 0);
            // The first size comes back so that the remaining checks and the screenshot see the
            // wide layout.
            stage.resize(wide);
            QVERIFY(stage.frameButton()->isVisible());
            QVERIFY(StagePicture::waitFor(*stage.view()));
        } else {
            QVERIFY(!stage.sizeBadge()->isVisible());
            QVERIFY(!stage.frameButton()->isVisible());
        }
        WidgetTest::settleForScreenshot(100);
        // Spaces in the row's name become hyphens: "too big for the bed" is saved as
        // "stage-too-big-for-the-bed".
        QVERIFY(WidgetTest::screenshot(stage,
            QStringLiteral("stage-")
                + QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-')));
    }

    // The remedies act on the window model, or ask the window for what is the window's.
    void remedies()
    {
        // Each of the four parts has a home of its own, so settings changed for one do not reach
        // the others.
        Home home;
        std::unique_ptr<Studio> studio = arrange(home, Setup::failed);
        QVERIFY(studio);
        Stage stage(studio->scriptModel(), studio->builds(), studio->stageTools(),
            studio->stagePaint(), studio->services(), studio->exports(),
            [&] { return studio->openscad().missing(); });
        QSignalSpy fix(&stage, &Stage::fixRequested);
        // With a single remedy the action is the button itself; the missing OpenSCAD below has
        // two, which are looked up as children.
        auto *button = qobject_cast<QPushButton *>(stage.placeholder()->action());
        QVERIFY(button);
        button->click();
        QCOMPARE(fix.count(), 1);
        // The signal's first argument carries the findings, which must not be empty after a syntax
        // error.
        const auto findings = fix.at(0).at(0).value<QList<ScadFinding>>();
        QVERIFY(!findings.isEmpty());

        Home other;
        std::unique_ptr<Studio> missing = arrange(other, Setup::missingOpenSCAD);
        QVERIFY(missing);
        Stage missingStage(missing->scriptModel(), missing->builds(), missing->stageTools(),
            missing->stagePaint(), missing->services(), missing->exports(),
            [&] { return missing->openscad().missing(); });
        QSignalSpy settings(&missingStage, &Stage::settingsRequested);
        const auto remedies = missingStage.placeholder()->action()->findChildren<QPushButton *>();
        QCOMPARE(remedies.size(), 2);
        remedies.first()->click();
        QCOMPARE(settings.count(), 1);

        // With OpenSCAD back, "Build" builds in full whatever the preview switch says.
        Home third;
        // Set before arrange() starts the model, which then comes up with preview on, as checked
        // below.
        third.defaults().setBool(QStringLiteral("previewQuality"), true);
        std::unique_ptr<Studio> stale = arrange(third, Setup::stale);
        QVERIFY(stale);
        QVERIFY(stale->builds().previewing());
        // The path to the missing OpenSCAD is dropped only after arranging. Dropped earlier,
        // opening the script could have built it, and there would be no "Build" button to click.
        third.defaults().remove(QStringLiteral("openscadPath"));
        Stage staleStage(stale->scriptModel(), stale->builds(), stale->stageTools(),
            stale->stagePaint(), stale->services(), stale->exports(),
            [&] { return stale->openscad().missing(); });
        QCOMPARE(staleStage.content(), Stage::Content::build);
        qobject_cast<QPushButton *>(staleStage.placeholder()->action())->click();
        QVERIFY(StudioTest::settledBuild(*stale));
        QVERIFY(stale->builds().currentRun());
        // The run is a full one although previewing() was true before the click.
        QCOMPARE(stale->builds().currentRun()->preview, false);
        QCOMPARE(staleStage.content(), Stage::Content::live);

        Home fourth;
        std::unique_ptr<Studio> empty = arrange(fourth, Setup::noScript);
        Stage emptyStage(empty->scriptModel(), empty->builds(), empty->stageTools(),
            empty->stagePaint(), empty->services(), empty->exports(),
            [&] { return empty->openscad().missing(); });
        QSignalSpy open(&emptyStage, &Stage::openRequested);
        qobject_cast<QPushButton *>(emptyStage.placeholder()->action())->click();
        QCOMPARE(open.count(), 1);
    }

    // A mesh on the stage wins over a failed build, and a new build frames the part again.
    void meshWinsOverFailure()
    {
        Home home;
        std::unique_ptr<Studio> studio = arrange(home, Setup::coarse);
        QVERIFY(studio);
        Stage stage(studio->scriptModel(), studio->builds(), studio->stageTools(),
            studio->stagePaint(), studio->services(), studio->exports(),
            [&] { return studio->openscad().missing(); });
        stage.resize(800, 500);
        QVERIFY(WidgetTest::activate(stage));
        // The count is read once and each later check adds to it, so an unexpected extra framing
        // at any step would show as well.
        const qint64 framing = studio->stageTools().framingRevision();
        // The failure is set directly on the model, which leaves the mesh of the earlier build in
        // place.
        studio->builds().setStatus(StudioStatus::failed(QStringLiteral("Cannot build. Test.")));
        QCOMPARE(stage.content(), Stage::Content::live);
        QVERIFY(!stage.placeholder());
        stage.resize(700, 500);
        // Setting the failure and narrowing the stage from 800 to 700 together raise the count by
        // exactly one.
        QCOMPARE(studio->stageTools().framingRevision(), framing + 1);
        stage.frameButton()->click();
        QCOMPARE(studio->stageTools().framingRevision(), framing + 2);
        // The switch turns preview off, which builds the full part: another run, framed anew.
        stage.previewSwitch()->click();
        QCOMPARE(studio->builds().previewing(), false);
        QVERIFY(StudioTest::settledBuild(*studio));
        QVERIFY(studio->builds().currentRun());
        QCOMPARE(studio->builds().currentRun()->preview, false);
        // One more for the new run, after one for the resize and one for the frame button.
        QCOMPARE(studio->stageTools().framingRevision(), framing + 3);
        // The full build takes the preview notice away, and a plain box calls for no other.
        QCOMPARE(stage.notices().size(), 0);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below for the
// meta-object code to be compiled in.
TOLVAN_WIDGET_TEST_MAIN(StageStatesTest)
#include "tst_stagestates.moc"
