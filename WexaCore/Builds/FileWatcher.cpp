#include "WexaCore/Builds/FileWatcher.h"

#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

FileWatcher::FileWatcher(QString path, int interval, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_stamp(stamp(m_path))
{
    m_pool.setMaxThreadCount(1);
    m_timer.setInterval(interval);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FileWatcher::tick);
}

FileWatcher::~FileWatcher()
{
    stop();
    m_pool.waitForDone();
}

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

void FileWatcher::tick()
{
    if (m_polling)
        return;
    m_polling = true;
    const quint64 generation = m_generation;
    QPointer<FileWatcher> guard(this);
    const QString path = m_path;
    m_pool.start([guard, generation, path] {
        const Stamp fresh = stamp(path);
        QMetaObject::invokeMethod(guard.data(), [guard, generation, fresh] {
            if (!guard || guard->m_generation != generation)
                return;
            guard->m_polling = false;
            if (fresh == guard->m_stamp)
                return;
            guard->m_stamp = fresh;
            Q_EMIT guard->changed();
        });
    });
}
