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
    // The defaults describe a closed Quick Look, so a plain Look() is what a test expects after
    // close().
    std::optional<QUuid> id;
    bool loading = false;
    bool hasMesh = false;
    // The shown mesh's extent along its first axis, empty without a mesh. The tests make builds of
    // different widths, so this value tells whose mesh is shown: 20 for one build, 30 for another.
    std::optional<double> width;
    bool hasPaint = false;

    static Look of(const QuickLook &look)
    {
        const auto &mesh = look.mesh();
        const auto &colours = look.colours();
        return {look.id(), look.loading(), bool(mesh),
            mesh ? std::optional(double(mesh->size()[0])) : std::nullopt,
            colours && colours->hasPaint()};
    }
    friend bool operator==(const Look &, const Look &) = default;
};

// Runs the event loop until the read ends and returns false on a timeout. It returns at once when
// nothing is loading, so it proves a finished read only after an open() that started one.
bool loaded(const QuickLook &look)
{
    return QTest::qWaitFor([&] { return !look.loading(); });
}

} // namespace

namespace QTest {
// QCOMPARE prints this when two looks differ and frees the string with delete[], which is why it
// comes from qstrdup. A width of -1 stands for no mesh.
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

// Every test makes its own Kept, so no test depends on the builds or paint of another.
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
    QuickLook &look = kept.studio->quickLook();
    kept.studio->stagePaint().setPaintColour(red);
    kept.studio->stagePaint().fillAllPaint();
    QList<bool> loading;
    // Connected before open(), so the list holds the loading flag at each change. A single false
    // means one change and no loading phase in between.
    QObject::connect(&look, &QuickLook::changed, [&] { loading.append(look.loading()); });
    QSignalSpy focus(&look, &QuickLook::textFocusReleaseWanted);

    look.open(*model.currentRun());
    QCOMPARE(focus.size(), 1);
    QCOMPARE(loading, QList<bool> {false});
    // The stage's own mesh and paint, not a copy read again.
    QCOMPARE(look.mesh(), model.mesh());
    QCOMPARE(look.colours(), model.colours());
    QCOMPARE(look.run(), model.currentRun());

    look.close();
    QCOMPARE(Look::of(look), Look());
    QVERIFY(!look.run());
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
    QuickLook &look = kept.studio->quickLook();
    const Run older = model.runs().last();
    const Run newer = model.runs().first();
    // The older build carries paint in the store.
    model.restore(older);
    // The restore must have settled before painting: paint made while the stage still shows the
    // previous mesh is not kept.
    QVERIFY(kept.settled());
    kept.studio->stagePaint().setPaintColour(red);
    kept.studio->stagePaint().fillAllPaint();
    // With the other build back on the stage, the older build's paint can only come from the
    // store.
    model.restore(newer);
    QVERIFY(kept.settled());
    if (meshRemoved)
        QVERIFY(QFile::remove(kept.studio->store().stlURL(older)));
    // Not waited for: the stage still holds the newer mesh when the look opens, so the look has to
    // read the older build itself.
    if (whileRestoring)
        model.restore(older);

    look.open(older);
    // No event loop has run since open(), so the read cannot have landed yet and only the id is
    // known.
    QCOMPARE(Look::of(look), (Look {older.id, true, false, std::nullopt, false}));
    QVERIFY(loaded(look));
    // A failed read also ends the loading. The id stays, with no mesh and no paint, although the
    // colours were stored.
    if (meshRemoved)
        QCOMPARE(Look::of(look), (Look {older.id, false, false, std::nullopt, false}));
    else
        QCOMPARE(Look::of(look), (Look {older.id, false, true, older.size.value(0), true}));
    QCOMPARE(look.run(), std::optional(older));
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
    QuickLook &look = kept.studio->quickLook();
    const Run first = model.runs().at(2);
    const Run second = model.runs().at(1);
    // The next call follows without an event loop in between, so this read is still under way when
    // it is superseded.
    look.open(first);
    if (close)
        look.close();
    else
        look.open(second);
    const Look expected
        = close ? Look() : Look {second.id, false, true, second.size.value(0), false};
    // After close() nothing is loading and this returns immediately, so the dropped read may still
    // be running. The state is therefore compared again once the task has ended.
    QVERIFY(loaded(look));
    QCOMPARE(Look::of(look), expected);
    // The first read has landed by now, and changed nothing.
    QVERIFY(StudioTest::ended(kept.studio->tasks().quickLook));
    QCOMPARE(Look::of(look), expected);
}

void TestStudioQuickLook::aDeletedBuildLeavesTheIdWithoutARun()
{
    Kept kept;
    QVERIFY(kept.make({20, 30}));
    BuildsModel &model = kept.model();
    QuickLook &look = kept.studio->quickLook();
    const Run older = model.runs().last();
    look.open(older);
    QVERIFY(loaded(look));
    kept.history().remove(older);
    // The model's list may follow the removal later, so the size is polled before run() is
    // checked. The look keeps its id, but run() no longer finds a build for it.
    QTRY_COMPARE(model.runs().size(), 1);
    QCOMPARE(look.id(), std::optional(older.id));
    QVERIFY(!look.run());
}

TOLVAN_TEST_MAIN(TestStudioQuickLook)
#include "tst_studioquicklook.moc"
