#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <mutex>
#include <optional>

// Writes one file off the main thread with AtomicFile (atomic and flushed, so a crash leaves the
// old or the new file, never half), one write at a time and in the order handed over. Contents
// that wait while a write runs are replaced by newer ones: a burst of changes costs one more
// write, not one each, and the file always ends with the newest contents. A write that fails is
// reported by failed() on the thread that owns this object; the file then stays as the last write
// that landed left it, and the next write replaces it whole.
//
// Call write() and flush() from the owning thread only.
class QueuedFileWriter : public QObject
{
    Q_OBJECT

public:
    // Makes the file's whole contents. It runs on the worker, so it may read only what it holds
    // (copies, never references to the caller's state).
    using Contents = std::function<QByteArray()>;

    explicit QueuedFileWriter(QString path, QObject *parent = nullptr);
    // Waits for the writes handed over, so none is lost.
    ~QueuedFileWriter() override;

    QString path() const { return m_path; }

    // Hands the file's next contents to the worker and returns at once.
    void write(Contents contents);
    // Blocks until every write handed over has landed or failed (a failure is still reported
    // through the event queue). For tests and for owners that end; never during normal work.
    void flush();

Q_SIGNALS:
    // A write failed; the sentence names the file and why.
    void failed(const QString &sentence);

private:
    // The worker's loop: writes the waiting contents until none wait.
    void drain();

    const QString m_path;
    std::mutex m_mutex;
    // The newest contents the worker has not taken yet. Guarded by m_mutex.
    std::optional<Contents> m_waiting;
    // Whether the worker's loop is queued or running. Guarded by m_mutex.
    bool m_draining = false;
    // One thread, so writes never overlap. Declared last so that it is destroyed first: its
    // destructor waits for the loop, which uses the members above.
    QThreadPool m_worker;
};
