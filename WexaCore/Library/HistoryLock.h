#pragma once

#include <QString>

#include <memory>

class QLockFile;
class QMutex;

// Keeps the writers of one history folder apart while it is held: threads of this process wait
// on a mutex of that folder, other processes on a lock file beside it. Readers take no lock,
// since every file of the store is replaced in one step. A lock left by a holder that is gone
// (its process ended, or it was killed before it wrote its name) is taken over. Not reentrant: a
// thread that holds the lock of a folder must not take it again.
class HistoryLock
{
public:
    // Longest wait for another writer before giving up.
    static constexpr int waitMilliseconds = 30'000;
    // How often a waiting writer looks again whether the holder is gone.
    static constexpr int pollMilliseconds = 100;
    // A lock file that names no holder is taken over once it is this old: its writer was killed
    // between making it and writing its name, which takes far less than this.
    static constexpr qint64 abandonedAfterMilliseconds = 2'000;

    // `lockPath` names the lock file; its folder is created when missing. Throws FileError when
    // that folder cannot be made and RunStoreError when the wait runs out.
    explicit HistoryLock(const QString &lockPath);
    ~HistoryLock();

    HistoryLock(const HistoryLock &) = delete;
    HistoryLock &operator=(const HistoryLock &) = delete;

private:
    QMutex *m_mutex;
    std::unique_ptr<QLockFile> m_file;
};
