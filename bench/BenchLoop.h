#pragma once

// Waiting in the benchmarks' own event loop, so the window goes on painting and answering while
// a benchmark waits for it.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace BenchLoop {

// Runs the event loop until the condition holds or the time runs out.
template <typename Condition> bool spinUntil(Condition condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return condition();
}

// Runs the event loop for a while.
inline void spin(int ms)
{
    spinUntil([] { return false; }, ms);
}

} // namespace BenchLoop
