#include "WexaCore/Stage/SharedWork.h"

#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Shared with the helpers, which may start only after the caller has returned: a late helper
// finds no item left and touches nothing but the counter.
struct Items
{
    const std::function<void(int)> *work = nullptr;
    int count = 0;
    std::atomic<int> next {0};
    std::atomic<int> done {0};
    QMutex mutex;
    QWaitCondition finished;

    void drain()
    {
        for (int item = next++; item < count; item = next++) {
            (*work)(item);
            if (++done == count) {
                QMutexLocker lock(&mutex);
                finished.wakeAll();
            }
        }
    }
};

} // namespace

void SharedWork::run(int count, const std::function<void(int)> &work)
{
    if (count <= 0)
        return;
    auto items = std::make_shared<Items>();
    items->work = &work;
    items->count = count;
    const int helpers = std::min(count, QThread::idealThreadCount()) - 1;
    for (int i = 0; i < helpers; ++i)
        QThreadPool::globalInstance()->start([items] { items->drain(); });
    items->drain();
    QMutexLocker lock(&items->mutex);
    while (items->done < count)
        items->finished.wait(&items->mutex);
}
