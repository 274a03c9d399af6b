#pragma once

// The stall probe of the benchmarks that watch the main thread: a 2 ms timer whose longest gap
// between two ticks is what a user would feel as a frozen window.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// The longest gap between two ticks of a fast timer while it runs.
//
// Beside it, the longest gap the thread itself held: the gap less the time the kernel kept the
// thread waiting for a processor that another task had. On a shared machine a kernel thread or
// another program takes a core for several milliseconds now and then (a scheduler trace shows
// 4-8 ms slices), and which side's round that lands in decides a comparison of a few
// milliseconds. The held gap leaves that out for both sides alike.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    ~StallProbe()
    {
        if (m_schedstat >= 0)
            ::close(m_schedstat);
    }
    StallProbe(const StallProbe &) = delete;
    StallProbe &operator=(const StallProbe &) = delete;

    void start()
    {
        // The thread's own scheduler figures; the probe ticks on the thread that starts it.
        if (m_schedstat < 0)
            m_schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        m_longest = 0;
        m_longestHeld = 0;
        m_clock.start();
        m_last = 0;
        m_lastWaited = waited();
        m_timer.start();
    }
    // Runs work measured apart: its own time is no stall, the gaps before and after it are.
    template <typename Work> void leaveOut(Work work)
    {
        tick();
        work();
        m_last = m_clock.nsecsElapsed();
        m_lastWaited = waited();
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
    // After stop(): the longest gap the thread held, in milliseconds. The wall gap where the
    // system has no scheduler figures.
    double heldMs() const { return double(m_longestHeld) / 1e6; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 waitedNow = waited();
        const qint64 gap = now - m_last;
        m_longest = std::max(m_longest, gap);
        m_longestHeld = std::max(m_longestHeld, gap - (waitedNow - m_lastWaited));
        m_last = now;
        m_lastWaited = waitedNow;
    }
    // Nanoseconds the thread has waited on a run queue: the second field of its schedstat.
    qint64 waited() const
    {
        char text[96];
        const ssize_t size = m_schedstat < 0 ? -1 : ::pread(m_schedstat, text, sizeof text - 1, 0);
        if (size <= 0)
            return 0;
        const char *end = text + size;
        const auto *field = static_cast<const char *>(std::memchr(text, ' ', size_t(size)));
        qint64 value = 0;
        if (field)
            std::from_chars(field + 1, end, value);
        return value;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_schedstat = -1;
    // In nanoseconds.
    qint64 m_last = 0;
    qint64 m_lastWaited = 0;
    qint64 m_longest = 0;
    qint64 m_longestHeld = 0;
};
