#include "WexaCore/Support/TaskSlot.h"

TaskSlot::~TaskSlot()
{
    if (m_cancel)
        m_cancel->cancel();
}

TaskSlot::Ticket TaskSlot::begin()
{
    cancel();
    m_cancel = CancelFlag::make();
    m_running = true;
    return {m_generation, m_cancel, this};
}

void TaskSlot::cancel()
{
    if (m_cancel)
        m_cancel->cancel();
    m_cancel.reset();
    m_running = false;
    ++m_generation;
}

void TaskSlot::finish(const Ticket &ticket)
{
    if (isCurrent(ticket))
        m_running = false;
}

bool TaskSlot::isCurrent(const Ticket &ticket) const
{
    return ticket.generation == m_generation && ticket.cancel && ticket.cancel == m_cancel
        && !ticket.cancel->isCancelled();
}

TaskSlot::Frame::Frame(const Ticket &ticket)
    : m_slot(ticket.slot)
    , m_generation(ticket.generation)
{
    if (m_slot)
        ++m_slot->m_frames;
}

TaskSlot::Frame::~Frame()
{
    if (!m_slot)
        return;
    --m_slot->m_frames;
    Q_EMIT m_slot->ended(m_generation);
}
