#pragma once

#include "WexaCore/Support/TaskSlot.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <optional>

// Tells its owner when one file changed on disk, by polling its modification time and size.
// Each poll reads the attributes by path and holds nothing open, so a save-and-rename, a delete
// and a re-creation are all seen. The reading runs on a one-thread pool that all watchers share,
// so a slow disk never stalls the owner's thread, and a watcher destroyed during a poll does not
// wait for it: the late stamp is dropped. changed() is emitted on the owner's thread.
class FileWatcher : public QObject
{
    Q_OBJECT

public:
    struct Stamp
    {
        std::optional<QDateTime> date;
        std::optional<qint64> size;
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };

    // Does not start polling. `interval` in milliseconds.
    FileWatcher(QString path, int interval, QObject *parent = nullptr);
    ~FileWatcher() override;

    // Takes a fresh stamp and polls every interval; does nothing when already running.
    void start();
    // Stops polling; a poll under way is dropped. Does nothing when stopped.
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    const QString &path() const { return m_path; }
    // Both fields absent when the attributes cannot be read.
    static Stamp stamp(const QString &path);

Q_SIGNALS:
    // Modification time or size differ from the last poll.
    void changed();

private:
    QCoro::Task<> tick();

    QString m_path;
    QTimer m_timer;
    Stamp m_stamp;
    // The poll under way, one at a time.
    TaskSlot m_poll;
};
