#include "TolvanTest.h"

#include "WexaCore/Support/BackgroundWork.h"
#include "WexaCore/Support/OffThread.h"

#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Where a piece of work ran and the niceness of its thread there.
struct Ran
{
    QThread *thread = nullptr;
    int niceness = 0;
};

Ran here()
{
    return {QThread::currentThread(), getpriority(PRIO_PROCESS, id_t(gettid()))};
}

} // namespace

class TestBackgroundWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsOnItsOwnPoolAtTheLowerShare()
    {
        const int mine = getpriority(PRIO_PROCESS, id_t(gettid()));
        QVERIFY(mine < BackgroundWork::niceness);
        auto background = BackgroundWork::run([] { return here(); });
        const Ran inBackground = QCoro::waitFor(std::move(background));
        QVERIFY(inBackground.thread != QThread::currentThread());
        QCOMPARE(inBackground.niceness, BackgroundWork::niceness);
        // The rest of the heavy work keeps its share, and so does the main thread.
        auto heavy = OffThread::run([] { return here(); });
        const Ran onThePool = QCoro::waitFor(std::move(heavy));
        QVERIFY(onThePool.thread != inBackground.thread);
        QCOMPARE(onThePool.niceness, mine);
        QCOMPARE(getpriority(PRIO_PROCESS, id_t(gettid())), mine);
    }
};

TOLVAN_TEST_MAIN(TestBackgroundWork)
#include "tst_backgroundwork.moc"
