#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

// Runs heavy work on the thread pool and resumes the awaiting task on its own thread with the
// result. Whatever the work throws reaches the awaiting task as the very same exception (a bare
// QtConcurrent::run would wrap every error that is not a QException), so typed errors keep their
// sentence. The work gets its arguments by value: capture copies, never references to locals.
namespace OffThread {

namespace Detail {

// The result, or the exception the work threw.
template <typename Result> using Outcome = std::variant<std::exception_ptr, Result>;

template <typename Result> QCoro::Task<Result> outcomeOf(QFuture<Outcome<Result>> future)
{
    Outcome<Result> outcome = co_await future;
    if (outcome.index() == 0)
        std::rethrow_exception(std::get<0>(outcome));
    co_return std::move(std::get<1>(outcome));
}

inline QCoro::Task<void> outcomeOf(QFuture<std::exception_ptr> future)
{
    std::exception_ptr failure = co_await future;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Detail

// Not a coroutine itself: GCC 12 destroys a coroutine's parameter twice when a lambda inside it
// takes the parameter over, so the work is handed to the pool here and only the future, a plain
// handle, enters the coroutine that waits for it.
template <typename Work> auto run(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        return Detail::outcomeOf(QtConcurrent::run([work = std::move(work)]() mutable {
            try {
                work();
                return std::exception_ptr();
            } catch (...) {
                return std::current_exception();
            }
        }));
    } else {
        using Outcome = Detail::Outcome<Result>;
        return Detail::outcomeOf<Result>(QtConcurrent::run([work = std::move(work)]() mutable {
            try {
                return Outcome(std::in_place_index<1>, work());
            } catch (...) {
                return Outcome(std::in_place_index<0>, std::current_exception());
            }
        }));
    }
}

} // namespace OffThread
