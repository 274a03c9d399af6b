#pragma once

// The stall probe of the benchmarks that watch the main thread: a 2 ms timer whose longest gap
// between two ticks is what a user would feel as a frozen window.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The longest gap between two ticks of a fast timer while it runs.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // Runs work measured apart: its own time is no stall, the gaps before and after it are.
    template <typename Work> void leaveOut(Work work)
    {
        tick();
        work();
        m_last = m_clock.nsecsElapsed();
    }
    // The gap up to now counts too, so work done before the loop runs again is seen.
    qint64 stop() { return qint64(stopMs()); }
    // The same to the microsecond, for stalls of a few milliseconds compared with a peer's.
    double stopMs()
    {
        tick();
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    // In nanoseconds.
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
