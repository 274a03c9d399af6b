#include "WexaCore/Support/CancelFlag.h"

#include "WexaCore/Support/TaskCancelled.h"

#include <QMutexLocker>

#include <vector>

CancelFlag::Subscription::Subscription(Subscription &&other) noexcept
    : m_flag(std::move(other.m_flag))
    , m_id(std::exchange(other.m_id, 0))
{ }

CancelFlag::Subscription &CancelFlag::Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        release();
        m_flag = std::move(other.m_flag);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

CancelFlag::Subscription::~Subscription()
{
    release();
}

void CancelFlag::Subscription::release()
{
    if (m_id == 0)
        return;
    if (const auto flag = m_flag.lock()) {
        QMutexLocker locker(&flag->m_mutex);
        flag->m_handlers.erase(m_id);
    }
    m_id = 0;
}

void CancelFlag::cancel()
{
    std::map<quint64, std::function<void()>> handlers;
    {
        QMutexLocker locker(&m_mutex);
        if (m_cancelled.exchange(true, std::memory_order_acq_rel))
            return;
        handlers.swap(m_handlers);
    }
    // Outside the lock, so a handler may subscribe or release without deadlock.
    for (auto &[id, handler] : handlers)
        handler();
}

void CancelFlag::throwIfCancelled() const
{
    if (isCancelled())
        throw TaskCancelled();
}

CancelFlag::Subscription CancelFlag::onCancel(
    const std::shared_ptr<CancelFlag> &self, std::function<void()> handler)
{
    {
        QMutexLocker locker(&self->m_mutex);
        if (!self->isCancelled()) {
            const quint64 id = self->m_next++;
            self->m_handlers.emplace(id, std::move(handler));
            return Subscription(self, id);
        }
    }
    handler();
    return {};
}
