#include "WexaCore/Builds/FileWatcher.h"

#include "WexaCore/Support/OffThread.h"

#include <QFileInfo>
#include <QThreadPool>

namespace {

// The polls of every watcher, one at a time: a poll is one look at a file's attributes, and a
// disk that hangs holds up only other polls, never the pool of the heavy work.
struct PollPool : QThreadPool
{
    PollPool() { setMaxThreadCount(1); }
};

QThreadPool &pollPool()
{
    static PollPool pool;
    return pool;
}

} // namespace

FileWatcher::FileWatcher(QString path, int interval, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_stamp(stamp(m_path))
{
    m_timer.setInterval(interval);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FileWatcher::tick);
}

FileWatcher::~FileWatcher() = default;

FileWatcher::Stamp FileWatcher::stamp(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.lastModified(), info.size()};
}

void FileWatcher::start()
{
    if (m_timer.isActive())
        return;
    m_stamp = stamp(m_path);
    m_timer.start();
}

void FileWatcher::stop()
{
    m_timer.stop();
    m_poll.cancel();
}

QCoro::Task<> FileWatcher::tick()
{
    if (m_poll.isRunning())
        co_return;
    const TaskSlot::Ticket ticket = m_poll.begin();
    auto polling = OffThread::run(pollPool(), [path = m_path] { return stamp(path); });
    const Stamp fresh = co_await std::move(polling);
    // Stopped meanwhile, or the watcher is gone.
    if (ticket.isCancelled())
        co_return;
    m_poll.finish(ticket);
    if (fresh == m_stamp)
        co_return;
    m_stamp = fresh;
    Q_EMIT changed();
}
