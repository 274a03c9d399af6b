#include "TolvanTest.h"

#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/TaskCancelled.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QThread>
#include <QThreadPool>

#include <memory>

namespace {

// Counts its live copies, so a copy destroyed twice shows as a negative count.
struct Counted
{
    static inline int alive = 0;
    Counted() { ++alive; }
    Counted(const Counted &) { ++alive; }
    Counted(Counted &&) noexcept { ++alive; }
    ~Counted() { --alive; }
};

struct Caught
{
    std::exception_ptr failure;
    int value = 0;
};

QCoro::Task<Caught> catching(QCoro::Task<int> task)
{
    try {
        const int value = co_await std::move(task);
        co_return Caught {nullptr, value};
    } catch (...) {
        co_return Caught {std::current_exception()};
    }
}

} // namespace

class TestTaskSlot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newTaskCancelsTheOldOne()
    {
        TaskSlot slot;
        QVERIFY(!slot.isRunning());
        const TaskSlot::Ticket first = slot.begin();
        QVERIFY(slot.isCurrent(first));
        QVERIFY(slot.isRunning());
        const TaskSlot::Ticket second = slot.begin();
        QVERIFY(first.isCancelled());
        QVERIFY(!slot.isCurrent(first));
        QVERIFY(slot.isCurrent(second));
        QVERIFY(second.generation > first.generation);
        // A late finish of the replaced task does not end the current one.
        slot.finish(first);
        QVERIFY(slot.isRunning());
        slot.finish(second);
        QVERIFY(!slot.isRunning());
        QVERIFY(slot.isCurrent(second));
        slot.cancel();
        QVERIFY(second.isCancelled());
        QVERIFY(!slot.isCurrent(second));
        QVERIFY_THROWS_EXCEPTION(TaskCancelled, second.throwIfCancelled());
    }

    void handlersRunOnceAndNotAfterRelease()
    {
        const auto flag = CancelFlag::make();
        int kept = 0;
        int released = 0;
        auto keep = CancelFlag::onCancel(flag, [&kept] { ++kept; });
        {
            auto gone = CancelFlag::onCancel(flag, [&released] { ++released; });
        }
        flag->cancel();
        flag->cancel();
        QCOMPARE(kept, 1);
        QCOMPARE(released, 0);
        int late = 0;
        auto after = CancelFlag::onCancel(flag, [&late] { ++late; });
        QCOMPARE(late, 1);
    }

    void offThreadKeepsTheResultAndTheErrorType()
    {
        QThread *const main = QThread::currentThread();
        auto work = OffThread::run([main] { return QThread::currentThread() != main ? 7 : -1; });
        QCOMPARE(QCoro::waitFor(catching(std::move(work))).value, 7);
        auto failing
            = OffThread::run([]() -> int { throw FileError(QStringLiteral("No such file.")); });
        const Caught caught = QCoro::waitFor(catching(std::move(failing)));
        try {
            std::rethrow_exception(caught.failure);
        } catch (const FileError &error) {
            QCOMPARE(error.message(), QStringLiteral("No such file."));
        } catch (...) {
            QFAIL("the error lost its type");
        }
    }

    // Work that has finished before the task waits for it still hands its result back through
    // the event queue, never inside the caller; and a task whose slot went meanwhile (its owner
    // destroyed) sees a cancelled ticket when it resumes.
    void offThreadResumesThroughTheEventQueue()
    {
        bool resumed = false;
        bool sawCancelled = false;
        auto slot = std::make_unique<TaskSlot>();
        [](TaskSlot::Ticket ticket, bool *resumed, bool *sawCancelled) -> QCoro::Task<> {
            auto work = OffThread::run([] { return 1; });
            co_await std::move(work);
            *resumed = true;
            *sawCancelled = ticket.isCancelled();
        }(slot->begin(), &resumed, &sawCancelled);
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!resumed);
        slot.reset();
        QTRY_VERIFY(resumed);
        QVERIFY(sawCancelled);
    }

    // A task's frame tells its slot when it lets go, whichever way the task leaves, after what
    // the task applied; a frame whose slot went first tells nothing.
    void frameTellsTheEndOnEveryWayOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("applies");
        QTest::newRow("result") << QStringLiteral("result") << true;
        QTest::newRow("error") << QStringLiteral("error") << false;
        QTest::newRow("cancelled") << QStringLiteral("cancelled") << false;
        QTest::newRow("replaced") << QStringLiteral("replaced") << false;
        QTest::newRow("slot gone") << QStringLiteral("slot gone") << false;
    }

    void frameTellsTheEndOnEveryWayOut()
    {
        QFETCH(QString, way);
        QFETCH(bool, applies);
        auto slot = std::make_unique<TaskSlot>();
        bool applied = false;
        QList<std::pair<quint64, bool>> ends;
        connect(slot.get(), &TaskSlot::ended, this, [&](quint64 generation) {
            ends.append({generation, applied});
        });
        const TaskSlot::Ticket ticket = slot->begin();
        [](TaskSlot::Ticket ticket, bool fails, bool *applied) -> QCoro::Task<> {
            const TaskSlot::Frame frame(ticket);
            auto work = OffThread::run([fails] {
                if (fails)
                    throw FileError(QStringLiteral("No such file."));
                return 1;
            });
            co_await std::move(work);
            if (!ticket.isCancelled())
                *applied = true;
        }(ticket, way == QLatin1String("error"), &applied);
        QCOMPARE(slot->liveFrames(), 1);
        QVERIFY(ends.isEmpty());
        if (way == QLatin1String("cancelled"))
            slot->cancel();
        else if (way == QLatin1String("replaced"))
            slot->begin();
        else if (way == QLatin1String("slot gone"))
            slot.reset();
        QThreadPool::globalInstance()->waitForDone();
        QTRY_VERIFY(!slot || slot->liveFrames() == 0);
        QCoreApplication::processEvents();
        QCOMPARE(applied, applies);
        if (slot)
            QCOMPARE(ends, (QList<std::pair<quint64, bool>> {{ticket.generation, applies}}));
    }

    // Every copy of what the work captures is destroyed exactly once, const captures included
    // (whose "move" is a copy): a compiler fault once destroyed a coroutine's parameter twice.
    void offThreadDestroysCapturesOnce()
    {
        {
            const Counted counted;
            const QStringList shared {QStringLiteral("kept")};
            auto work = OffThread::run([counted, shared] { return int(shared.size()); });
            QCOMPARE(QCoro::waitFor(catching(std::move(work))).value, 1);
            QCOMPARE(shared, QStringList {QStringLiteral("kept")});
        }
        QCOMPARE(Counted::alive, 0);
    }
};

TOLVAN_TEST_MAIN(TestTaskSlot)
#include "tst_taskslot.moc"
