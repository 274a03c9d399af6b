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

template<typename Work>
auto run(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        QFuture<std::exception_ptr> future = QtConcurrent::run([work = std::move(work)]() mutable {
            try {
                work();
                return std::exception_ptr();
            } catch (...) {
                return std::current_exception();
            }
        });
        std::exception_ptr failure = co_await future;
        if (failure)
            std::rethrow_exception(failure);
    } else {
        using Outcome = std::variant<std::exception_ptr, Result>;
        QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)]() mutable {
            try {
                return Outcome(std::in_place_index<1>, work());
            } catch (...) {
                return Outcome(std::in_place_index<0>, std::current_exception());
            }
        });
        Outcome outcome = co_await future;
        if (outcome.index() == 0)
            std::rethrow_exception(std::get<0>(outcome));
        co_return std::move(std::get<1>(outcome));
    }
}

} // namespace OffThread
