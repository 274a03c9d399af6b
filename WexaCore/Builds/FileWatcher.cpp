#include "WexaCore/Builds/FileWatcher.h"

#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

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
    ++m_generation;
    m_polling = false;
}

QCoro::Task<> FileWatcher::tick()
{
    if (m_polling)
        co_return;
    m_polling = true;
    const quint64 generation = m_generation;
    const QPointer<FileWatcher> guard(this);
    auto polling = QtConcurrent::run(&pollPool(), &FileWatcher::stamp, m_path);
    const Stamp fresh = co_await std::move(polling);
    if (!guard || m_generation != generation)
        co_return;
    m_polling = false;
    if (fresh == m_stamp)
        co_return;
    m_stamp = fresh;
    Q_EMIT changed();
}
