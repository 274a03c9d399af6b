// Paint on builds the real OpenSCAD made: kept with the build across a restart, a store that
// cannot keep it reported, moved between builds of one shape, and the agent's paint operations,
// each read back from the store on disk by a store of its own.

#include "KeptBuilds.h"
#include "Providers/Settled.h"
#include "StudioFixture.h"
#include "TestErrors.h"
#include "TolvanTest.h"

#include "WexaCore/Meshes/PaintRegions.h"
#include "WexaCore/Support/ModelError.h"

#include <qcoro/qcorotask.h>

using StudioTest::Home;
using StudioTest::Kept;

namespace {

const RGB red {217, 43, 43};
const RGB blue {40, 90, 200};
const RGB green {30, 160, 60};

// Two separate blocks: one mesh of two solids.
const QString twoBlocks = QStringLiteral("width = 20; // [10:100]\n"
                                         "cube([width, 10, 5]);\n"
                                         "translate([width + 5, 0, 0]) cube(5);\n");

const QString notKept = QStringLiteral("The paint could not be kept and will be gone after a "
                                       "restart. ");

// The build's colours as a store of its own reads them.
std::optional<MeshColours> storedColours(const Kept &kept, const Run &run)
{
    return RunStore(kept.studio->store().root()).colours(run, run.triangleCount);
}

bool paintRegionsReady(Studio &studio)
{
    studio.stagePaint().preparePaint();
    return QTest::qWaitFor([&] { return !studio.stagePaint().paintPreparing(); })
        && studio.stagePaint().paintRegions();
}

// The agent's paint on the target: the summary, or the sentence of the refusal.
Settled<PaintSummary> agentPaint(Studio &studio, RGB colour, const PaintTarget &target)
{
    return QCoro::waitFor(settle(studio.stagePaint().applyPaint(colour, target)));
}

} // namespace

class TestStudioPaint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paintSurvivesARestart();
    void paintThatCannotBeKeptIsReported();
    void paintOnTheMeshBeforeARestoreIsNotKept();
    void pasteMovesPaintBetweenBuildsOfOneShape_data();
    void pasteMovesPaintBetweenBuildsOfOneShape();
    void agentPaintsTargets_data();
    void agentPaintsTargets();
    void agentErasesOnlyAfterAReport();
    void agentIsRefusedWithoutAModel();
};

void TestStudioPaint::paintSurvivesARestart()
{
    Kept kept;
    QVERIFY(kept.make({30, 20}));
    const Run painted = *kept.model().currentRun();
    const Run plain = kept.model().runs().last();
    const QString thumbnail = kept.studio->store().thumbnailURL(painted);
    const QByteArray thumbnailBefore = Home::contents(thumbnail);
    QVERIFY(!thumbnailBefore.isEmpty());

    // One flat face in red.
    StagePaint &tools = kept.studio->stagePaint();
    QVERIFY(paintRegionsReady(*kept.studio));
    tools.setPaintMode(PaintMode::surface);
    tools.setPaintColour(red);
    const qint64 revision = kept.model().coloursRevision();
    tools.paint(0);
    QCOMPARE(kept.model().coloursRevision(), revision + 1);
    const std::optional<MeshColours> shown = kept.model().colours();
    QVERIFY(shown && shown->hasPaint());
    QCOMPARE(shown->colourAt(0), std::optional(red));
    QVERIFY(shown->colourAt(painted.triangleCount - 1) != std::optional(red));
    QCOMPARE(kept.model().status(), StudioStatus::done());
    QCOMPARE(storedColours(kept, painted), shown);
    // The thumbnail is drawn again with the paint, and the library shows it.
    QVERIFY(QTest::qWaitFor([&] { return Home::contents(thumbnail) != thumbnailBefore; }));
    QCOMPARE(kept.studio->library().thumbs().value(kept.script), thumbnail);

    // A second window model on the same home shows the build with its paint.
    kept.studio.reset();
    kept.studio = kept.home.start();
    QVERIFY(StudioTest::opened(*kept.studio, kept.script));
    QVERIFY(kept.settled());
    QCOMPARE(kept.model().currentRun()->id, painted.id);
    QVERIFY(kept.model().mesh());
    QCOMPARE(kept.model().colours(), shown);
    kept.model().restore(plain);
    QVERIFY(kept.settled());
    QVERIFY(!kept.model().colours() || !kept.model().colours()->hasPaint());
}

void TestStudioPaint::paintThatCannotBeKeptIsReported()
{
    Kept kept;
    QVERIFY(kept.make({20}));
    const Run run = *kept.model().currentRun();
    // A folder where the colour file goes: no file can replace it.
    const QString colourFile = kept.studio->store().coloursURL(run);
    QVERIFY(QDir().mkpath(colourFile));

    StagePaint &tools = kept.studio->stagePaint();
    tools.setPaintColour(red);
    tools.fillAllPaint();
    const StudioStatus &status = kept.model().status();
    QVERIFY2(status.is(StudioStatus::Case::failed) && status.message.startsWith(notKept)
            && status.message.size() > notKept.size(),
        qPrintable(status.message));
    // The stage shows the paint all the same.
    QCOMPARE(kept.model().colours()->colourAt(0), std::optional(red));

    // What the report warned of: the next launch has no paint for the build.
    kept.studio.reset();
    kept.studio = kept.home.start();
    QVERIFY(StudioTest::opened(*kept.studio, kept.script));
    QVERIFY(kept.settled());
    QVERIFY(!kept.model().colours() || !kept.model().colours()->hasPaint());

    // Once the colour file can be written, the next paint is kept and the report goes.
    kept.studio->stagePaint().setPaintColour(red);
    kept.studio->stagePaint().fillAllPaint();
    QVERIFY(kept.model().status().is(StudioStatus::Case::failed));
    QVERIFY(QDir(colourFile).removeRecursively());
    kept.studio->stagePaint().setPaintColour(blue);
    kept.studio->stagePaint().fillAllPaint();
    QCOMPARE(kept.model().status(), StudioStatus::done());
    QCOMPARE(storedColours(kept, run), kept.model().colours());
    QCOMPARE(storedColours(kept, run)->colourAt(0), std::optional(blue));
}

// Until the restored build's mesh is read the stage shows the build before it; paint made then
// belongs to neither build.
void TestStudioPaint::paintOnTheMeshBeforeARestoreIsNotKept()
{
    Kept kept;
    QVERIFY(kept.make({20, 30}));
    BuildsModel &model = kept.model();
    const Run older = model.runs().last();
    const Run newer = model.runs().first();
    model.restore(older);
    QCOMPARE(model.status(), StudioStatus::opening());
    const qint64 revision = model.coloursRevision();
    kept.studio->stagePaint().setPaintColour(red);
    kept.studio->stagePaint().fillAllPaint();
    QCOMPARE(model.coloursRevision(), revision);
    QVERIFY(kept.settled());
    QCOMPARE(model.currentRun(), std::optional(older));
    QVERIFY(!model.colours() || !model.colours()->hasPaint());
    QVERIFY(!QFileInfo::exists(kept.studio->store().coloursURL(older)));
    QVERIFY(!QFileInfo::exists(kept.studio->store().coloursURL(newer)));
}

void TestStudioPaint::pasteMovesPaintBetweenBuildsOfOneShape_data()
{
    QTest::addColumn<int>("width"); // of the build pasted on
    QTest::addColumn<bool>("copyUnpainted"); // copy on the target before pasting
    QTest::addColumn<QString>("refusal"); // empty: pasted

    // The lid switch changes nothing of the box's shape; a wider box has as many triangles.
    QTest::newRow("same shape") << 20 << false << QString();
    QTest::newRow("copy without paint keeps the earlier copy") << 20 << true << QString();
    QTest::newRow("other shape of as many triangles")
        << 30 << false
        << QStringLiteral("That paint came from a build of another shape. Paint moves only "
                          "between builds of the same shape.");
}

void TestStudioPaint::pasteMovesPaintBetweenBuildsOfOneShape()
{
    QFETCH(int, width);
    QFETCH(bool, copyUnpainted);
    QFETCH(QString, refusal);

    Kept kept;
    QVERIFY(kept.make({20}));
    BuildsModel &model = kept.model();
    StagePaint &tools = kept.studio->stagePaint();
    QVERIFY(!tools.hasCopiedPaint());
    // Nothing copied yet: a paste does nothing.
    tools.pastePaint();
    QCOMPARE(model.status(), StudioStatus::done());
    tools.setPaintColour(red);
    tools.fillAllPaint();
    tools.copyPaint();
    QVERIFY(tools.hasCopiedPaint());
    const MeshColours copied = *model.colours();
    const qint64 copiedTriangles = model.mesh()->triangleCount();

    QVERIFY(kept.build({{QStringLiteral("width"), ParamValue::number(width)},
        {QStringLiteral("lid"), ParamValue::boolean(false)}}));
    const Run target = *model.currentRun();
    QVERIFY(!model.colours() || !model.colours()->hasPaint());
    if (copyUnpainted)
        tools.copyPaint();
    QCOMPARE(tools.copiedPaint()->colours, copied);

    const qint64 revision = model.coloursRevision();
    tools.pastePaint();
    if (!refusal.isEmpty()) {
        // Onto as many triangles: the counts alone cannot tell the builds apart.
        QCOMPARE(model.mesh()->triangleCount(), copiedTriangles);
        QCOMPARE(model.status(), StudioStatus::failed(refusal));
        QCOMPARE(model.coloursRevision(), revision);
        QVERIFY(!storedColours(kept, target) || !storedColours(kept, target)->hasPaint());
        return;
    }
    QCOMPARE(model.status(), StudioStatus::done());
    QCOMPARE(model.coloursRevision(), revision + 1);
    QCOMPARE(model.colours()->paint(), copied.paint());
    QCOMPARE(model.colours()->colourAt(0), std::optional(red));
    QCOMPARE(storedColours(kept, target), model.colours());
    // Pasting again changes no triangle, so nothing is committed.
    tools.pastePaint();
    QCOMPARE(model.coloursRevision(), revision + 1);
}

void TestStudioPaint::agentPaintsTargets_data()
{
    QTest::addColumn<std::optional<int>>("solidFirst"); // painted blue before, by the agent
    QTest::addColumn<PaintTarget>("target");
    QTest::addColumn<QList<int>>("redSolids"); // the solids red afterwards
    QTest::addColumn<QString>("refusal");

    using namespace PaintTargets;
    const std::optional<int> none;
    QTest::newRow("all") << none << PaintTarget(All {}) << QList<int> {0, 1} << QString();
    QTest::newRow("solid 1") << none << PaintTarget(Solids {{1}}) << QList<int> {1} << QString();
    QTest::newRow("solids twice") << none << PaintTarget(Solids {{1, 0, 1}}) << QList<int> {0, 1}
                                  << QString();
    QTest::newRow("unpainted") << std::optional(0) << PaintTarget(Unpainted {}) << QList<int> {1}
                               << QString();
    QTest::newRow("replace blue") << std::optional(1) << PaintTarget(Replace {blue})
                                  << QList<int> {1} << QString();
    QTest::newRow("no solid 7") << none << PaintTarget(Solids {{0, 7}}) << QList<int> {}
                                << QStringLiteral("There is no solid 7. paint_report lists 2.");
    QTest::newRow("no solid -1") << none << PaintTarget(Solids {{-1}}) << QList<int> {}
                                 << QStringLiteral("There is no solid -1. paint_report lists 2.");
    QTest::newRow("no solids") << none << PaintTarget(Solids {}) << QList<int> {}
                               << QStringLiteral("That target has no triangles to paint.");
    QTest::newRow("colour nobody shows")
        << none << PaintTarget(Replace {green}) << QList<int> {}
        << QStringLiteral("That target has no triangles to paint.");
}

void TestStudioPaint::agentPaintsTargets()
{
    QFETCH(std::optional<int>, solidFirst);
    QFETCH(PaintTarget, target);
    QFETCH(QList<int>, redSolids);
    QFETCH(QString, refusal);

    Kept kept;
    QVERIFY(kept.make({20}, twoBlocks));
    Studio &studio = *kept.studio;
    const Run run = *kept.model().currentRun();
    const std::vector<std::vector<qint64>> solids = PaintRegions(*kept.model().mesh()).solids();
    QCOMPARE(solids.size(), size_t(2));

    const Settled<PaintSummary> report = QCoro::waitFor(settle(studio.stagePaint().paintSummary()));
    QVERIFY2(report.value, qPrintable(report.error));
    QCOMPARE(report.value->solids.size(), size_t(2));
    QVERIFY(!report.value->hasPaint);
    if (solidFirst) {
        const Settled<PaintSummary> first
            = agentPaint(studio, blue, PaintTargets::Solids {{*solidFirst}});
        QVERIFY2(first.value, qPrintable(first.error));
    }
    const std::optional<MeshColours> before = kept.model().colours();

    const Settled<PaintSummary> painted = agentPaint(studio, red, target);
    if (!refusal.isEmpty()) {
        QCOMPARE(painted.error, refusal);
        QCOMPARE(kept.model().colours(), before);
        QCOMPARE(storedColours(kept, run), before);
        return;
    }
    QVERIFY2(painted.value, qPrintable(painted.error));
    QVERIFY(painted.value->hasPaint);
    const std::optional<MeshColours> shown = kept.model().colours();
    QVERIFY(shown);
    for (int solid = 0; solid < 2; ++solid) {
        const std::optional<RGB> expected = redSolids.contains(solid) ? std::optional(red)
            : solidFirst == solid                                     ? std::optional(blue)
                                                                      : std::nullopt;
        for (const qint64 triangle : solids[size_t(solid)]) {
            const std::optional<RGB> colour = shown->paint()[size_t(triangle)] == MeshColours::none
                ? std::nullopt
                : shown->colourOfSlot(shown->paint()[size_t(triangle)]);
            QCOMPARE(colour, expected);
        }
    }
    QCOMPARE(storedColours(kept, run), shown);
}

void TestStudioPaint::agentErasesOnlyAfterAReport()
{
    Kept kept;
    QVERIFY(kept.make({20}, twoBlocks));
    StagePaint &tools = kept.studio->stagePaint();
    const Run run = *kept.model().currentRun();
    QCOMPARE(TestErrors::failureOf([&] { (void)tools.erasePaintColours(); }),
        QStringLiteral("Call paint_report first, so the solids are known."));

    const Settled<PaintSummary> report = QCoro::waitFor(settle(tools.paintSummary()));
    QVERIFY2(report.value, qPrintable(report.error));
    // Without hand paint nothing is stored.
    const qint64 revision = kept.model().coloursRevision();
    QCOMPARE(tools.erasePaintColours(), *report.value);
    QCOMPARE(kept.model().coloursRevision(), revision);
    QVERIFY(!QFileInfo::exists(kept.studio->store().coloursURL(run)));

    QVERIFY(agentPaint(*kept.studio, red, PaintTargets::All {}).value);
    QVERIFY(storedColours(kept, run)->hasPaint());
    // The regions the report made stay with the build for the next operation.
    QVERIFY(tools.paintRegions());
    const PaintSummary erased = tools.erasePaintColours();
    QVERIFY(!erased.hasPaint);
    QCOMPARE(erased.solids.size(), size_t(2));
    QVERIFY(!kept.model().colours()->hasPaint());
    QVERIFY(!storedColours(kept, run)->hasPaint());
}

void TestStudioPaint::agentIsRefusedWithoutAModel()
{
    Home home;
    home.skipSamples();
    auto studio = home.start();
    QVERIFY(StudioTest::started(*studio));
    const Settled<PaintSummary> report
        = QCoro::waitFor(settle(studio->stagePaint().paintSummary()));
    QCOMPARE(report.error, QStringLiteral("No model is open. Call load_model first."));
    QCOMPARE(agentPaint(*studio, red, PaintTargets::All {}).error,
        QStringLiteral("No model is open, or its mesh cannot be read into solids."));
    QCOMPARE(TestErrors::failureOf([&] { (void)studio->stagePaint().erasePaintColours(); }),
        QStringLiteral("Call paint_report first, so the solids are known."));
}

TOLVAN_TEST_MAIN(TestStudioPaint)
#include "tst_studiopaint.moc"
