// Quick Look on builds the real OpenSCAD made: the build on the stage shown as the stage has it,
// other builds read from the store with their paint, and late reads dropped.

#include "KeptBuilds.h"
#include "StudioFixture.h"
#include "TolvanTest.h"

using StudioTest::Kept;

namespace {

const RGB red {217, 43, 43};

// The Quick Look state, for comparing it whole.
struct Look
{
    std::optional<QUuid> id;
    bool loading = false;
    bool hasMesh = false;
    std::optional<double> width;
    bool hasPaint = false;

    static Look of(const BuildsModel &model)
    {
        const auto &mesh = model.quickLookMesh();
        const auto &colours = model.quickLookColours();
        return {model.quickLook(), model.quickLookLoading(), bool(mesh),
            mesh ? std::optional(double(mesh->size()[0])) : std::nullopt,
            colours && colours->hasPaint()};
    }
    friend bool operator==(const Look &, const Look &) = default;
};

bool loaded(const BuildsModel &model)
{
    return QTest::qWaitFor([&] { return !model.quickLookLoading(); });
}

} // namespace

namespace QTest {
template <> char *toString(const Look &look)
{
    return qstrdup(QStringLiteral("Look(%1, loading %2, mesh %3, width %4, paint %5)")
                       .arg(look.id ? look.id->toString() : QStringLiteral("none"))
                       .arg(look.loading)
                       .arg(look.hasMesh)
                       .arg(look.width.value_or(-1))
                       .arg(look.hasPaint)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestStudioQuickLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theShownBuildShowsAtOnce();
    void anotherBuildIsReadWithItsPaint_data();
    void anotherBuildIsReadWithItsPaint();
    void laterLookOrCloseDropsTheRead_data();
    void laterLookOrCloseDropsTheRead();
    void aDeletedBuildLeavesTheIdWithoutARun();
};

void TestStudioQuickLook::theShownBuildShowsAtOnce()
{
    Kept kept;
    QVERIFY(kept.make({20, 30}));
    BuildsModel &model = kept.model();
    kept.studio->stageTools().setPaintColour(red);
    kept.studio->stageTools().fillAllPaint();
    QList<bool> loading;
    QObject::connect(
        &model, &BuildsModel::quickLookChanged, [&] { loading.append(model.quickLookLoading()); });
    QSignalSpy focus(&model, &BuildsModel::textFocusReleaseWanted);

    model.openQuickLook(*model.currentRun());
    QCOMPARE(focus.size(), 1);
    QCOMPARE(loading, QList<bool> {false});
    // The stage's own mesh and paint, not a copy read again.
    QCOMPARE(model.quickLookMesh(), model.mesh());
    QCOMPARE(model.quickLookColours(), model.colours());
    QCOMPARE(model.quickLookRun(), model.currentRun());

    model.closeQuickLook();
    QCOMPARE(Look::of(model), Look());
    QVERIFY(!model.quickLookRun());
}

void TestStudioQuickLook::anotherBuildIsReadWithItsPaint_data()
{
    QTest::addColumn<bool>("whileRestoring"); // the build is on its way to the stage
    QTest::addColumn<bool>("meshRemoved");

    QTest::newRow("kept build") << false << false;
    QTest::newRow("shown build still being read") << true << false;
    QTest::newRow("mesh removed") << false << true;
}

void TestStudioQuickLook::anotherBuildIsReadWithItsPaint()
{
    QFETCH(bool, whileRestoring);
    QFETCH(bool, meshRemoved);

    Kept kept;
    QVERIFY(kept.make({20, 30}));
    BuildsModel &model = kept.model();
    const Run older = model.runs().last();
    const Run newer = model.runs().first();
    // The older build carries paint in the store.
    model.restore(older);
    QVERIFY(kept.settled());
    kept.studio->stageTools().setPaintColour(red);
    kept.studio->stageTools().fillAllPaint();
    model.restore(newer);
    QVERIFY(kept.settled());
    if (meshRemoved)
        QVERIFY(QFile::remove(kept.studio->store().stlURL(older)));
    if (whileRestoring)
        model.restore(older);

    model.openQuickLook(older);
    QCOMPARE(Look::of(model), (Look {older.id, true, false, std::nullopt, false}));
    QVERIFY(loaded(model));
    if (meshRemoved)
        QCOMPARE(Look::of(model), (Look {older.id, false, false, std::nullopt, false}));
    else
        QCOMPARE(Look::of(model), (Look {older.id, false, true, older.size.value(0), true}));
    QCOMPARE(model.quickLookRun(), std::optional(older));
    // Nothing on the stage or in the inspector changed for it.
    if (!whileRestoring) {
        QCOMPARE(model.currentRun(), std::optional(newer));
        QCOMPARE(double(model.mesh()->size()[0]), newer.size.value(0));
    }
}

void TestStudioQuickLook::laterLookOrCloseDropsTheRead_data()
{
    QTest::addColumn<bool>("close"); // else another build is looked at
    QTest::newRow("another build") << false;
    QTest::newRow("closed") << true;
}

void TestStudioQuickLook::laterLookOrCloseDropsTheRead()
{
    QFETCH(bool, close);

    Kept kept;
    QVERIFY(kept.make({20, 30, 40}));
    BuildsModel &model = kept.model();
    const Run first = model.runs().at(2);
    const Run second = model.runs().at(1);
    model.openQuickLook(first);
    if (close)
        model.closeQuickLook();
    else
        model.openQuickLook(second);
    const Look expected
        = close ? Look() : Look {second.id, false, true, second.size.value(0), false};
    QVERIFY(loaded(model));
    QCOMPARE(Look::of(model), expected);
    // The first read has landed by now, and changed nothing.
    QVERIFY(StudioTest::ended(kept.studio->tasks().quickLook));
    QCOMPARE(Look::of(model), expected);
}

void TestStudioQuickLook::aDeletedBuildLeavesTheIdWithoutARun()
{
    Kept kept;
    QVERIFY(kept.make({20, 30}));
    BuildsModel &model = kept.model();
    const Run older = model.runs().last();
    model.openQuickLook(older);
    QVERIFY(loaded(model));
    model.remove(older);
    QTRY_COMPARE(model.runs().size(), 1);
    QCOMPARE(model.quickLook(), std::optional(older.id));
    QVERIFY(!model.quickLookRun());
}

TOLVAN_TEST_MAIN(TestStudioQuickLook)
#include "tst_studioquicklook.moc"
