#pragma once

// A Qt header first: moc 6.4 cannot read a file that starts with <coroutine>.
#include <QtGlobal>

#include <coroutine>
#include <deque>
#include <memory>

// Tasks on the main thread that take turns: one holds the turn, the others wait for it in the
// order they asked, so the work each does between its awaits never overlaps another's. The turn
// passes on through the event queue, never inside the releasing task. A task waiting for its
// turn must not be destroyed (the queue would resume it): tasks that take turns run to their
// end. Main thread only.
class SerialQueue
{
    struct State
    {
        bool held = false;
        std::deque<std::coroutine_handle<>> waiting;
    };

public:
    // The turn, held until destroyed.
    class Turn
    {
    public:
        Turn(Turn &&other) noexcept = default;
        Turn &operator=(Turn &&other) noexcept;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn();

    private:
        friend class SerialQueue;
        explicit Turn(std::shared_ptr<State> state)
            : m_state(std::move(state))
        { }
        void release();

        std::shared_ptr<State> m_state;
    };

    // What `co_await queue.next()` waits on: it resumes with the turn once every earlier holder
    // has given it up.
    class Awaiter
    {
    public:
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> awaiting);
        Turn await_resume() noexcept { return Turn(m_state); }

    private:
        friend class SerialQueue;
        explicit Awaiter(std::shared_ptr<State> state)
            : m_state(std::move(state))
        { }

        std::shared_ptr<State> m_state;
    };

    SerialQueue();

    Awaiter next() { return Awaiter(m_state); }

private:
    std::shared_ptr<State> m_state;
};
