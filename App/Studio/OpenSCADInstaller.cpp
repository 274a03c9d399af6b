/*
 * Runs one OpenSCAD installation at a time as a coroutine and publishes its state through three
 * setters that stay silent when the value is unchanged. install() resets that state and starts
 * installTask(), which passes progress to setStep(), hands the executable to the caller's store
 * action and clears the running flag last.
 */
#include "App/Studio/OpenSCADInstaller.h"

#include "App/Studio/OpenSCADLocation.h"

#include "WexaCore/Builds/InstallError.h"
#include "WexaCore/Builds/OpenSCAD.h"

#include <QPointer>

#include <exception>

OpenSCADInstaller::OpenSCADInstaller(OpenSCADInstall::Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{ }

void OpenSCADInstaller::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

void OpenSCADInstaller::setStep(const std::optional<QString> &step)
{
    if (m_step == step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

void OpenSCADInstaller::setProblem(const std::optional<QString> &problem)
{
    if (m_problem == problem)
        return;
    m_problem = problem;
    Q_EMIT problemChanged();
}

QStringList OpenSCADInstaller::plan() const
{
    return OpenSCADInstall::plan(OpenSCADInstall::chosenRoute(), m_options);
}

void OpenSCADInstaller::install(std::function<void(const QString &)> store)
{
    if (m_running)
        return;
    // Set before the task starts, because the coroutine runs at once up to its first suspension
    // and a second call must already find the flag.
    setRunning(true);
    setProblem(std::nullopt);
    setStep(std::nullopt);
    installTask(std::move(store));
}

std::function<void(const QString &)> OpenSCADInstaller::storeIn(OpenSCADLocation &location)
{
    // The installation can outlive the location, so it is held weakly; a path that does not
    // resolve leaves the setting as it was.
    return [location = QPointer<OpenSCADLocation>(&location)](const QString &installed) {
        if (!location)
            return;
        if (const std::optional<QString> value = OpenSCAD::committablePath(installed))
            location->setPath(*value);
    };
}

QCoro::Task<> OpenSCADInstaller::installTask(std::function<void(const QString &)> store)
{
    // The object can be destroyed while the coroutine waits, so each use of it after the wait is
    // preceded by a check of this pointer.
    QPointer<OpenSCADInstaller> self(this);
    // The core reports on this thread; a report after the model went is dropped.
    auto progress = [self](const QString &text) {
        if (self)
            self->setStep(text);
    };
    std::optional<QString> installed;
    std::optional<QString> failure;
    try {
        auto installing = OpenSCADInstall::install(progress, CancelFlag::make(), m_options);
        installed = co_await std::move(installing);
    } catch (const InstallError &error) {
        failure = QStringList {error.whatFailed(), error.why(), error.next()}.join(u'\n');
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (installed) {
        if (self)
            self->setStep(std::nullopt);
        // Called without a check of self: the parameter lives in the coroutine, so a finished
        // installation is stored even when this object is gone.
        store(*installed);
    }
    if (!self)
        co_return;
    if (failure)
        setProblem(failure);
    // Comes last, so whoever reacts to runningChanged() finds the problem or the stored path
    // already in place.
    setRunning(false);
}
