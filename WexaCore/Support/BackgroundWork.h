#pragma once

#include "WexaCore/Support/OffThread.h"

#include <QThreadPool>

#include <type_traits>
#include <utility>

// Work the window never waits for but that follows every pause in typing: passes over the whole
// open script (its local check, its folds). It runs on a pool of its own whose threads take the
// smallest share of a busy processor, so a key pressed while a long script is checked finds the
// main thread running rather than queued behind the check. Call from the main thread, as
// OffThread::run.
namespace BackgroundWork {

// The niceness of the pool's threads: low enough that the main thread preempts them at once,
// not so low that a machine busy with other work leaves the check undone for seconds.
inline constexpr int niceness = 10;

QThreadPool &pool();
// Lowers the calling thread's share of the processor to `niceness`; on the pool's threads only.
void giveWay();

template <typename Work> auto run(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    return OffThread::run(pool(), [work = std::move(work)]() mutable {
        giveWay();
        return work();
    });
}

} // namespace BackgroundWork
