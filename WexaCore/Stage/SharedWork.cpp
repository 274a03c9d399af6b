#include "WexaCore/Stage/SharedWork.h"

#include <QtConcurrent/QtConcurrentMap>

#include <numeric>
#include <vector>

void SharedWork::run(int count, const std::function<void(int)> &work)
{
    if (count <= 0)
        return;
    // A blocking map works through the items on the calling thread too, with whichever pool
    // threads are free.
    std::vector<int> items(size_t(count), 0);
    std::iota(items.begin(), items.end(), 0);
    QtConcurrent::blockingMap(items, [&work](int item) { work(item); });
}
