#pragma once

#include "WexaCore/Builds/OpenSCADInstall.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class OpenSCADLocation;

// Installing OpenSCAD: one installation at a time through the core installer, its latest progress
// text while it runs, and why it failed when it did. The window model owns the one installer, so
// an installation outlives the settings window or the set-up sheet that started it, and a view
// opened meanwhile shows its progress. A change signal is sent only for a real change.
//
// Main thread only. There is no cancel: an installation runs until the core installer returns,
// also when the model is gone by then, and its store action is still called on success.
class OpenSCADInstaller : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(std::optional<QString> step READ step NOTIFY stepChanged)
    Q_PROPERTY(std::optional<QString> problem READ problem NOTIFY problemChanged)

public:
    // Takes what the core installer needs: where releases are asked for and the copy goes.
    explicit OpenSCADInstaller(
        OpenSCADInstall::Options options = OpenSCADInstall::Options::standard(),
        QObject *parent = nullptr);

    // Where the installer and the release check go (a test points them at a server of its own).
    const OpenSCADInstall::Options &options() const { return m_options; }
    bool running() const { return m_running; }
    // The latest progress text of the running installation.
    const std::optional<QString> &step() const { return m_step; }
    // Why the last installation failed: an install error's three texts on three lines, any other
    // error's sentence.
    const std::optional<QString> &problem() const { return m_problem; }
    // A view's own failure shown in the same place (a chosen program that does not resolve).
    void setProblem(const std::optional<QString> &problem);

    // The route and the command lines an installation would take now, for the user to read before
    // pressing Install.
    QStringList plan() const;

    // Starts an installation and returns at once; ignored while one runs. `store` gets the
    // installed executable once, on the main thread, after a success.
    void install(std::function<void(const QString &)> store);
    // The store action of an installation a view starts: the installed executable becomes the
    // location's "openscadPath" setting when it resolves.
    static std::function<void(const QString &)> storeIn(OpenSCADLocation &location);

Q_SIGNALS:
    void runningChanged();
    void stepChanged();
    void problemChanged();

private:
    QCoro::Task<> installTask(std::function<void(const QString &)> store);
    void setRunning(bool running);
    void setStep(const std::optional<QString> &step);

    OpenSCADInstall::Options m_options;
    bool m_running = false;
    std::optional<QString> m_step;
    std::optional<QString> m_problem;
};
