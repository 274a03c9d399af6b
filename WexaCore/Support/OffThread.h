#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// Runs heavy work on the thread pool and resumes the awaiting task on the main thread with the
// result. Whatever the work throws reaches the awaiting task as the very same exception (a bare
// QtConcurrent::run would wrap every error that is not a QException), so typed errors keep their
// sentence. The work gets its arguments by value: capture copies, never references to locals.
//
// The task always resumes from the main thread's event queue, never inside the caller: also when
// the work has finished before the task waits for it (common on a loaded machine), so a result
// never lands in the middle of a start-up or an action, and a signal marking the end of the work
// never fires before anyone could wait for it. The pool thread posts only to the application
// object, which outlives every task; whether the task's owner still lives is asked on the main
// thread, where it would die. So after each co_await, before it touches its owner, a task asks
// its TaskSlot ticket (cancelled when the task is replaced, cancelled, or its slot destroyed with
// the owner) or a QPointer to the owner.
//
// Call from the main thread. Mind two faults of GCC 12 with QCoro: a temporary inside a co_await
// expression can be destroyed twice, so make each task in a statement of its own and await it
// by name (auto reading = OffThread::run(…); co_await std::move(reading);); and a coroutine's
// parameters are taken by value.
namespace OffThread {

namespace Detail {

// The result, or the exception the work threw.
template <typename Result> using Outcome = std::variant<std::exception_ptr, Result>;

// Waits for a future and resumes through the event queue of the application object.
template <typename T> class Queued
{
public:
    explicit Queued(QFuture<T> future)
        : m_future(std::move(future))
    { }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        m_future.then(QtFuture::Launch::Sync, [awaiting](const QFuture<T> &) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [awaiting] { awaiting.resume(); },
                Qt::QueuedConnection);
        });
    }
    T await_resume() { return m_future.takeResult(); }

private:
    QFuture<T> m_future;
};

template <typename Result> QCoro::Task<Result> outcomeOf(QFuture<Outcome<Result>> future)
{
    Queued<Outcome<Result>> waiting(std::move(future));
    Outcome<Result> outcome = co_await waiting;
    if (outcome.index() == 0)
        std::rethrow_exception(std::get<0>(outcome));
    co_return std::move(std::get<1>(outcome));
}

inline QCoro::Task<void> outcomeOf(QFuture<std::exception_ptr> future)
{
    Queued<std::exception_ptr> waiting(std::move(future));
    std::exception_ptr failure = co_await waiting;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Detail

// Not a coroutine itself: GCC 12 destroys a coroutine's parameter twice when a lambda inside it
// takes the parameter over, so the work is handed to the pool here and only the future, a plain
// handle, enters the coroutine that waits for it. Work that may hang (a look at a disk) runs on a
// pool of its own, so it never holds up the threads of the heavy work.
template <typename Work>
auto run(QThreadPool &pool, Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    Q_ASSERT(QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread());
    using Result = std::invoke_result_t<Work>;
    // The work and what it captured are destroyed on the pool before the result is handed
    // back, so the awaiting task never resumes while copies of its captures still live.
    auto held = std::make_shared<std::optional<Work>>(std::move(work));
    if constexpr (std::is_void_v<Result>) {
        return Detail::outcomeOf(QtConcurrent::run(&pool, [held] {
            std::exception_ptr failure;
            try {
                (**held)();
            } catch (...) {
                failure = std::current_exception();
            }
            held->reset();
            return failure;
        }));
    } else {
        using Outcome = Detail::Outcome<Result>;
        return Detail::outcomeOf<Result>(QtConcurrent::run(&pool, [held] {
            std::optional<Outcome> outcome;
            try {
                outcome.emplace(std::in_place_index<1>, (**held)());
            } catch (...) {
                outcome.emplace(std::in_place_index<0>, std::current_exception());
            }
            held->reset();
            return std::move(*outcome);
        }));
    }
}

// The work on the application's thread pool.
template <typename Work> auto run(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    return run(*QThreadPool::globalInstance(), std::move(work));
}

} // namespace OffThread
