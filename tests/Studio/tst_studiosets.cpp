// Opening a script in the window model with the real OpenSCAD: its saved parameter sets that
// have no build become imported cards with thumbnails, once and not again on the next opening,
// and a script never built opens on a first preview of its own.

#include "StudioFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Library/BuildName.h"

#include <QImage>

using StudioTest::builds;
using StudioTest::buildWaitMs;
using StudioTest::Home;
using StudioTest::recordingOpenSCAD;
using StudioTest::settledBuild;

namespace {

// The name holds 55 characters and a line break, so it exercises both the cutting and the cleaning
// of set names. It also sorts before Narrow and Wide, and the check of what is on the stage
// depends on that.
const QString longName = QStringLiteral("A set whose name runs on\nwell past the forty characters");

// The parameter-set file beside the script: three sets to build, one with the values of
// another, and one naming a parameter the script lacks.
void writeSets(const QString &script)
{
    // The sets file takes the script's own path with .json in place of .scad. A raw line break is
    // not allowed inside a JSON string, so the one in longName is escaped before it goes in. Five
    // sets are written but three are built: Wide again equals Wide once lid is filled in with its
    // default, and Foreign sets depth, which the script lacks.
    Home::write(QString(script).replace(QStringLiteral(".scad"), QStringLiteral(".json")),
        QStringLiteral("{\"fileFormatVersion\": \"1\", \"parameterSets\": {"
                       "\"Wide\": {\"width\": \"40\"},"
                       "\"Narrow\": {\"width\": \"12\", \"lid\": \"false\"},"
                       "\"%1\": {\"width\": \"25\"},"
                       "\"Wide again\": {\"width\": \"40\", \"lid\": \"true\"},"
                       "\"Foreign\": {\"depth\": \"3\"}}}")
            .arg(QString(longName).replace(QLatin1Char('\n'), QStringLiteral("\\n"))));
}

// A script slow to build in full; a preview's facets make it quick.
QString slowBox()
{
    // A sphere of 160 facets swept round the box keeps a full build running long enough for a card
    // to arrive meanwhile. The sphere adds its radius of 2 on both sides, so the default width of
    // 20 gives a piece about 24 wide.
    return QStringLiteral("width = 20; // [10:100]\n"
                          "$fn = 160;\n"
                          "minkowski() { cube([width, 10, 5]); sphere(2); }\n");
}

// Waits until the import of the open script has nothing left to do.
bool imported(Studio &studio)
{
    // This returns true at once when no import is under way, so call it after the script is
    // opened. On a timeout it returns false, which is why callers wrap it in QVERIFY.
    return QTest::qWaitFor([&] { return !studio.setImport().importing(); }, buildWaitMs);
}

QList<Run> importedCards(const QList<Run> &runs)
{
    QList<Run> cards;
    std::copy_if(runs.begin(), runs.end(), std::back_inserter(cards),
        [](const Run &run) { return run.imported; });
    return cards;
}

} // namespace

class TestStudioSets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setsBecomeCardsOnce_data();
    void setsBecomeCardsOnce();
    void scriptNeverBuiltOpensOnAPreview_data();
    void scriptNeverBuiltOpensOnAPreview();
    void cardNeverStopsTheUsersBuild();
};

void TestStudioSets::setsBecomeCardsOnce_data()
{
    // Both rows share the first opening. Without a restart the same window opens the script again;
    // with one, a new window has only what is on disk to tell it that the sets are already built.
    QTest::addColumn<bool>("restart");
    QTest::newRow("opened again") << false;
    QTest::newRow("after a restart") << true;
}

// The recording program notes its runs in calls.txt, so the test can count builds apart from the
// cards. It checks the three cards against the store, the stage and the library, then opens the
// script a second time and expects the counts not to have moved.
void TestStudioSets::setsBecomeCardsOnce()
{
    QFETCH(bool, restart);
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    writeSets(script);
    const QString calls = home.path(QStringLiteral("calls.txt"));
    const QString program = recordingOpenSCAD(home, calls);
    QVERIFY(!program.isEmpty());
    auto studio = home.start(program);
    QVERIFY(StudioTest::opened(*studio, script));
    BuildsModel &model = studio->builds();
    // The sets bring their own cards: no first preview of the defaults.
    QCOMPARE(model.status(), StudioStatus::idle());
    QVERIFY(imported(*studio));
    // The end of the import and the first card reaching the stage are waited for separately, as
    // the mesh checks below need the second.
    QVERIFY(QTest::qWaitFor([&] { return model.status() == StudioStatus::done(); }, buildWaitMs));

    const QStringList made = builds(calls);
    QCOMPARE(made.size(), 3);
    for (const QString &call : made)
        QVERIFY2(call.contains(QLatin1String("$fn=24")), qPrintable(call));
    const QList<Run> cards = studio->store().list(script);
    QCOMPARE(model.runs(), cards);
    QCOMPARE(importedCards(cards).size(), 3);
    QHash<QString, Run> named;
    for (const Run &card : cards) {
        QVERIFY(card.preview);
        QCOMPARE(card.sourceHash, model.previewKey(studio->scriptModel().sourceKey()));
        // An image that is missing or cannot be decoded loads as a null QImage of size 0 by 0, so
        // this also proves that the thumbnail file exists and is readable.
        QCOMPARE(QImage(studio->store().thumbnailURL(card)).size(), QSize(320, 320));
        QCOMPARE(card.size.first(), *card.values.value(QStringLiteral("width")).asNumber());
        named.insert(card.name.value_or(QString()), card);
    }
    // The expected name comes from the same function the import is checked against, so the two
    // checks after it pin down what that function must give: exactly the limit in length, and no
    // line break.
    const QString cut = *BuildName::cleaned(longName);
    QCOMPARE(cut.size(), BuildName::limit);
    QVERIFY(!cut.contains(QLatin1Char('\n')));
    QCOMPARE(QSet<QString>(named.keyBegin(), named.keyEnd()),
        QSet<QString>({QStringLiteral("Narrow"), QStringLiteral("Wide"), cut}));
    // Completed with the defaults, and a value of the set kept over its default.
    QCOMPARE(named.value(QStringLiteral("Wide")).values.value(QStringLiteral("lid")),
        ParamValue::boolean(true));
    QCOMPARE(named.value(QStringLiteral("Narrow")).values.value(QStringLiteral("lid")),
        ParamValue::boolean(false));
    // The first set in name order was stored first and put on the empty stage.
    QCOMPARE(model.currentRun(), named.value(cut));
    QVERIFY(model.mesh());
    QCOMPARE(model.mesh()->size()[0], 25.0);
    QCOMPARE(studio->parameters().values().value(QStringLiteral("width")), ParamValue::number(25));
    // Wide is last in name order, and the library row carries its thumbnail while the stage keeps
    // the first card.
    QCOMPARE(studio->library().thumbs().value(script),
        studio->store().thumbnailURL(named.value(QStringLiteral("Wide"))));
    QCOMPARE(model.log(), QString());

    if (restart) {
        // The old window is destroyed first. A plain assignment would create the new window while
        // the old one still existed on the same home. From here on model refers to the old window,
        // so the checks below go through studio.
        studio.reset();
        studio = home.start(program);
    }
    QVERIFY(StudioTest::opened(*studio, script));
    QVERIFY(imported(*studio));
    QVERIFY(studio->scriptModel().sourceKey().has_value());
    QVERIFY(settledBuild(*studio));
    // Both windows run the same recording program on the same calls file, so the count spans the
    // restart: still three means that the second opening built nothing.
    QCOMPARE(builds(calls).size(), 3);
    QCOMPARE(studio->store().list(script).size(), 3);
    QVERIFY(studio->builds().currentRun().has_value());
    QVERIFY(studio->builds().currentRun()->imported);
}

// What the script has beside it when it is opened for the first time.
enum class Beside { nothing, sets };
// QtTest keeps column values by their meta-type, so the enum is declared to it at file scope
// before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(Beside)

void TestStudioSets::scriptNeverBuiltOpensOnAPreview_data()
{
    QTest::addColumn<Beside>("beside");
    QTest::addColumn<bool>("openscad");
    QTest::addColumn<int>("cards");
    QTest::addColumn<bool>("preview");
    // A first preview needs both OpenSCAD and the absence of sets, so one row of the four expects
    // it. With sets, their three cards take its place; without OpenSCAD nothing is built in either
    // case.
    QTest::newRow("no sets") << Beside::nothing << true << 0 << true;
    QTest::newRow("no sets, no OpenSCAD") << Beside::nothing << false << 0 << false;
    QTest::newRow("sets") << Beside::sets << true << 3 << false;
    QTest::newRow("sets, no OpenSCAD") << Beside::sets << false << 0 << false;
}

void TestStudioSets::scriptNeverBuiltOpensOnAPreview()
{
    QFETCH(Beside, beside);
    QFETCH(bool, openscad);
    QFETCH(int, cards);
    QFETCH(bool, preview);
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    if (beside == Beside::sets)
        writeSets(script);
    const QString calls = home.path(QStringLiteral("calls.txt"));
    // Nothing is written at the no-openscad path, so the window starts with a program that does
    // not exist.
    const QString program
        = openscad ? recordingOpenSCAD(home, calls) : home.path(QStringLiteral("no-openscad"));
    QVERIFY(!program.isEmpty());
    auto studio = home.start(program);
    QVERIFY(StudioTest::opened(*studio, script));
    BuildsModel &model = studio->builds();
    QCOMPARE(model.status(), preview ? StudioStatus::building() : StudioStatus::idle());
    QVERIFY(imported(*studio));
    QVERIFY(settledBuild(*studio));
    QVERIFY(QTest::qWaitFor(
        [&] { return !model.status().is(StudioStatus::Case::opening); }, buildWaitMs));

    const QList<Run> kept = studio->store().list(script);
    QCOMPARE(importedCards(kept).size(), cards);
    // Recorded calls and kept runs must agree: one for the preview, three for the sets, none
    // without OpenSCAD. A build that ran without leaving a run would show here.
    QCOMPARE(builds(calls).size(), kept.size());
    if (preview) {
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first().preview);
        QVERIFY(!kept.first().imported);
        QCOMPARE(kept.first().name, QStringLiteral("default"));
        QVERIFY2(builds(calls).first().contains(QLatin1String("$fn=24")),
            qPrintable(builds(calls).first()));
    }
    if (kept.isEmpty()) {
        QCOMPARE(model.status(), StudioStatus::idle());
        QCOMPARE(model.currentRun(), std::nullopt);
    } else {
        QCOMPARE(model.status(), StudioStatus::done());
        QVERIFY(model.currentRun().has_value());
        QVERIFY(model.mesh());
    }
}

void TestStudioSets::cardNeverStopsTheUsersBuild()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Slow"), slowBox());
    Home::write(QString(script).replace(QStringLiteral(".scad"), QStringLiteral(".json")),
        QStringLiteral("{\"parameterSets\": {\"Wide\": {\"width\": \"40\"}}}"));
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    BuildsModel &model = studio->builds();
    bool cardWhileBuilding = false;
    // Whether the user's build is still running is sampled as the runs change, because once
    // everything has settled the overlap can no longer be seen.
    connect(&model, &BuildsModel::runsChanged, this, [&] {
        if (!importedCards(model.runs()).isEmpty() && studio->tasks().build.isRunning())
            cardWhileBuilding = true;
    });
    model.build(false);
    QCOMPARE(model.status(), StudioStatus::building());
    QVERIFY(settledBuild(*studio));
    QVERIFY(cardWhileBuilding);
    QCOMPARE(model.status(), StudioStatus::done());
    QVERIFY(model.currentRun().has_value());
    QVERIFY(!model.currentRun()->preview);
    // The card has width 40, so a width of 20 on the current run shows that the stage took the
    // user's build and not the card.
    QCOMPARE(model.currentRun()->values.value(QStringLiteral("width")), ParamValue::number(20));
    // The sphere's facets round the box a little short of its width and radius.
    QVERIFY2(qAbs(model.mesh()->size()[0] - 24.0) < 0.01,
        qPrintable(QString::number(model.mesh()->size()[0])));
}

TOLVAN_TEST_MAIN(TestStudioSets)
#include "tst_studiosets.moc"
