// Builds dragged out of the window, on builds the real OpenSCAD made: each drag a copy of the
// stored mesh under a name of its own, only final builds as files, drops read back, and the drag
// folder pruned when the window model starts.

#include "KeptBuilds.h"
#include "StudioFixture.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Library/DragFile.h"
#include "WexaCore/Library/RunDrag.h"

#include <QFileInfo>

#include <qcoro/qcorotask.h>

#include <sys/stat.h>
#include <unistd.h>

using StudioTest::Kept;

namespace {

ino_t inodeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

std::optional<QString> dragged(BuildDrag &drag, const Run &run)
{
    return QCoro::waitFor(drag.dragFile(run));
}

} // namespace

class TestStudioDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachDragIsACopyOfItsOwn_data();
    void eachDragIsACopyOfItsOwn();
    void onlyFinalBuildsWithAMeshLeaveAsFiles_data();
    void onlyFinalBuildsWithAMeshLeaveAsFiles();
    void dropsNameBuildsOfTheOpenScript();
    void oldDragFilesGoAtStart();
};

void TestStudioDrag::eachDragIsACopyOfItsOwn_data()
{
    QTest::addColumn<QString>("name"); // typed for the build; empty for none
    QTest::addColumn<QString>("stem"); // after "Box_"; empty for the build's time
    // Whether the window model has the drag folder the application gives it, else one of the
    // test's home.
    QTest::addColumn<bool>("standard");

    QTest::newRow("unnamed") << QString() << QString() << false;
    QTest::newRow("named") << QStringLiteral("Tall lid") << QStringLiteral("Tall-lid") << false;
    QTest::newRow("in the application's drag folder") << QString() << QString() << true;
}

void TestStudioDrag::eachDragIsACopyOfItsOwn()
{
    QFETCH(QString, name);
    QFETCH(QString, stem);
    QFETCH(bool, standard);

    Kept kept;
    if (standard)
        kept.home.dragFolder = StudioEnvironment::standard(&kept.home.defaults()).dragFolder;
    QVERIFY(kept.make({20}));
    BuildsModel &model = kept.model();
    if (!name.isEmpty()) {
        kept.history().renameCurrent(name);
        QTRY_COMPARE(model.currentRun()->name, std::optional(name));
    }
    const Run run = *model.currentRun();
    const QString mesh = kept.studio->store().stlURL(run);
    const QByteArray stored = TestFiles::read(mesh);
    QVERIFY(!stored.isEmpty());

    const std::optional<QString> first = dragged(kept.studio->buildDrag(), run);
    QVERIFY(first);
    const QString folder = kept.studio->environment().dragFolder;
    // The copies of the user's builds are out of every other user's reach.
    struct stat info
    {
    };
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(int(info.st_mode & 07777), 0700);
    QCOMPARE(info.st_uid, ::geteuid());
    const QString base = QStringLiteral("Box_")
        + (stem.isEmpty() ? run.date.toLocalTime().toString(QStringLiteral("HHmm")) : stem);
    QCOMPARE(*first, folder + QLatin1Char('/') + base + QStringLiteral(".stl"));
    QCOMPARE(TestFiles::read(*first), stored);
    // A file of its own: not a link to the stored mesh, which nothing done to it can reach.
    QVERIFY(inodeOf(*first) != inodeOf(mesh));
    QVERIFY(TestFiles::write(*first, "changed by the drop target"));
    QCOMPARE(TestFiles::read(mesh), stored);

    // The next drag of the same build, or of one with the same name, leaves the first alone.
    const std::optional<QString> second = dragged(kept.studio->buildDrag(), run);
    QCOMPARE(second, std::optional(folder + QLatin1Char('/') + base + QStringLiteral("-2.stl")));
    QCOMPARE(TestFiles::read(*second), stored);
    QCOMPARE(TestFiles::read(*first), QByteArray("changed by the drop target"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    if (standard)
        QVERIFY(QDir(folder).removeRecursively());
}

void TestStudioDrag::onlyFinalBuildsWithAMeshLeaveAsFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("preview") << QStringLiteral("preview");
    QTest::newRow("imported") << QStringLiteral("imported");
    QTest::newRow("mesh missing") << QStringLiteral("missing");
}

void TestStudioDrag::onlyFinalBuildsWithAMeshLeaveAsFiles()
{
    QFETCH(QString, kind);

    Kept kept;
    QVERIFY(kept.make({20}));
    BuildsModel &model = kept.model();
    Run run = *model.currentRun();
    if (kept.studio->environment().dragFolder.isEmpty())
        QFAIL("The test home has no drag folder.");
    if (kind == QStringLiteral("preview")) {
        kept.studio->parameters().set(QStringLiteral("width"), ParamValue::number(30));
        model.build(true);
        QVERIFY(kept.settled());
        run = *model.currentRun();
        QVERIFY(run.preview);
    } else if (kind == QStringLiteral("imported")) {
        run.imported = true;
        RunStore(kept.studio->store().root()).update(run);
        model.reloadRuns();
    } else {
        QVERIFY(QFile::remove(kept.studio->store().stlURL(run)));
    }
    QCOMPARE(dragged(kept.studio->buildDrag(), run), std::nullopt);
    QVERIFY(QDir(kept.studio->environment().dragFolder)
                .entryList(QDir::Files | QDir::Hidden)
                .isEmpty());
    // It can still be dropped on a card by its text.
    QCOMPARE(kept.studio->buildDrag().draggedRun({RunDrag::payload(run.id)}), std::optional(run));
}

void TestStudioDrag::dropsNameBuildsOfTheOpenScript()
{
    Kept kept;
    QVERIFY(kept.make({20, 30}));
    BuildsModel &model = kept.model();
    const Run older = model.runs().last();
    const QString lower = QStringLiteral("run:") + older.id.toString(QUuid::WithoutBraces);
    QCOMPARE(kept.studio->buildDrag().draggedRun({QStringLiteral("hello"), lower}),
        std::optional(older));
    QCOMPARE(kept.studio->buildDrag().draggedRun(
                 {QStringLiteral("hello"), QStringLiteral("run:nothing")}),
        std::nullopt);
    QCOMPARE(kept.studio->buildDrag().draggedRun({}), std::nullopt);
    QCOMPARE(
        kept.studio->buildDrag().draggedRun({RunDrag::payload(QUuid::createUuid())}), std::nullopt);
}

void TestStudioDrag::oldDragFilesGoAtStart()
{
    StudioTest::Home home;
    home.skipSamples();
    const QString folder = home.path(QStringLiteral("tmp/TolvanDrag"));
    const QString old = folder + QStringLiteral("/Box_1405.stl");
    const QString fresh = folder + QStringLiteral("/Box_1406.stl");
    const QString inner = folder + QStringLiteral("/kept/Box_1300.stl");
    for (const QString &file : {old, fresh, inner})
        QVERIFY(TestFiles::write(file, "solid"));
    const QDateTime longAgo
        = QDateTime::currentDateTime().addSecs(-DragFile::keepSeconds - 60 * 60);
    for (const QString &file : {old, inner}) {
        QFile touched(file);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }

    auto studio = home.start();
    QVERIFY(QTest::qWaitFor([&] { return !QFileInfo::exists(old); }));
    QVERIFY(QFileInfo::exists(fresh));
    // Only the folder's own files are drag files.
    QVERIFY(QFileInfo::exists(inner));
}

TOLVAN_TEST_MAIN(TestStudioDrag)
#include "tst_studiodrag.moc"
