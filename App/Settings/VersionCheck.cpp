/*
 * Runs version queries as coroutines, each holding a ticket from the task slot. start() sets the
 * state and launches ask(), which stores the answer and signals it if its ticket still stands.
 */
#include "App/Settings/VersionCheck.h"

#include "WexaCore/Builds/OpenSCAD.h"

// While a new check runs, version() keeps the earlier answer; only attempted() is reset.
void VersionCheck::start(const std::optional<QString> &binary)
{
    m_attempted = false;
    if (!binary) {
        m_task.cancel();
        m_version.reset();
        Q_EMIT changed();
        return;
    }
    const TaskSlot::Ticket ticket = m_task.begin();
    Q_EMIT changed();
    ask(ticket, *binary);
}

// The path is taken by value because the coroutine outlives the call: a reference could dangle
// after the await.
QCoro::Task<> VersionCheck::ask(TaskSlot::Ticket ticket, QString binary)
{
    const TaskSlot::Frame frame(ticket);
    auto asking = OpenSCAD::askVersion(binary, OpenSCAD::versionTimeout);
    const std::optional<QString> answer = co_await std::move(asking);
    // Cancelled when a newer check replaced this one, or with this object.
    if (ticket.isCancelled())
        co_return;
    // Members are touched only after the cancellation test, since this object may be gone when the
    // answer arrives.
    m_task.finish(ticket);
    m_attempted = true;
    m_version = answer;
    Q_EMIT changed();
    Q_EMIT answered(binary);
}
