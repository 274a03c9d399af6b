#include "WexaCore/Support/SerialQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

SerialQueue::SerialQueue()
    : m_state(std::make_shared<State>())
{ }

SerialQueue::Turn &SerialQueue::Turn::operator=(Turn &&other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
    }
    return *this;
}

SerialQueue::Turn::~Turn()
{
    release();
}

void SerialQueue::Turn::release()
{
    const std::shared_ptr<State> state = std::exchange(m_state, nullptr);
    if (!state)
        return;
    if (state->waiting.empty()) {
        state->held = false;
        return;
    }
    // Handed on as it is, so no task that asks meanwhile can slip in before the next in line.
    const std::coroutine_handle<> next = state->waiting.front();
    state->waiting.pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

bool SerialQueue::Awaiter::await_ready() noexcept
{
    if (m_state->held)
        return false;
    m_state->held = true;
    return true;
}

void SerialQueue::Awaiter::await_suspend(std::coroutine_handle<> awaiting)
{
    m_state->waiting.push_back(awaiting);
}
