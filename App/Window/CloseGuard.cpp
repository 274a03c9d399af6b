/*
 * Holds back a window close or a session end while the script has unsaved text, asks through
 * m_canLeave, and carries the action out if the answer allows it. Both paths are coroutines that
 * share m_asking, so a second request does not ask again while a question is open. After waiting,
 * each checks a QPointer to the guard, which may have been destroyed meanwhile.
 */
#include "App/Window/CloseGuard.h"

#include "App/Studio/ScriptModel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSessionManager>
#include <QWidget>

CloseGuard::CloseGuard(const ScriptModel &script, CanLeave canLeave, QObject *parent)
    : QObject(parent)
    , m_script(script)
    , m_canLeave(std::move(canLeave))
{ }

void CloseGuard::install(QWidget *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    window->installEventFilter(this);
}

void CloseGuard::guardSession()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::commitDataRequest, this, &CloseGuard::sessionEnds);
    connect(app, &QGuiApplication::saveStateRequest, this, &CloseGuard::sessionEnds);
}

bool CloseGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Close || m_allowed
        || !m_script.sourceDirty())
        return QObject::eventFilter(watched, event);
    event->ignore();
    if (!m_asking)
        askThenClose(m_window);
    return true;
}

void CloseGuard::sessionEnds(QSessionManager &manager)
{
    if (!m_script.sourceDirty())
        return;
    // Without leave to interact the session ends as it will; the values wait in their file.
    if (!manager.allowsInteraction())
        return;
    // Cancels the logout, then ends the interaction so the session manager does not wait for the
    // answer.
    manager.cancel();
    manager.release();
    if (!m_asking)
        askThenQuit();
}

void CloseGuard::askThenClose(QPointer<QWidget> window)
{
    // The lambda takes its values as parameters, which are copied into the coroutine's frame;
    // captures would die with the temporary lambda while the coroutine is suspended.
    [](CloseGuard *self, QPointer<QWidget> window) -> QCoro::Task<> {
        QPointer<CloseGuard> guard(self);
        self->m_asking = true;
        auto asking = self->m_canLeave(QStringLiteral("close the window"));
        const bool leave = co_await std::move(asking);
        if (!guard)
            co_return;
        guard->m_asking = false;
        if (!leave || !window)
            co_return;
        // From the event queue: an answer given at once arrives inside the refused close, and
        // a window ignores a close asked for while it is closing.
        QMetaObject::invokeMethod(
            guard,
            [guard, window] {
                if (!guard || !window)
                    return;
                // close() delivers its event before returning, so the flag covers just this close
                // and later ones are guarded again.
                guard->m_allowed = true;
                window->close();
                guard->m_allowed = false;
            },
            Qt::QueuedConnection);
    }(this, std::move(window));
}

void CloseGuard::askThenQuit()
{
    [](CloseGuard *self) -> QCoro::Task<> {
        QPointer<CloseGuard> guard(self);
        self->m_asking = true;
        auto asking = self->m_canLeave(QStringLiteral("quit"));
        const bool leave = co_await std::move(asking);
        if (!guard)
            co_return;
        guard->m_asking = false;
        if (!leave)
            co_return;
        QCoreApplication::quit();
    }(this);
}
