#include "WexaCore/Builds/Job.h"

#include "WexaCore/Builds/AppImageRun.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <csignal>

Job::Job(QString program, QStringList arguments, QString workingFolder)
    : m_child(program, std::move(arguments))
{
    // An AppImage on a machine without FUSE would fail before it starts its program.
    m_child.setEnvironment(AppImageRun::environment(program));
    m_child.setWorkingFolder(workingFolder);
    m_child.setGraceMs(graceMs);
    m_child.setReader([this](const QByteArray &chunk) { append(chunk); });
}

void Job::append(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    m_log.append(chunk);
    if (m_log.size() > logLimit)
        m_log = m_log.right(logKeep);
}

QCoro::Task<int> Job::run(std::optional<double> timeout, std::shared_ptr<CancelFlag> cancel)
{
    if (cancel && cancel->isCancelled())
        throw TaskCancelled();
    auto starting = m_child.start();
    const bool started = co_await std::move(starting);
    if (!started)
        throw StartFailure(m_child.program(), m_child.errorString());
    auto finishing = m_child.finish(timeout, cancel);
    const std::optional<int> status = co_await std::move(finishing);
    // A child that outlived even SIGKILL was stopped, by the time-out or the cancel, and the
    // caller goes by those.
    co_return status.value_or(SIGKILL);
}

int Job::runHere(double timeout, const std::shared_ptr<CancelFlag> &cancel)
{
    if (cancel && cancel->isCancelled())
        throw TaskCancelled();
    if (!m_child.startHere())
        throw StartFailure(m_child.program(), m_child.errorString());
    return m_child.finishHere(timeout, cancel).value_or(SIGKILL);
}
