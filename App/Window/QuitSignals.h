#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

// Hears SIGTERM, SIGINT and SIGHUP as a request to quit, on the main thread, so the application
// ends as through Quit (the close guard asks about unsaved text, the window model writes what
// waits) rather than where the signal finds it. The handler only writes the signal's number to
// a pipe; a notifier reads it in the event loop. One at a time; the signals' handlers return to
// their defaults when it goes.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

Q_SIGNALS:
    void quitRequested();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
