#pragma once

#include "WexaCore/Support/CancelFlag.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// Installing OpenSCAD for this user, without administrator rights: with Flatpak when it is on
// PATH, else the release's Linux AppImage into the data folder. A new copy is used only after it
// answered --version, and a working copy already there is replaced only then.
namespace OpenSCADInstall {

struct Route
{
    enum class Kind { flatpak, download };
    Kind kind = Kind::download;
    // The flatpak program, for that route.
    QString path;
    friend bool operator==(const Route &, const Route &) = default;
};

struct Options
{
    QUrl release;
    // Folder of the AppImage; "Tolvan/OpenSCAD" in the data folder.
    QString folder;
    // The processor word wanted in the AppImage's name.
    QString arch;

    static Options standard();
};

inline constexpr const char *flatpakApp = "org.openscad.OpenSCAD";
// No byte for this long fails a download.
inline constexpr int idleMs = 30'000;

// Flatpak when an executable "flatpak" is in one of the folders, else the download.
Route route(
    const QStringList &searchPath, const std::function<bool(const QString &)> &isExecutable);
// The route install() takes on this machine now: the folders of PATH.
Route chosenRoute();
// The arguments of each flatpak run of the Flatpak route, in order.
QList<QStringList> flatpakSteps();
// What the route will do, one line each, for the user to read and copy before anything runs:
// the flatpak command lines, or where the download comes from and where it goes.
QStringList plan(const Route &route, const Options &options = Options::standard());
// The exported per-user launcher of the Flatpak app.
QString flatpakLauncher();
// The AppImage asset of a release description for the processor word; none when there is none.
std::optional<QUrl> appImageURL(const QByteArray &releaseJSON, const QString &arch);
// The last three non-empty lines, or "No details were printed.".
QString lastLines(const QString &output);

// Gives the installed executable's path. `progress` is called on the calling thread. Throws
// InstallError, ReleaseError (the release page or the download) and TaskCancelled.
QCoro::Task<QString> install(std::function<void(const QString &)> progress,
    std::shared_ptr<CancelFlag> cancel, Options options = Options::standard());

} // namespace OpenSCADInstall
