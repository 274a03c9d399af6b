/*
 * Drives the run store against real files in a temporary folder and checks both what it answers
 * and what it leaves on disk. A test makes runs, hands them to the store to be saved, changed,
 * pruned or swept, then lists the history again and compares records, mesh files or the index's
 * bytes. The index decides which runs exist; the folders beside it hold their files and may be
 * missing or left over. Some tests damage or replace the index first, because a change must then
 * either set it aside or refuse without touching it.
 */
#include "TestFiles.h"
#include "TolvanTest.h"

#include "RunTestSupport.h"
#include "TestErrors.h"

#include "WexaCore/Library/RunIndex.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Library/RunStoreError.h"
#include "WexaCore/Support/FileError.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <limits>
#include <sys/stat.h>

using namespace RunTestSupport;
using TestErrors::failureOf;

namespace {

const QString gear = QStringLiteral("/tmp/gear.scad");

QList<QUuid> ids(const QList<Run> &runs)
{
    QList<QUuid> result;
    for (const Run &run : runs)
        result.append(run.id);
    return result;
}

// Puts the file's or folder's time past the sweep's grace.
bool makeOld(const QString &path)
{
    const qint64 then = QDateTime::currentSecsSinceEpoch() - RunStore::sweepGraceSeconds - 60;
    // The first entry is the access time, the second the modification time. Adding a file to a
    // folder later would renew the folder's time, so contents have to be made before this is
    // called.
    const struct timespec times[2] = {{time_t(then), 0}, {time_t(then), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Needs at least one triangle, because the first slot is written. For 12 triangles it gives one
// with a colour and 11 without, so a round trip covers both kinds.
MeshColours twoColours(qint64 triangles)
{
    std::vector<quint16> slots(size_t(triangles), MeshColours::none);
    slots[0] = 1;
    return MeshColours(triangles, {RGB(255, 0, 0), RGB(0, 128, 255)}, slots);
}

} // namespace

class RunStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Gives a new object for every call, so what one statement saved the next must find through
    // the folder they share, not through fields kept in a store object.
    RunStore store() const { return RunStore(m_dir.filePath(QStringLiteral("runs"))); }
    QString folder(const QString &script = gear) const
    {
        return store().root() + QLatin1Char('/') + RunStore::key(script);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so the rows of
    // one table cannot see one another's runs, although they share the temporary folder.
    void init() { QDir(store().root()).removeRecursively(); }

    void defaultStoreLivesInTheDataFolder()
    {
        QCOMPARE(RunStore::defaultStore().root(),
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Tolvan/runs"));
    }

    void saveWritesFilesAndIndexNewestFirst()
    {
        Run older = run(gear, 1);
        Run newer = run(gear, 2);
        // The newer run is saved first, so a list that put the latest save in front would give
        // older, newer and fail.
        store().save(newer, "mesh-2", QByteArray("png"), twoColours(12));
        store().save(older, "mesh-1", std::nullopt, std::nullopt);
        QCOMPARE(store().list(gear), (QList<Run> {newer, older}));
        QCOMPARE(TestFiles::read(store().stlURL(newer)), QByteArray("mesh-2"));
        QCOMPARE(TestFiles::read(store().thumbnailURL(newer)), QByteArray("png"));
        QCOMPARE(store().colours(newer, 12), twoColours(12));
        QVERIFY(!QFile::exists(store().thumbnailURL(older)));
        QCOMPARE(store().stlURL(older),
            folder() + QLatin1Char('/') + older.id.toString(QUuid::WithoutBraces).toUpper()
                + QStringLiteral("/mesh.stl"));

        // Saving an id again replaces its record.
        older.name = QStringLiteral("again");
        // The new date is past the other run's 2, so the replaced record has to move from second
        // place to first as well as change its content.
        older.date = at(3);
        store().save(older, "mesh-1b", std::nullopt, std::nullopt);
        QCOMPARE(store().list(gear), (QList<Run> {older, newer}));
        QCOMPARE(TestFiles::read(store().stlURL(older)), QByteArray("mesh-1b"));
        QVERIFY(store().list(QStringLiteral("/tmp/other.scad")).isEmpty());
    }

    void adoptMovesTheMeshFileIntoTheRun()
    {
        const QString built = m_dir.filePath(QStringLiteral("openscad-output.stl"));
        QVERIFY(TestFiles::write(built, "binary mesh"));
        const Run made = run(gear, 1);
        store().adopt(made, built, QByteArray("png"), std::nullopt);
        QVERIFY(!QFile::exists(built));
        QCOMPARE(TestFiles::read(store().stlURL(made)), QByteArray("binary mesh"));
        QCOMPARE(store().list(gear), QList<Run> {made});

        // A file that is gone is a sentence, and no record appears for it.
        const Run lost = run(gear, 2);
        // The first adopt already moved the built file away, so this call names a path that no
        // longer exists. It has to fail before the index is written, or the history would list a
        // run without a mesh.
        QVERIFY_THROWS_EXCEPTION(FileError, store().adopt(lost, built, std::nullopt, std::nullopt));
        QCOMPARE(store().list(gear), QList<Run> {made});
    }

    void saveRefusesNonFiniteNumbersBeforeWritingAnything()
    {
        const Run kept = run(gear, 1);
        store().save(kept, "mesh", std::nullopt, std::nullopt);
        const QByteArray index = TestFiles::read(folder() + QStringLiteral("/index.json"));
        // JSON has no form for NaN or infinity, so an index holding such a number could not be
        // read back.
        Run bad = run(
            gear, 2, {{QStringLiteral("w"), number(std::numeric_limits<double>::quiet_NaN())}});
        QVERIFY_THROWS_EXCEPTION(
            RunStoreError, store().save(bad, "mesh", std::nullopt, std::nullopt));
        bad.values.clear();
        bad.duration = std::numeric_limits<double>::infinity();
        QVERIFY_THROWS_EXCEPTION(RunStoreError, store().update(bad));
        QVERIFY(!QFileInfo::exists(store().stlURL(bad)));
        QCOMPARE(TestFiles::read(folder() + QStringLiteral("/index.json")), index);
    }

    void updateReplacesButNeverAdds()
    {
        Run a = run(gear, 1);
        store().save(a, "m", std::nullopt, std::nullopt);
        a.pinned = true;
        store().update(a);
        QCOMPARE(store().list(gear), QList<Run> {a});
        // This run was never saved. Its id matches no record, so the call must end without an
        // error and without adding one; a late change cannot bring back a removed run.
        store().update(run(gear, 5));
        QCOMPARE(store().list(gear), QList<Run> {a});
    }

    // A record added to a stale copy of the run keeps what another writer changed meanwhile.
    void addExportKeepsOtherChanges()
    {
        const Run a = run(gear, 1);
        store().save(a, "m", std::nullopt, std::nullopt);
        // The local copy keeps its old name from here on. addExport must therefore find the stored
        // record by its id and append to that. Writing the passed run back would lose the new
        // name, and the second call would lose the first export.
        store().rename(a, QStringLiteral("Named meanwhile"));
        const ExportRecord first {at(10), QStringLiteral("stl"), QStringLiteral("/tmp/a.stl")};
        const ExportRecord second {at(20), QStringLiteral("3mf"), QStringLiteral("/tmp/a.3mf")};
        store().addExport(a, first);
        store().addExport(a, second);
        Run expected = a;
        expected.name = QStringLiteral("Named meanwhile");
        expected.exports = {first, second};
        QCOMPARE(store().list(gear), QList<Run> {expected});
        store().addExport(run(gear, 5), first);
        QCOMPARE(store().list(gear), QList<Run> {expected});
    }

    void removeDissolvesAStackOfOne()
    {
        QList<Run> runs;
        for (int i = 0; i < 5; ++i) {
            runs.append(run(gear, i));
            store().save(runs.last(), "m", std::nullopt, std::nullopt);
        }
        // Runs 0 and 1 form one stack. The next two calls build another of three, because run 4 is
        // stacked onto run 3, which already belongs to one.
        store().stack(runs[0], runs[1]);
        store().stack(runs[2], runs[3]);
        store().stack(runs[4], runs[3]);
        // Newest first the list is 4, 3, 2, 1, 0, so index 1 is run 3, a member of the stack of
        // three. Its stack is read from the stored record.
        store().renameStack(*store().list(gear)[1].stack, gear, QStringLiteral("Tall"));

        store().remove(runs[0]);
        QVERIFY(!QFileInfo::exists(store().stlURL(runs[0])));
        QList<Run> left = store().list(gear);
        QCOMPARE(left.size(), 4);
        const Run &single = left.last();
        QCOMPARE(single.id, runs[1].id);
        QVERIFY(!single.stack && !single.stackName);

        store().remove(runs[2]);
        left = store().list(gear);
        QCOMPARE(left.size(), 3);
        QCOMPARE(left[0].stack, left[1].stack);
        QCOMPARE(left[0].stackName, std::optional<QString>(QStringLiteral("Tall")));

        // A folder that is already gone still lets the record go.
        QVERIFY(QDir(QFileInfo(store().stlURL(runs[3])).path()).removeRecursively());
        store().remove(runs[3]);
        QCOMPARE(ids(store().list(gear)), (QList<QUuid> {runs[4].id, runs[1].id}));
        QVERIFY(!store().list(gear)[0].stack);
    }

    // Runs 8, 6, 4 and 2 are the unprotected ones. With a limit of two, 8 and 6 stay while 4 and 2
    // go; with none, all four go. Protected runs do not use up the limit.
    void prune_data()
    {
        QTest::addColumn<int>("keep");
        QTest::addColumn<QList<int>>("left");
        // Runs 0..8, newest is 8: 7 and 5 pinned, 3 exported, 1 stacked with 0.
        QTest::newRow("keep two") << 2 << QList<int> {8, 7, 6, 5, 3, 1, 0};
        QTest::newRow("keep none") << 0 << QList<int> {7, 5, 3, 1, 0};
        QTest::newRow("negative as none") << -3 << QList<int> {7, 5, 3, 1, 0};
        QTest::newRow("keep more than there are") << 50 << QList<int> {8, 7, 6, 5, 4, 3, 2, 1, 0};
    }
    void prune()
    {
        QFETCH(int, keep);
        QFETCH(QList<int>, left);
        QList<Run> runs;
        for (int i = 0; i < 9; ++i) {
            Run made = run(gear, i);
            made.pinned = i == 7 || i == 5;
            // The preview and imported marks give no protection: runs 6 and 4 are both gone in the
            // rows that keep none.
            made.preview = i == 6;
            made.imported = i == 4;
            if (i == 3)
                made.exports = {{at(100), QStringLiteral("stl"), QStringLiteral("/tmp/g.stl")}};
            store().save(made, "m", std::nullopt, std::nullopt);
            runs.append(made);
        }
        store().stack(runs[1], runs[0]);
        store().prune(gear, keep);
        QList<QUuid> expected;
        for (int i : left)
            expected.append(runs[i].id);
        QCOMPARE(ids(store().list(gear)), expected);
        for (const Run &made : runs)
            QCOMPARE(QFileInfo::exists(store().stlURL(made)), expected.contains(made.id));
    }

    void thumbnailsAndColours()
    {
        const Run a = run(gear, 1);
        // The run was never saved and has no folder. Setting a thumbnail must fail then and not
        // make the folder, which would be a leftover without a record.
        QVERIFY_THROWS_EXCEPTION(FileError, store().setThumbnail(a, "png"));
        QVERIFY(!QFileInfo::exists(
            folder() + QLatin1Char('/') + a.id.toString(QUuid::WithoutBraces).toUpper()));
        QCOMPARE(store().colours(a, 12), std::nullopt);
        // Setting colours does create the folder, which is why the thumbnail call that failed
        // above succeeds below.
        store().setColours(twoColours(12), a);
        QCOMPARE(store().colours(a, 12), twoColours(12));
        // Colours belong to a number of triangles. Asking with 13 for a file made for 12 gives
        // nothing, so colours cannot be laid over a mesh they do not fit.
        QCOMPARE(store().colours(a, 13), std::nullopt);
        store().setThumbnail(a, "new png");
        QCOMPARE(TestFiles::read(store().thumbnailURL(a)), QByteArray("new png"));
        QVERIFY(TestFiles::write(store().coloursURL(a), "WXC1 broken"));
        QCOMPARE(store().colours(a, 12), std::nullopt);
    }

    void aRecordWhoseFolderLacksFilesStillWorks()
    {
        const Run a = run(gear, 1);
        const Run b = run(gear, 2);
        store().save(a, "m", QByteArray("png"), twoColours(12));
        store().save(b, "m", std::nullopt, std::nullopt);
        QVERIFY(QFile::remove(store().stlURL(a)));
        QVERIFY(QFile::remove(store().coloursURL(a)));
        // Run a has lost two files, and run b now loses its whole folder. The listing must still
        // give both, since it rests on the index and not on the folders.
        QVERIFY(QDir(QFileInfo(store().stlURL(b)).path()).removeRecursively());
        QCOMPARE(store().list(gear), (QList<Run> {b, a}));
        QCOMPARE(store().colours(a, 12), std::nullopt);
        // A thumbnail needs the run's folder, while a new name needs the index alone, so the first
        // call fails and the second works for the same run.
        QVERIFY_THROWS_EXCEPTION(FileError, store().setThumbnail(b, "png"));
        store().rename(b, QStringLiteral("still here"));
        QCOMPARE(store().list(gear)[0].name, std::optional<QString>(QStringLiteral("still here")));
        store().prune(gear, 0);
        QVERIFY(store().list(gear).isEmpty());
    }

    void damagedIndexIsSetAsideNotOverwritten_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("readable");
        QTest::newRow("one bad record") << "index-one-bad-record.json" << 2;
        QTest::newRow("cut short") << "index-cut-short.json" << 0;
    }
    void damagedIndexIsSetAsideNotOverwritten()
    {
        QFETCH(QString, fixture);
        QFETCH(int, readable);
        const QByteArray damaged
            = TestFiles::read(QStringLiteral(TOLVAN_FIXTURES "/Library/") + fixture);
        QVERIFY(damaged.size() > 100);
        QVERIFY(QDir().mkpath(folder()));
        const QString index = folder() + QStringLiteral("/index.json");
        const QString aside = folder() + QStringLiteral("/index.broken.json");
        QVERIFY(TestFiles::write(index, damaged));

        // Readers show what can be read and change nothing.
        QCOMPARE(store().list(gear).size(), readable);
        QCOMPARE(TestFiles::read(index), damaged);

        // The large number makes this run newer than the records from the fixture, so it must come
        // first in the list afterwards.
        const Run added = run(gear, 1e9);
        store().save(added, "m", std::nullopt, std::nullopt);
        QCOMPARE(TestFiles::read(aside), damaged);
        const QList<Run> after = store().list(gear);
        QCOMPARE(after.size(), readable + 1);
        QCOMPARE(after.first(), added);

        // The next changes leave the set-aside file alone.
        store().prune(gear, 0);
        store().remove(added);
        QCOMPARE(TestFiles::read(aside), damaged);

        // A second damaged index goes beside the first.
        QVERIFY(TestFiles::write(index, "[{\"id\": 1}]"));
        // No record holds this run by now, yet the update still sets the damaged index aside and
        // writes a fresh one, here an empty array. The number in the new name keeps the earlier
        // set-aside file from being overwritten.
        store().update(added);
        QCOMPARE(TestFiles::read(aside), damaged);
        QCOMPARE(TestFiles::read(folder() + QStringLiteral("/index.broken-2.json")),
            QByteArray("[{\"id\": 1}]"));
        QCOMPARE(TestFiles::read(index), QByteArray("[\n]\n"));
    }

    void oddIndexIsRefusedAndLeftAsItIs_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a named pipe") << true << QStringLiteral("It is not a regular file.");
        // The cap is 16 GiB, 16 × 1024³ = 17179869184 bytes, and the file is made one byte longer.
        QTest::newRow("past the cap")
            << false
            << QStringLiteral("It is 17179869185 bytes, past the limit of 17179869184 bytes.");
    }
    void oddIndexIsRefusedAndLeftAsItIs()
    {
        QFETCH(bool, pipe);
        QFETCH(QString, reason);
        QVERIFY(QDir().mkpath(folder()));
        const QString index = folder() + QStringLiteral("/index.json");
        QVERIFY(pipe ? TestFiles::makeFifo(index)
                     : TestFiles::makeSparse(index, RunIndex::maxLegacyFile + 1));
        const QDateTime modified = QFileInfo(index).lastModified();

        // A pipe without a writer would hold a blocking reader here until the test times out.
        QVERIFY(store().list(gear).isEmpty());
        const Run added = run(gear, 1);
        QCOMPARE(failureOf([&] { store().save(added, "m", std::nullopt, std::nullopt); }),
            QStringLiteral("Cannot read the build history's index “%1”. %2 It was left as it is.")
                .arg(index, reason));
        QVERIFY_THROWS_EXCEPTION(RunStoreError, store().update(added));
        QVERIFY_THROWS_EXCEPTION(RunStoreError, store().remove(added));
        QVERIFY(!store().moveHistory(gear, QStringLiteral("/tmp/moved.scad")));

        // Nothing was set aside, written or left behind, and the index is the file it was.
        QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList {QStringLiteral("index.json")});
        QCOMPARE(TestFiles::isFifo(index), pipe);
        if (!pipe)
            QCOMPARE(QFileInfo(index).size(), RunIndex::maxLegacyFile + 1);
        QCOMPARE(QFileInfo(index).lastModified(), modified);
    }

    // Past the size an index is read whole at, it is read record by record; one that is no JSON
    // there is damaged like a small one, so it is set aside, whole, before the next write.
    void largeDamagedIndexIsSetAsideNotRefused()
    {
        QVERIFY(QDir().mkpath(folder()));
        const QString index = folder() + QStringLiteral("/index.json");
        // The unwritten bytes read as zeros, which is no JSON, and the length is one byte past the
        // limit for reading an index whole.
        QVERIFY(TestFiles::makeSparse(index, RunIndex::maxFile + 1));
        QCOMPARE(RunIndex::read(index).state, RunIndex::Contents::State::damaged);
        const Run added = run(gear, 1);
        store().save(added, "m", std::nullopt, std::nullopt);
        QCOMPARE(store().list(gear), QList<Run> {added});
        QCOMPARE(QFileInfo(folder() + QStringLiteral("/index.broken.json")).size(),
            RunIndex::maxFile + 1);
    }

    void sweepRemovesOnlyOldLeftoversOfTheStore()
    {
        const Run held = run(gear, 1);
        store().save(held, "m", std::nullopt, std::nullopt);
        const QString heldFolder = QFileInfo(store().stlURL(held)).path();
        // Makes what a save cut off midway can leave: a folder named like a run's, holding a mesh,
        // that no record knows.
        const auto orphan = [](const QString &history) {
            const QString path = history + QLatin1Char('/')
                + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            TestFiles::write(path + QStringLiteral("/mesh.stl"), "half");
            return path;
        };
        const QString oldOrphan = orphan(folder());
        const QString freshOrphan = orphan(folder());
        // The temporary name is a dot, the final file's name, the mark and six characters. The
        // final name has to be one of the store's own, which is why the same mark on notes.txt
        // further down does not make that file a leftover.
        const QString oldIndexTemporary = folder() + QStringLiteral("/.index.json.tolvan-Ab12Cd");
        const QString freshIndexTemporary = folder() + QStringLiteral("/.index.json.tolvan-Zz99yY");
        const QString oldMeshTemporary = heldFolder + QStringLiteral("/.mesh.stl.tolvan-Qw12Er");
        const QString foreignFile = folder() + QStringLiteral("/notes.txt");
        const QString foreignTemporary = folder() + QStringLiteral("/.notes.txt.tolvan-Ab12Cd");
        const QString foreignFolder = folder() + QStringLiteral("/keep");
        // toString gives lower case, so this folder looks like a run's but is not spelled as the
        // store spells it, and must stay.
        const QString lowerCaseFolder
            = folder() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
        for (const QString &file : {oldIndexTemporary, freshIndexTemporary, oldMeshTemporary,
                 foreignFile, foreignTemporary})
            QVERIFY(TestFiles::write(file, "x"));
        QVERIFY(QDir().mkpath(foreignFolder) && QDir().mkpath(lowerCaseFolder));
        // A history without an index holds no run; one whose index is damaged may hold any.
        const QString unindexed = store().root() + QStringLiteral("/unindexed-0000");
        const QString unindexedOrphan = orphan(unindexed);
        const QString damaged = store().root() + QStringLiteral("/damaged-0000");
        const QString damagedOrphan = orphan(damaged);
        QVERIFY(TestFiles::write(damaged + QStringLiteral("/index.json"), "[{"));
        // The times are set after the files are written, since a new entry renews its folder's
        // time. The held run's folder is made old as well, so that its record, not its age, is
        // what saves it.
        for (const QString &path :
            {heldFolder, oldOrphan, oldIndexTemporary, oldMeshTemporary, foreignFile,
                foreignTemporary, foreignFolder, lowerCaseFolder, unindexedOrphan, damagedOrphan})
            QVERIFY2(makeOld(path), qPrintable(path));

        store().sweep();
        for (const QString &gone :
            {oldOrphan, oldIndexTemporary, oldMeshTemporary, unindexedOrphan})
            QVERIFY2(!QFileInfo::exists(gone), qPrintable(gone));
        for (const QString &kept : {freshOrphan, freshIndexTemporary, foreignFile, foreignTemporary,
                 foreignFolder, lowerCaseFolder, damagedOrphan})
            QVERIFY2(QFileInfo::exists(kept), qPrintable(kept));
        QCOMPARE(store().list(gear), QList<Run> {held});
        QCOMPARE(TestFiles::read(store().stlURL(held)), QByteArray("m"));
    }

    void missingIndexIsNoDamage()
    {
        store().save(run(gear, 1), "m", std::nullopt, std::nullopt);
        // The first save finds no index, and this must not count as damage: an index.broken.json
        // beside the new index would show up in this list.
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList {QStringLiteral("index.json")});
    }
};

TOLVAN_TEST_MAIN(RunStoreTest)
#include "tst_runstore.moc"
