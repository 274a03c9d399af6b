#include "App/Studio/ExportStatus.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/StudioTasks.h"

ExportStatus::ExportStatus(BuildsModel &builds, const StudioTasks &tasks, QObject *parent)
    : QObject(parent)
    , m_builds(builds)
    , m_tasks(tasks)
{ }

void ExportStatus::fail(const QString &message)
{
    StudioStatus before = m_builds.status();
    if (m_beforePlates && m_beforePlates->first == m_tasks.build.generation()
        && before.is(StudioStatus::Case::building))
        before = m_beforePlates->second;
    m_beforePlates.reset();
    // A failure shown over an earlier one still gives way to the status before both.
    if (m_failure && m_builds.status() == m_failure->first)
        before = m_failure->second;
    const StudioStatus failed = StudioStatus::failed(message);
    m_failure = std::pair(failed, before);
    m_builds.setStatus(failed);
}

void ExportStatus::failWriting(const QString &reason)
{
    fail(QStringLiteral("Export failed: ") + reason);
}

void ExportStatus::succeeded()
{
    if (m_failure && m_builds.status() == m_failure->first)
        m_builds.setStatus(m_failure->second);
    m_failure.reset();
}

TaskSlot::Ticket ExportStatus::beginPlates()
{
    const StudioStatus before = m_builds.status();
    m_builds.setStatus(StudioStatus::building());
    const TaskSlot::Ticket ticket = m_builds.beginBuildTask();
    m_beforePlates = std::pair(ticket.generation, before);
    return ticket;
}

void ExportStatus::platesDone()
{
    m_beforePlates.reset();
    m_failure.reset();
    m_builds.setStatus(StudioStatus::done());
}
