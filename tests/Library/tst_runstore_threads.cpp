/*
 * Checks that a history survives writers that overlap and writers that died. The first test runs
 * two stores over one folder in two threads and looks for lost changes. The others leave a lock
 * file in the store's root before a save: one naming a process that has ended, an empty one, and
 * one from a killed helper program. The save has to take the lock over in time, keep its run and
 * remove the lock file.
 */
#include "TestFiles.h"
#include "TolvanTest.h"

#include "RunTestSupport.h"

#include "WexaCore/Library/HistoryLock.h"
#include "WexaCore/Library/RunStore.h"

#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSysInfo>
#include <QThread>

#include <atomic>
#include <memory>
#include <signal.h>

using namespace RunTestSupport;

class RunStoreThreadsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A batch saves from a worker while the window reads, renames, pins and prunes one history:
    // every change reads and writes the index, so without one writer at a time records vanish.
    void workerSavesWhileTheWindowChangesLoseNothing()
    {
        QTemporaryDir dir;
        const QString script = QStringLiteral("/tmp/gear.scad");
        const RunStore window(dir.filePath(QStringLiteral("runs")));
        Run kept = run(script, 0);
        kept.pinned = true;
        window.save(kept, "mesh", std::nullopt, std::nullopt);

        constexpr int batch = 120;
        QList<Run> saved;
        for (int i = 0; i < batch; ++i)
            saved.append(run(script, i + 1, {{QStringLiteral("i"), number(i)}}));
        std::atomic<bool> done = false;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            // The worker has a store of its own over the same folder, so keeping the writers apart
            // cannot rest on a lock held inside one store object.
            const RunStore batchStore(dir.filePath(QStringLiteral("runs")));
            for (const Run &made : std::as_const(saved))
                batchStore.save(made, "mesh", QByteArray("png"), std::nullopt);
            done = true;
        }));
        worker->start();
        // A failed check returns early; the worker must not outlive the data it uses.
        const auto join = qScopeGuard([&worker] { worker->wait(); });

        int rounds = 0;
        while (!done || rounds < 3) {
            ++rounds;
            QVERIFY(!window.list(script).isEmpty());
            // The three setters are passed the same old copy of the run. Each must change its own
            // field in the stored record, or the rename would undo the note.
            window.setNote(kept, QStringLiteral("round %1").arg(rounds));
            // The limit of 130 is above the 121 runs there can be, so the prune takes its turn as
            // a writer without removing a run, even in rounds where the kept run is unpinned.
            window.prune(script, batch + 10);
            window.rename(kept, QStringLiteral("kept %1").arg(rounds));
            window.setPinned(kept, rounds % 2 == 1);
        }
        QVERIFY(worker->wait(60'000));

        const QList<Run> listed = window.list(script);
        // The worker's 120 and the kept run make 121. With this count, finding every saved id and
        // the kept one leaves no room for a duplicate.
        QCOMPARE(listed.size(), batch + 1);
        QSet<QUuid> ids;
        for (const Run &made : listed)
            ids.insert(made.id);
        for (const Run &made : std::as_const(saved))
            QVERIFY(ids.contains(made.id));
        const Run &last = listed.last();
        QCOMPARE(last.id, kept.id);
        QCOMPARE(last.note, std::optional<QString>(QStringLiteral("round %1").arg(rounds)));
        QCOMPARE(last.name, std::optional<QString>(QStringLiteral("kept %1").arg(rounds)));
        QCOMPARE(last.pinned, rounds % 2 == 1);
        // No lock file stays behind.
        QCOMPARE(QDir(window.root()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A writer that died holding the lock must not lock the history for good.
    void aLockLeftByAGoneProcessIsTakenOver()
    {
        QTemporaryDir dir;
        const QString script = QStringLiteral("/tmp/gear.scad");
        const RunStore store(dir.filePath(QStringLiteral("runs")));
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForStarted());
        // Read before the wait for the end, because QProcess reports 0 once the process has
        // finished.
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QVERIFY(QDir().mkpath(store.root()));
        QFile lock(
            store.root() + QStringLiteral("/.") + RunStore::key(script) + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // This follows the text QLockFile writes: process id, program name and host name on lines
        // of their own. The host has to be this machine's, as a process id says nothing about a
        // process elsewhere.
        lock.write(QByteArray::number(pid) + "\ntst_runstore_threads\n"
            + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();

        QElapsedTimer timer;
        timer.start();
        store.save(run(script, 1), "mesh", std::nullopt, std::nullopt);
        QVERIFY(timer.elapsed() < 5'000);
        QCOMPARE(store.list(script).size(), 1);
        QVERIFY(!lock.exists());
    }

    // A writer killed between making the lock file and writing its name leaves it empty.
    void anEmptyLockIsTakenOver()
    {
        QTemporaryDir dir;
        const QString script = QStringLiteral("/tmp/gear.scad");
        const RunStore store(dir.filePath(QStringLiteral("runs")));
        const QString lockPath
            = store.root() + QStringLiteral("/.") + RunStore::key(script) + QStringLiteral(".lock");
        QVERIFY(TestFiles::write(lockPath, {}));

        QElapsedTimer timer;
        timer.start();
        store.save(run(script, 1), "mesh", std::nullopt, std::nullopt);
        // An empty lock names no process that could be looked up, so its age has to decide. The
        // limit is the abandonment time plus three seconds for the save itself.
        QVERIFY(timer.elapsed() < HistoryLock::abandonedAfterMilliseconds + 3'000);
        QCOMPARE(store.list(script).size(), 1);
        QVERIFY(!QFileInfo::exists(lockPath));
    }

    // A real writer holds the lock and is killed outright; the next writer takes over at once.
    void theLockOfAKilledWriterIsTakenOver()
    {
        QTemporaryDir dir;
        const QString script = QStringLiteral("/tmp/gear.scad");
        const RunStore store(dir.filePath(QStringLiteral("runs")));
        const QString lockPath
            = store.root() + QStringLiteral("/.") + RunStore::key(script) + QStringLiteral(".lock");
        QProcess holder;
        holder.start(QStringLiteral(TOLVAN_LOCK_HOLDER), {lockPath});
        QVERIFY(holder.waitForReadyRead(10'000));
        QCOMPARE(holder.readAllStandardOutput(), QByteArray("locked\n"));
        QLockFile held(lockPath);
        QVERIFY(!held.tryLock(0));

        // SIGKILL cannot be caught, so the helper gets no chance to delete its lock file.
        QVERIFY(::kill(pid_t(holder.processId()), SIGKILL) == 0);
        // Waiting also reaps the helper. As a zombie its process id would still count as existing,
        // and the lock would look held.
        QVERIFY(holder.waitForFinished(10'000));
        QVERIFY(QFileInfo::exists(lockPath));
        QElapsedTimer timer;
        timer.start();
        store.save(run(script, 1), "mesh", std::nullopt, std::nullopt);
        QVERIFY(timer.elapsed() < 5'000);
        QCOMPARE(store.list(script).size(), 1);
        QVERIFY(!QFileInfo::exists(lockPath));
    }
};

TOLVAN_TEST_MAIN(RunStoreThreadsTest)
#include "tst_runstore_threads.moc"
