#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// Keeps one running studio per user: the first start listens on a local socket in the user's
// runtime folder, and a later start hands its files to it there and ends. A message is the
// JSON array of the absolute paths, one line; the listener answers "ok" once it took them.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    // The largest message read: far more paths than a command line holds.
    static constexpr qint64 maxMessage = 1024 * 1024;

    // The socket of the studio in $XDG_RUNTIME_DIR (the temporary folder without one).
    static QString standardName();

    explicit InstanceChannel(QString name = standardName(), QObject *parent = nullptr);

    enum class HandOver {
        // No studio listens: this start goes on as the first.
        none,
        // The running studio took the paths.
        taken,
        // A studio listens but did not take them in time, or refused them. This start must not
        // go on as a second studio beside it.
        unanswered,
    };
    // The longest a running studio may take to answer; a busy start-up can take seconds.
    static constexpr int answerMs = 30000;

    // Hands the paths to a running studio and waits for its answer. Blocks: for the start of a
    // process, before its event loop runs.
    HandOver handOver(const QStringList &paths, int timeoutMs = answerMs) const;
    // Starts listening; a socket left by a studio that ended is replaced. False when another
    // studio listens already or the socket cannot be made.
    bool listen();

Q_SIGNALS:
    // A later start handed over these paths (possibly none: it only wants the window shown).
    void received(const QStringList &paths);

private:
    void take();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
