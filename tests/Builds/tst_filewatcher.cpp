/*
 * Checks that the watcher signals changes made to a file while it runs, and stays quiet about
 * those made before a start or after a stop. Each test begins with a freshly written, back-dated
 * file, changes it and waits on a signal spy.
 */
#include "TolvanTest.h"

#include "WexaCore/Builds/FileWatcher.h"
#include "WexaCore/Support/AtomicFile.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/time.h>

class TestFileWatcher : public QObject
{
    Q_OBJECT

private:
    static constexpr int interval = 100;
    // One interval, the leeway of a poll and a margin for a loaded machine.
    static constexpr int within = 3 * interval + 400;

    QTemporaryDir m_folder;

    QString file() const { return m_folder.path() + QStringLiteral("/watched.scad"); }

    // The file is closed when `out` goes out of scope, so the bytes are on disk before the caller
    // starts waiting.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }

    // Sets the modification time, so a rewrite within one clock tick still shows.
    static void touch(const QString &path, qint64 secondsAgo)
    {
        const timeval times[2] = {{time(nullptr) - secondsAgo, 0}, {time(nullptr) - secondsAgo, 0}};
        QCOMPARE(::utimes(QFile::encodeName(path).constData(), times), 0);
    }

private Q_SLOTS:
    // The date is put 100 seconds back, so a later write differs in date even when the size stays
    // the same, as from cube(1) to cube(2).
    void init()
    {
        write(file(), "cube(1);\n");
        touch(file(), 100);
    }

    void outsideChangeDeleteAndReplaceAreReported()
    {
        FileWatcher watcher(file(), interval);
        QSignalSpy spy(&watcher, &FileWatcher::changed);
        watcher.start();
        QVERIFY(!spy.wait(3 * interval));

        write(file(), "cube(2);\n");
        QVERIFY(spy.wait(within));
        QCOMPARE(spy.count(), 1);

        QFile::remove(file());
        QVERIFY(spy.wait(within));
        QCOMPARE(spy.count(), 2);

        write(file(), "cube(3);\n");
        QVERIFY(spy.wait(within));
        QCOMPARE(spy.count(), 3);

        // An atomic save: a new file renamed over the old one.
        touch(file(), 50);
        // The new date is itself a change, the fourth. Waiting for it here keeps it apart from the
        // atomic save, which is the fifth.
        QVERIFY(spy.wait(within));
        AtomicFile::write(file(), "cube(4);\n");
        QVERIFY(spy.wait(within));
        QCOMPARE(spy.count(), 5);
        QVERIFY(!spy.wait(3 * interval));
    }

    void sameSizeNewDateIsAChange()
    {
        FileWatcher watcher(file(), interval);
        QSignalSpy spy(&watcher, &FileWatcher::changed);
        watcher.start();
        touch(file(), 10);
        QVERIFY(spy.wait(within));
    }

    // Each start takes the file as it then is, so edits made while stopped are not reported later.
    // Starting or stopping twice does no harm.
    void changeBeforeStartIsNotReported()
    {
        FileWatcher watcher(file(), interval);
        QSignalSpy spy(&watcher, &FileWatcher::changed);
        write(file(), "cube(22);\n");
        watcher.start();
        watcher.start();
        QVERIFY(!spy.wait(4 * interval));
        watcher.stop();
        watcher.stop();
        QVERIFY(!watcher.isRunning());
        write(file(), "cube(333);\n");
        QVERIFY(!spy.wait(4 * interval));
        watcher.start();
        QVERIFY(!spy.wait(3 * interval));
        write(file(), "cube(4444);\n");
        QVERIFY(spy.wait(within));
    }
};

TOLVAN_TEST_MAIN(TestFileWatcher)
#include "tst_filewatcher.moc"
