// A rename or a copy of a project killed outright at a step it shows on disk, and the next start
// of the window model over what it left. The rename and the copy run for real in a process of
// their own (project_step), killed with SIGKILL; a history lock the test holds, as another writer
// would, keeps the rename at the step until the kill.

#include "Library/RunTestSupport.h"
#include "StudioFixture.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Library/HistoryLock.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Support/AtomicFile.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using StudioTest::Home;

namespace {

const QStringList scriptNames {QStringLiteral("main.scad"), QStringLiteral("b.scad")};

// Waits, looking as often as it can, until `reached` holds; false after `seconds`.
bool reachedWithin(const std::function<bool()> &reached, int seconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        if (reached())
            return true;
    }
    return reached();
}

bool killOutright(QProcess &child)
{
    const bool killed = ::kill(pid_t(child.processId()), SIGKILL) == 0;
    return child.waitForFinished(10000) && killed;
}

// Sets the times of the item and, in a folder, of everything in it (links not followed) to
// `seconds` ago.
void age(const QString &path, qint64 seconds)
{
    const qint64 then = QDateTime::currentSecsSinceEpoch() - seconds;
    const struct timespec times[2] = {{time_t(then), 0}, {time_t(then), 0}};
    QStringList items {path};
    QDirIterator walk(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (walk.hasNext())
        items.append(walk.next());
    for (const QString &item : std::as_const(items))
        ::utimensat(AT_FDCWD, QFile::encodeName(item).constData(), times, AT_SYMLINK_NOFOLLOW);
}

qint64 bytesUnder(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
        QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        bytes += walk.fileInfo().size();
    }
    return bytes;
}

// The hidden folders of the library named as a copy of `name` is staged.
QStringList stagingOf(const QString &library, const QString &name)
{
    return QDir(library).entryList({QStringLiteral(".") + name + QStringLiteral("-copy-*")},
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The project is under one name only, and each of its scripts has its own history under that
// name, whose build's mesh is there: nothing is hidden under the other name.
void agree(const QString &library, const RunStore &store)
{
    const bool renamed = QFileInfo(library + QStringLiteral("/Cog")).isDir();
    QCOMPARE(QFileInfo::exists(library + QStringLiteral("/Gear")), !renamed);
    const QString name = renamed ? QStringLiteral("Cog") : QStringLiteral("Gear");
    const QString other = renamed ? QStringLiteral("Gear") : QStringLiteral("Cog");
    for (const QString &script : scriptNames) {
        const QString path = library + QLatin1Char('/') + name + QStringLiteral("/src/") + script;
        const QList<Run> runs = store.list(path);
        QVERIFY2(runs.size() == 1, qPrintable(path + QStringLiteral(" lists no build")));
        QCOMPARE(runs.first().scriptPath, path);
        QVERIFY(QFileInfo::exists(store.stlURL(runs.first())));
        const QString hidden
            = library + QLatin1Char('/') + other + QStringLiteral("/src/") + script;
        QVERIFY2(!QFileInfo::exists(store.root() + QLatin1Char('/') + RunStore::key(hidden)),
            qPrintable(hidden + QStringLiteral(" keeps a history")));
    }
    // Nothing but the histories and their lock files is left in the store, and the temporary
    // file of a write that was killed, which the sweep takes once it is old.
    for (const QString &file : QDir(store.root()).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(file.endsWith(QStringLiteral(".lock")) || AtomicFile::temporaryTarget(file),
            qPrintable(file));
}

// The project "Gear" in the home's library with its two scripts, each with a build in the
// store's history; returns the scripts' paths.
QStringList gearWithHistories(Home &home, const RunStore &store)
{
    const QString library = home.path(QStringLiteral("Documents/Tolvan"));
    home.project(QStringLiteral("Gear"), StudioTest::boxScript());
    Home::write(library + QStringLiteral("/Gear/src/b.scad"), StudioTest::boxScript(30));
    QStringList scripts;
    for (const QString &name : scriptNames) {
        const QString script = library + QStringLiteral("/Gear/src/") + name;
        scripts.append(script);
        store.save(
            RunTestSupport::run(script, 1), QByteArray(84, '\0'), std::nullopt, std::nullopt);
    }
    return scripts;
}

} // namespace

class TestStudioKills : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void renameKilledAtAStepIsSettledAtTheNextStart_data();
    void renameKilledAtAStepIsSettledAtTheNextStart();
    void renameKilledAtItsFirstChangeOnDiskIsSettledBySweep();
    void copyKilledMidwayLeavesNothingAfterTheNextStart();
};

void TestStudioKills::renameKilledAtAStepIsSettledAtTheNextStart_data()
{
    // The script whose history the test holds, as another writer would, and what on disk shows
    // the step the rename is held at.
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("step");
    QTest::newRow("the folder has moved, no history yet") << "main.scad"
                                                          << "folder";
    QTest::newRow("the first history has moved") << "b.scad"
                                                 << "history";
}

void TestStudioKills::renameKilledAtAStepIsSettledAtTheNextStart()
{
    QFETCH(QString, held);
    QFETCH(QString, step);
    Home home;
    home.skipSamples();
    const QString library = home.path(QStringLiteral("Documents/Tolvan"));
    const RunStore store(home.path(QStringLiteral(".local/share/Tolvan/runs")));
    const QStringList scripts = gearWithHistories(home, store);

    auto holding = std::make_unique<HistoryLock>(
        store.lockPathOfKey(RunStore::key(library + QStringLiteral("/Gear/src/") + held)));
    QProcess child;
    child.start(QStringLiteral(TOLVAN_PROJECT_STEP),
        QStringList {QStringLiteral("rename"), store.root(), library + QStringLiteral("/Gear"),
            QStringLiteral("Cog")}
            + scripts);
    QVERIFY(child.waitForStarted());
    const QString movedHistory = store.root() + QLatin1Char('/')
        + RunStore::key(library + QStringLiteral("/Cog/src/main.scad"));
    const bool reached = reachedWithin(
        [&] {
            return step == QLatin1String("folder")
                ? QFileInfo(library + QStringLiteral("/Cog")).isDir()
                : QFileInfo(movedHistory).isDir();
        },
        10);
    QVERIFY(killOutright(child));
    holding.reset();
    QVERIFY2(reached, qPrintable(QStringLiteral("The rename never reached the step: ") + step));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    auto studio = home.start();
    QVERIFY(StudioTest::started(*studio));
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    agree(library, store);
}

// Killed at whatever step it had reached when the first change showed on disk, again and again;
// the start-up sweep of the store settles each.
void TestStudioKills::renameKilledAtItsFirstChangeOnDiskIsSettledBySweep()
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        Home home;
        const QString library = home.path(QStringLiteral("Documents/Tolvan"));
        const RunStore store(home.path(QStringLiteral(".local/share/Tolvan/runs")));
        const QStringList scripts = gearWithHistories(home, store);
        // Lock files are taken and left by every writer; they change nothing.
        const auto entries = [&] {
            QStringList found
                = QDir(store.root())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                + QDir(library).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            found.removeIf(
                [](const QString &name) { return name.contains(QStringLiteral(".lock")); });
            return found;
        };
        const QStringList before = entries();
        QProcess child;
        child.start(QStringLiteral(TOLVAN_PROJECT_STEP),
            QStringList {QStringLiteral("rename"), store.root(), library + QStringLiteral("/Gear"),
                QStringLiteral("Cog")}
                + scripts);
        QVERIFY(child.waitForStarted());
        reachedWithin([&] { return entries() != before; }, 10);
        // Later and later after the first change, so the kills fall on every step.
        QElapsedTimer delay;
        delay.start();
        while (delay.nsecsElapsed() < qint64(attempt) * 500'000) { }
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        store.sweep();
        agree(library, store);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestStudioKills::copyKilledMidwayLeavesNothingAfterTheNextStart()
{
    Home home;
    home.skipSamples();
    const QString library = home.path(QStringLiteral("Documents/Tolvan"));
    const QString script = home.project(QStringLiteral("Gear"), StudioTest::boxScript());
    // A large file that costs no disk (sparse), so the copy writes for long enough to be killed.
    const QString big = library + QStringLiteral("/Gear/docs/scan.bin");
    QVERIFY(QDir().mkpath(QFileInfo(big).path()) && TestFiles::makeSparse(big, qint64(2) << 30));
    // A user's folders named alike, and a copy under way in another window.
    const QStringList users {QStringLiteral(".Gear-copy-notes/a.txt"),
        QStringLiteral(".Gear-copy-1A2B3C4D/a.txt"), QStringLiteral("Cog-copy-1a2b3c4d/a.txt"),
        QStringLiteral(".Cog-copy-1a2b3c4d")};
    for (const QString &item : users)
        QVERIFY(TestFiles::write(library + QLatin1Char('/') + item, "mine"));
    const QString underWay = library + QStringLiteral("/.Box-copy-0a1b2c3d/src/main.scad");
    QVERIFY(TestFiles::write(underWay, "cube(1);"));

    QProcess child;
    child.start(QStringLiteral(TOLVAN_PROJECT_STEP),
        {QStringLiteral("duplicate"), library + QStringLiteral("/Gear"), QStringLiteral("Cog"),
            library});
    QVERIFY(child.waitForStarted());
    const bool copying = reachedWithin(
        [&] {
            const QStringList staging = stagingOf(library, QStringLiteral("Cog"));
            return staging.size() == 1
                && bytesUnder(library + QLatin1Char('/') + staging.first()) > 0;
        },
        20);
    QVERIFY(killOutright(child));
    QVERIFY(copying);
    QVERIFY(!QFileInfo::exists(library + QStringLiteral("/Cog")));
    const QString staging = library + QLatin1Char('/') + stagingOf(library, "Cog").first();
    QVERIFY(bytesUnder(staging) > 0);

    // Time passes: everything but the copy under way is older than the sweep's grace.
    const qint64 old = RunStore::sweepGraceSeconds + 60;
    age(staging, old);
    for (const QString &item : users)
        age(library + QLatin1Char('/') + item.section(QLatin1Char('/'), 0, 0), old);

    auto studio = home.start();
    QVERIFY(StudioTest::started(*studio));
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QVERIFY2(!QFileInfo::exists(staging), qPrintable(staging));
    for (const QString &item : users)
        QCOMPARE(TestFiles::read(library + QLatin1Char('/') + item), QByteArray("mine"));
    QVERIFY(QFileInfo::exists(underWay));
    QVERIFY(QFileInfo::exists(script));
    QCOMPARE(QFileInfo(big).size(), qint64(2) << 30);
}

TOLVAN_TEST_MAIN(TestStudioKills)
#include "tst_studiokills.moc"
