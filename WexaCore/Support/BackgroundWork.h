#pragma once

#include "WexaCore/Support/OffThread.h"

#include <QThreadPool>

#include <type_traits>
#include <utility>

// Work the window never waits for but that follows every pause in typing: passes over the whole
// open script (its local check, its folds). It runs on a pool of its own whose threads take a
// smaller share of a busy processor than the thread that asked for it, so a key pressed while a
// long script is checked finds the main thread running rather than queued behind the check.
// Call from the main thread, as OffThread::run.
namespace BackgroundWork {

// How far the work's niceness lies above its caller's: far enough that the caller preempts it
// at once, not so far that a machine busy with other work leaves the check undone for seconds.
// A caller started under `nice` keeps its work below it; only a caller at maxNiceness already
// shares its level.
inline constexpr int step = 10;
// The highest niceness Linux gives a thread.
inline constexpr int maxNiceness = 19;

QThreadPool &pool();
// The calling thread's niceness.
int niceness();
// The niceness of work asked for by a thread at `caller`: `step` above it, at most
// maxNiceness.
int nicenessFor(int caller);
// Raises the calling thread's niceness to `wanted` when it is lower; on the pool's threads
// only. Lowering it again would need a privilege, so a thread keeps a higher one.
void giveWay(int wanted);

template <typename Work> auto run(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    const int wanted = nicenessFor(niceness());
    return OffThread::run(pool(), [work = std::move(work), wanted]() mutable {
        giveWay(wanted);
        return work();
    });
}

} // namespace BackgroundWork
