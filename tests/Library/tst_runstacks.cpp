/*
 * Exercises the changes RunStore makes to saved runs: stacks, names, notes, pins, pruning and
 * moving a history to another script path. Each test saves runs, keeps the returned copies, calls
 * the store and reads the records again. The copies soon differ from what is on disk, and many
 * tests pass them on purpose, since callers may hold old ones too. Where nothing may change, the
 * raw bytes of the index are compared before and after.
 */
#include "TestFiles.h"
#include "TolvanTest.h"

#include "RunTestSupport.h"

#include "WexaCore/Library/RunStore.h"

#include <QDir>
#include <QFile>

using namespace RunTestSupport;

namespace {

// Nothing is created at this path; the tests use it only to name a history.
const QString gear = QStringLiteral("/tmp/gear.scad");

} // namespace

class RunStacksTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Each call makes a new RunStore over the same folder, so what one call leaves for the next
    // has to come from disk.
    RunStore store() const { return RunStore(m_dir.filePath(QStringLiteral("runs"))); }

    // Saves `count` runs of the script, newest last, and returns them.
    QList<Run> saved(int count, const QString &script = gear) const
    {
        QList<Run> runs;
        for (int i = 0; i < count; ++i) {
            // The index is also the run's time offset, so runs[0] is the oldest and the last one
            // the newest. Pruning depends on this.
            runs.append(run(script, i));
            store().save(runs.last(), "mesh", std::nullopt, std::nullopt);
        }
        return runs;
    }
    // Reads the current record with this run's id, since the copy in the test does not follow the
    // store. An id that is not found gives a default Run.
    Run stored(const Run &run) const
    {
        for (const Run &candidate : store().list(run.scriptPath)) {
            if (candidate.id == run.id)
                return candidate;
        }
        return {};
    }
    QByteArray index(const QString &script = gear) const
    {
        return TestFiles::read(store().root() + QLatin1Char('/') + RunStore::key(script)
            + QStringLiteral("/index.json"));
    }

private Q_SLOTS:
    // Qt Test calls this before each test and each data row. The temporary folder is shared by the
    // whole class, so without it runs of one test would show up in the next.
    void init() { QDir(store().root()).removeRecursively(); }

    void droppingOntoItselfOrAnotherScriptChangesNothing()
    {
        const QList<Run> runs = saved(2);
        const Run other = saved(1, QStringLiteral("/tmp/other.scad")).first();
        const std::optional<QUuid> stack = store().stack(runs[0], runs[1]);
        QVERIFY(stack);
        const QByteArray before = index();
        // The first argument is the run being dropped, the second its target. Dropped onto itself,
        // a run reports the stack it is already in.
        QCOMPARE(store().stack(runs[0], stored(runs[0])), stack);
        // A run of another script cannot join; the answer is the target's stack, unchanged.
        QCOMPARE(store().stack(other, stored(runs[1])), stack);
        // The copy in runs[0] was made before stacking and holds no stack, so here there is none
        // to report.
        QCOMPARE(store().stack(runs[0], runs[0]), std::nullopt);
        QCOMPARE(index(), before);
    }

    void twoLooseRunsMakeANewStackWithoutName()
    {
        const QList<Run> runs = saved(3);
        const std::optional<QUuid> stack = store().stack(runs[0], runs[1]);
        QVERIFY(stack && !stack->isNull());
        QCOMPARE(stored(runs[0]).stack, stack);
        QCOMPARE(stored(runs[1]).stack, stack);
        QCOMPARE(stored(runs[0]).stackName, std::nullopt);
        // The third run was not part of the call and stays loose.
        QCOMPARE(stored(runs[2]).stack, std::nullopt);
    }

    void aRunJoinsANamedStack()
    {
        const QList<Run> runs = saved(3);
        const QUuid stack = *store().stack(runs[0], runs[1]);
        store().renameStack(stack, gear, QStringLiteral("  Tall "));
        QCOMPARE(store().stack(runs[2], stored(runs[1])), std::optional<QUuid>(stack));
        // The stack's name is stored in each member's record, so the run that joins last must
        // receive it as well, already trimmed.
        for (const Run &run : runs) {
            QCOMPARE(stored(run).stack, std::optional<QUuid>(stack));
            QCOMPARE(stored(run).stackName, std::optional<QString>(QStringLiteral("Tall")));
        }
    }

    void stacksMerge_data()
    {
        QTest::addColumn<bool>("targetNamed");
        QTest::newRow("target's name wins") << true;
        QTest::newRow("moving stack's name when the target has none") << false;
    }
    void stacksMerge()
    {
        QFETCH(bool, targetNamed);
        const QList<Run> runs = saved(6);
        const QUuid a = *store().stack(runs[0], runs[1]);
        // The copy of runs[1] knows of no stack, yet the result is a: for a real drop the target's
        // stack is taken from the store.
        QCOMPARE(store().stack(runs[2], runs[1]), std::optional<QUuid>(a));
        const QUuid b = *store().stack(runs[3], runs[4]);
        store().renameStack(a, gear, QStringLiteral("A"));
        if (targetNamed)
            store().renameStack(b, gear, QStringLiteral("B"));
        // Stack a holds runs 0 to 2 and b holds 3 and 4. Dropping one member of a moves all of
        // them, so runs 0 to 4 end up in b.
        QCOMPARE(store().stack(runs[0], runs[3]), std::optional<QUuid>(b));
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(stored(runs[i]).stack, std::optional<QUuid>(b));
            // The target's name wins when it has one. Otherwise the moving stack's name is kept,
            // so that merging does not lose it.
            QCOMPARE(stored(runs[i]).stackName,
                std::optional<QString>(targetNamed ? QStringLiteral("B") : QStringLiteral("A")));
        }
        QCOMPARE(stored(runs[5]).stack, std::nullopt);
    }

    void aRunNoLongerStoredGivesNothing()
    {
        const QList<Run> runs = saved(2);
        const QByteArray before = index();
        // This run was never saved, so there is no record to put into a stack.
        QCOMPARE(store().stack(run(gear, 9), runs[0]), std::nullopt);
        QCOMPARE(index(), before);
    }

    void unstack_data()
    {
        QTest::addColumn<int>("members");
        QTest::newRow("out of two dissolves") << 2;
        QTest::newRow("out of three keeps two") << 3;
    }
    void unstack()
    {
        QFETCH(int, members);
        const QList<Run> runs = saved(members);
        // Every other run is dropped onto runs[0], which makes one stack of all members.
        for (int i = 1; i < members; ++i)
            store().stack(runs[i], runs[0]);
        store().renameStack(*stored(runs[0]).stack, gear, QStringLiteral("S"));
        store().unstack(runs[0]);
        QCOMPARE(stored(runs[0]).stack, std::nullopt);
        QCOMPARE(stored(runs[0]).stackName, std::nullopt);
        for (int i = 1; i < members; ++i) {
            // A stack needs at least two runs. Out of two, the one left behind loses its stack and
            // name too; out of three, the remaining two keep both.
            QCOMPARE(stored(runs[i]).stack.has_value(), members > 2);
            QCOMPARE(stored(runs[i]).stackName.has_value(), members > 2);
        }
        const QByteArray before = index();
        // Taking out a run that is in no stack changes nothing in the file.
        store().unstack(runs[0]);
        QCOMPARE(index(), before);
    }

    void namesAndNotes()
    {
        const QList<Run> runs = saved(2);
        const QUuid stack = *store().stack(runs[0], runs[1]);
        store().renameStack(stack, gear, QStringLiteral("Tall"));
        // A blank name removes the stack's name from all its members.
        store().renameStack(stack, gear, QStringLiteral("   "));
        QCOMPARE(stored(runs[0]).stackName, std::nullopt);
        QCOMPARE(stored(runs[1]).stackName, std::nullopt);

        store().rename(runs[0], QStringLiteral("  Tall  "));
        QCOMPARE(stored(runs[0]).name, std::optional<QString>(QStringLiteral("Tall")));
        // A name that is too long is cut to 40 characters, not refused as a project name would be.
        store().rename(runs[0], QString(45, QLatin1Char('n')));
        QCOMPARE(stored(runs[0]).name, std::optional<QString>(QString(40, QLatin1Char('n'))));
        store().rename(runs[0], QStringLiteral("\n"));
        QCOMPARE(stored(runs[0]).name, std::nullopt);

        // Blanks and line breaks are removed at the ends of a note, but the break between its
        // lines stays.
        store().setNote(runs[1], QStringLiteral("\n a\nb \n"));
        QCOMPARE(stored(runs[1]).note, std::optional<QString>(QStringLiteral("a\nb")));
        store().setNote(runs[1], QStringLiteral("\n\n"));
        QCOMPARE(stored(runs[1]).note, std::nullopt);

        // Only the id and the script path of the given run count.
        Run stale = runs[1];
        // The changed pin exists only in this copy. Renaming through it must not carry the pin
        // into the store.
        stale.pinned = true;
        store().rename(stale, QStringLiteral("x"));
        QVERIFY(!stored(runs[1]).pinned);
    }

    // Each call changes its one field of the stored record, whatever the caller's copy holds:
    // the copy here was read before another writer named, noted, exported and pinned the build.
    void oneFieldChangesOverAStaleCopy_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("pin") << QStringLiteral("pin");
        QTest::newRow("unpin") << QStringLiteral("unpin");
        QTest::newRow("note") << QStringLiteral("note");
        QTest::newRow("name") << QStringLiteral("name");
    }

    void oneFieldChangesOverAStaleCopy()
    {
        QFETCH(QString, change);
        const Run stale = saved(2).first();
        Run current = stored(stale);
        current.name = QStringLiteral("Other");
        current.note = QStringLiteral("Kept");
        // The unpin row needs a stored run that is pinned. The stale copy is not, so the call must
        // not conclude from it that there is nothing to do.
        current.pinned = change == QStringLiteral("unpin");
        current.exports.append({at(9), QStringLiteral("stl"), QStringLiteral("/tmp/out.stl")});
        // This writes the whole record, which makes the stored run differ from stale in several
        // fields at once.
        store().update(current);

        Run expected = current;
        if (change == QStringLiteral("pin")) {
            store().setPinned(stale, true);
            expected.pinned = true;
        } else if (change == QStringLiteral("unpin")) {
            store().setPinned(stale, false);
            expected.pinned = false;
        } else if (change == QStringLiteral("note")) {
            store().setNote(stale, QStringLiteral(" New "));
            expected.note = QStringLiteral("New");
        } else {
            store().rename(stale, QStringLiteral("Tall"));
            expected.name = QStringLiteral("Tall");
        }
        // Comparing the full record shows that the other writer's fields survived, not only that
        // the one field changed.
        QCOMPARE(stored(stale), expected);
        QCOMPARE(store().list(gear).size(), 2);
    }

    // A pinned build outlives pruning; unpinned again, it goes like any other.
    void pinningKeepsABuildFromPruning()
    {
        const QList<Run> runs = saved(3);
        store().setPinned(runs[0], true);
        // The limit of 1 counts unpinned runs only: runs[2] is kept as the newest, runs[1] goes,
        // and the pinned runs[0] stays on top of that, which makes two.
        store().prune(gear, 1);
        QCOMPARE(store().list(gear).size(), 2);
        QVERIFY(stored(runs[0]).pinned);
        store().setPinned(runs[0], false);
        store().prune(gear, 1);
        const QList<Run> left = store().list(gear);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().id, runs[2].id);
    }

    void pinningARunNoLongerStoredChangesNothing()
    {
        const QList<Run> runs = saved(1);
        const QByteArray before = index();
        // An unknown run must not be added by pinning it, and unpinning a run that is not pinned
        // must leave the file as it is.
        store().setPinned(run(gear, 5), true);
        store().setPinned(runs[0], false);
        QCOMPARE(index(), before);
    }

    void moveHistory()
    {
        const QString from = QStringLiteral("/home/u/Old/src/main.scad");
        const QString to = QStringLiteral("/home/u/New/src/main.scad");
        const QList<Run> runs = saved(3, from);
        const QString oldFolder = store().root() + QLatin1Char('/') + RunStore::key(from);
        const QString newFolder = store().root() + QLatin1Char('/') + RunStore::key(to);
        // The names are noted before the move, to check later that the run folders arrived under
        // the same names.
        const QStringList runFolders = QDir(oldFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

        // False means that nothing was moved, here because both paths are the same or because the
        // source has no history.
        QVERIFY(!store().moveHistory(from, from));
        QVERIFY(!store().moveHistory(QStringLiteral("/tmp/none.scad"), to));
        QVERIFY(store().moveHistory(from, to));
        QVERIFY(!QFileInfo::exists(oldFolder));
        QCOMPARE(QDir(newFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), runFolders);
        const QList<Run> moved = store().list(to);
        QCOMPARE(moved.size(), 3);
        // Moving the folder is not enough: each record must name the new script, and its mesh must
        // be found from there.
        for (const Run &run : moved) {
            QCOMPARE(run.scriptPath, to);
            QVERIFY(QFileInfo::exists(store().stlURL(run)));
        }
        QVERIFY(store().list(from).isEmpty());

        // A path whose history exists already is never overwritten.
        saved(1, from);
        const QByteArray before = index(to);
        // The target has a history by now, so the move is refused; its index keeps its bytes and
        // the source keeps its run.
        QVERIFY(!store().moveHistory(from, to));
        QCOMPARE(index(to), before);
        QCOMPARE(store().list(from).size(), 1);
        // The store's root holds only folders. Hidden files are listed too, so that a leftover
        // from moving would be noticed.
        QCOMPARE(QDir(store().root()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void moveKeepsADamagedIndexAside()
    {
        const QString from = QStringLiteral("/tmp/a.scad");
        const QString to = QStringLiteral("/tmp/b.scad");
        saved(1, from);
        const QString folder = store().root() + QLatin1Char('/') + RunStore::key(from);
        // The list is never closed, so this text cannot be parsed and no script path in it can be
        // rewritten.
        QVERIFY(
            TestFiles::write(folder + QStringLiteral("/index.json"), "[{\"id\": \"not a run\"}"));
        QVERIFY(store().moveHistory(from, to));
        // The move goes ahead all the same. The unreadable bytes are kept under another name in
        // the new folder, and the new path lists no runs.
        QCOMPARE(TestFiles::read(store().root() + QLatin1Char('/') + RunStore::key(to)
                     + QStringLiteral("/index.broken.json")),
            QByteArray("[{\"id\": \"not a run\"}"));
        QVERIFY(store().list(to).isEmpty());
    }
};

TOLVAN_TEST_MAIN(RunStacksTest)
#include "tst_runstacks.moc"
