#include "HistoryLock.h"

#include "RunStoreError.h"

#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/FileError.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>

namespace {

// One mutex per lock file for the life of the process; there are as few as there are scripts
// whose history was changed, so they are never freed.
QMutex *mutexFor(const QString &lockPath)
{
    static QMutex registryMutex;
    static QHash<QString, QMutex *> registry;
    const QMutexLocker locker(&registryMutex);
    QMutex *&mutex = registry[lockPath];
    if (!mutex)
        mutex = new QMutex;
    return mutex;
}

[[noreturn]] void busy(const QString &lockPath)
{
    throw RunStoreError(
        QStringLiteral("Cannot change the build history because another writer holds “%1”. "
                       "Try again when the other build is done.")
            .arg(QDir::toNativeSeparators(lockPath)));
}

} // namespace

HistoryLock::HistoryLock(const QString &lockPath)
    : m_mutex(mutexFor(QFileInfo(lockPath).absoluteFilePath()))
{
    if (!m_mutex->tryLock(waitMilliseconds))
        busy(lockPath);
    try {
        AtomicFile::makeFolder(QFileInfo(lockPath).absolutePath());
        m_file = std::make_unique<QLockFile>(lockPath);
        // A lock is stale only when its process is gone, never by age: a slow save keeps it.
        m_file->setStaleLockTime(0);
        if (!m_file->tryLock(waitMilliseconds)) {
            if (m_file->error() == QLockFile::LockFailedError)
                busy(lockPath);
            throw FileError(QStringLiteral("Cannot write “%1”. The build history's folder "
                                           "cannot be written.")
                                .arg(QDir::toNativeSeparators(lockPath)));
        }
    } catch (...) {
        m_file.reset();
        m_mutex->unlock();
        throw;
    }
}

HistoryLock::~HistoryLock()
{
    m_file->unlock();
    m_mutex->unlock();
}
