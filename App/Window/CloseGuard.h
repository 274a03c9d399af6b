#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QSessionManager;
class QWidget;
class ScriptModel;

// Asks before unsaved script text would be lost: when the main window is closed ("close the
// window") and when the desktop session ends ("quit"), also before the window was ever shown. The
// question is awaited, never run in a loop of its own: a close is held back while it is asked and
// carried out when the answer allows it; a logout is cancelled when the session manager lets us
// ask, and the application quits once the answer allows it.
class CloseGuard : public QObject
{
    Q_OBJECT

public:
    // What may be left is asked of `canLeave` with the action ("quit"), which resolves true when
    // the open script's unsaved text may be left; the script tells whether there is any.
    using CanLeave = std::function<QCoro::Task<bool>(QString action)>;
    CloseGuard(const ScriptModel &script, CanLeave canLeave, QObject *parent = nullptr);

    // Guards the window's close; installing again on the same window changes nothing.
    void install(QWidget *window);
    // Guards the end of the desktop session for the running application.
    void guardSession();
    bool isAsking() const { return m_asking; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sessionEnds(QSessionManager &manager);
    void askThenClose(QPointer<QWidget> window);
    void askThenQuit();

    const ScriptModel &m_script;
    CanLeave m_canLeave;
    QPointer<QWidget> m_window;
    bool m_asking = false;
    // Set while a close the answer allowed is carried out, so it passes the guard.
    bool m_allowed = false;
};
