#pragma once

#include <QMutex>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

// The shared "stop" of one task: set once, read from any thread. Work that waits on something
// outside (a process, a download) registers a handler that stops it; the handler runs on the
// thread that cancels, or at once when the flag is already set.
class CancelFlag
{
public:
    // Removes its handler when destroyed; after that the handler is never called.
    class Subscription
    {
    public:
        Subscription() = default;
        Subscription(Subscription &&other) noexcept;
        Subscription &operator=(Subscription &&other) noexcept;
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        ~Subscription();

    private:
        friend class CancelFlag;
        Subscription(std::weak_ptr<CancelFlag> flag, quint64 id)
            : m_flag(std::move(flag))
            , m_id(id)
        { }
        void release();

        std::weak_ptr<CancelFlag> m_flag;
        quint64 m_id = 0;
    };

    static std::shared_ptr<CancelFlag> make() { return std::make_shared<CancelFlag>(); }

    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    // Sets the flag and runs every handler once; later calls do nothing.
    void cancel();
    // Throws TaskCancelled when the flag is set.
    void throwIfCancelled() const;

    // `self` must be the shared pointer this flag lives in.
    static Subscription onCancel(
        const std::shared_ptr<CancelFlag> &self, std::function<void()> handler);

private:
    std::atomic<bool> m_cancelled {false};
    mutable QMutex m_mutex; // guards m_handlers and m_next
    std::map<quint64, std::function<void()>> m_handlers;
    quint64 m_next = 1;
};
