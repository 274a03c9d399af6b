#include "TolvanTest.h"

#include "WexaCore/Support/BackgroundWork.h"
#include "WexaCore/Support/OffThread.h"

#include <QThread>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Where a piece of work ran and the niceness of its thread there.
struct Ran
{
    QThread *thread = nullptr;
    int niceness = 0;
};

int ownNiceness()
{
    return getpriority(PRIO_PROCESS, id_t(gettid()));
}

Ran here()
{
    return {QThread::currentThread(), ownNiceness()};
}

// The niceness background work should run at for a caller at `caller`.
int stepAbove(int caller)
{
    return std::min(caller + BackgroundWork::step, BackgroundWork::maxNiceness);
}

} // namespace

class TestBackgroundWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_start = ownNiceness(); }

    // Whatever niceness the test was started at.
    void runsOnItsOwnPoolAtTheLowerShare()
    {
        const int mine = ownNiceness();
        auto background = BackgroundWork::run([] { return here(); });
        const Ran inBackground = QCoro::waitFor(std::move(background));
        QVERIFY(inBackground.thread != QThread::currentThread());
        QCOMPARE(inBackground.niceness, stepAbove(mine));
        // The rest of the heavy work keeps its share, and so does the main thread.
        auto heavy = OffThread::run([] { return here(); });
        const Ran onThePool = QCoro::waitFor(std::move(heavy));
        QVERIFY(onThePool.thread != inBackground.thread);
        QCOMPARE(onThePool.niceness, mine);
        QCOMPARE(ownNiceness(), mine);
    }

    // A caller started under `nice` (or reniced later) keeps its background work a step below
    // it, up to the weakest share there is. Niceness only rises without a privilege, so the
    // rows raise the caller in turn, and this test runs last.
    void followsTheCallersNiceness_data()
    {
        QTest::addColumn<int>("raise"); // above the niceness the test started at
        QTest::newRow("a caller five above its start") << 5;
        QTest::newRow("a caller at the weakest share") << BackgroundWork::maxNiceness;
    }

    void followsTheCallersNiceness()
    {
        QFETCH(int, raise);
        const int caller = std::min(m_start + raise, BackgroundWork::maxNiceness);
        QCOMPARE(setpriority(PRIO_PROCESS, id_t(gettid()), caller), 0);
        QCOMPARE(ownNiceness(), caller);
        auto background = BackgroundWork::run([] { return here(); });
        const Ran inBackground = QCoro::waitFor(std::move(background));
        QVERIFY(inBackground.thread != QThread::currentThread());
        QCOMPARE(inBackground.niceness, stepAbove(caller));
        QVERIFY(inBackground.niceness > caller || caller == BackgroundWork::maxNiceness);
    }

private:
    // The niceness the test was started at.
    int m_start = 0;
};

TOLVAN_TEST_MAIN(TestBackgroundWork)
#include "tst_backgroundwork.moc"
