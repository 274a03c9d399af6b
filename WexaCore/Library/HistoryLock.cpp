#include "WexaCore/Library/HistoryLock.h"

#include "WexaCore/Library/RunStoreError.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/FileError.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>

#include <cstdlib>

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

// Removes a lock file that names no holder once it is older than the grace: its writer was
// killed between creating the file and writing its name into it, and no live holder would
// ever remove it. A lock that names its holder is judged by QLockFile itself (a holder whose
// process is gone is taken over there).
bool removeAbandoned(QLockFile &lock, const QString &lockPath)
{
    qint64 pid = 0;
    QString host;
    QString application;
    const auto abandoned = [&] {
        if (lock.getLockInfo(&pid, &host, &application))
            return false;
        const QDateTime modified = QFileInfo(lockPath).lastModified();
        return modified.isValid()
            && std::abs(modified.msecsTo(QDateTime::currentDateTime()))
            >= HistoryLock::abandonedAfterMilliseconds;
    };
    if (!abandoned())
        return false;
    // The guard QLockFile takes for its own stale locks, so two processes never both remove
    // the lock and one of them the other's new one.
    QLockFile guard(lockPath + QStringLiteral(".rmlock"));
    if (!guard.tryLock(0))
        return false;
    // removeStaleLockFile also leaves a file alone that a live holder has locked natively.
    return abandoned() && lock.removeStaleLockFile();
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
        // A lock is stale only when its holder is gone, never by age: a slow save keeps it.
        m_file->setStaleLockTime(0);
        QElapsedTimer waited;
        waited.start();
        while (!m_file->tryLock(pollMilliseconds)) {
            if (m_file->error() != QLockFile::LockFailedError)
                throw FileError(QStringLiteral("Cannot write “%1”. The build history's folder "
                                               "cannot be written.")
                                    .arg(QDir::toNativeSeparators(lockPath)));
            if (!removeAbandoned(*m_file, lockPath) && waited.elapsed() >= waitMilliseconds)
                busy(lockPath);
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
