/*
 * Turns a request for OpenSCAD into the path of a program that has already answered for its
 * version. install() picks a route from PATH and hands over to one of two coroutines, which share
 * the progress callback and the cancel flag and report failure by throwing. The Flatpak one runs
 * flatpakSteps() in order and gives the exported launcher; the download one saves a scratch file,
 * makes it executable, tries it and renames it into place. plan() words the same work for the
 * user, so a change to either route has to be matched there.
 */
#include "WexaCore/Builds/OpenSCADInstall.h"

#include "WexaCore/Builds/Download.h"
#include "WexaCore/Builds/InstallError.h"
#include "WexaCore/Builds/Job.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Builds/OpenSCADRelease.h"
#include "WexaCore/Builds/VersionMemo.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/OffThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace OpenSCADInstall {

namespace {

// A command line as a POSIX shell reads it back: words that need it in single quotes.
QString commandLine(const QStringList &words)
{
    // The + makes an empty word fail the match, so it comes out as '' and is not lost. Inside
    // single quotes a shell knows no escapes, so a quote has to close, be escaped and reopen: it's
    // becomes 'it'\''s'.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=@%+,-]+$"));
    QStringList quoted;
    for (const QString &word : words)
        quoted.append(plain.match(word).hasMatch() ? word
                                                   : QLatin1Char('\'')
                    + QString(word).replace(QLatin1String("'"), QLatin1String("'\\''"))
                    + QLatin1Char('\''));
    return quoted.join(QLatin1Char(' '));
}

const QString tryAgain = QStringLiteral("Try Install again, or choose a copy you already have.");

// Asks the new copy for its version, afresh, off this thread.
QCoro::Task<bool> answers(QString binary)
{
    // The memo keeps failed answers too, and one kept under the same path and time would be
    // returned without starting the program.
    VersionMemo::shared().forget(binary);
    auto asking = OffThread::run([binary] { return OpenSCAD::cachedAbilities(binary).answers(); });
    co_return co_await std::move(asking);
}

QCoro::Task<QString> viaFlatpak(QString flatpak, std::function<void(const QString &)> progress,
    std::shared_ptr<CancelFlag> cancel)
{
    progress(QStringLiteral("Installing with Flatpak\u2026"));
    // The order matters: the app is installed from the remote that the first step adds, so a
    // failure ends the loop.
    for (const QStringList &arguments : flatpakSteps()) {
        Job job(flatpak, arguments, QDir::homePath());
        auto running = job.run(std::nullopt, cancel);
        const int status = co_await std::move(running);
        // Tested before the status, so that a job stopped by the user ends as a cancellation and
        // not as a Flatpak failure.
        cancel->throwIfCancelled();
        if (status != 0)
            throw InstallError(QStringLiteral("Flatpak could not install OpenSCAD."),
                lastLines(job.logText()), tryAgain);
    }
    const QString launcher = flatpakLauncher();
    auto checking = answers(launcher);
    if (!co_await std::move(checking))
        throw InstallError(QStringLiteral("OpenSCAD installed, but its program was not found."),
            launcher + QStringLiteral(" does not answer when asked for its version."),
            QStringLiteral("Choose OpenSCAD in Settings, OpenSCAD."));
    co_return launcher;
}

QCoro::Task<QString> viaDownload(Options options, std::function<void(const QString &)> progress,
    std::shared_ptr<CancelFlag> cancel)
{
    progress(QStringLiteral("Finding the latest release\u2026"));
    auto fetching
        = Download::bytes(options.release, "application/vnd.github+json", idleMs, true, cancel);
    const QByteArray release = co_await std::move(fetching);
    const auto url = appImageURL(release, options.arch);
    if (!url)
        throw InstallError(QStringLiteral("No OpenSCAD download was found."),
            QStringLiteral("The release page has no AppImage for this computer."),
            QStringLiteral("Get OpenSCAD from %1, then choose it in Settings, OpenSCAD.")
                .arg(OpenSCADRelease::downloadURL().toString()));

    progress(QStringLiteral("Downloading OpenSCAD\u2026"));
    AtomicFile::makeFolder(options.folder);
    const QString target = options.folder + QStringLiteral("/OpenSCAD.AppImage");
    // A random name in the target's own folder keeps two installations from writing to one file,
    // and keeps the later rename within one folder, where it can replace the target atomically.
    const QString fresh = options.folder + QStringLiteral("/.download-")
        + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".AppImage");
    auto downloading = Download::toFile(*url, fresh, idleMs, cancel);
    co_await std::move(downloading);
    // The version check starts this file as a program, which needs the execute bits.
    QFile::setPermissions(fresh,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther);

    progress(QStringLiteral("Checking it runs\u2026"));
    auto checking = answers(fresh);
    const bool runs = co_await std::move(checking);
    // A cancel that arrives during the check discards even a copy that runs, and is thrown ahead
    // of the complaint that it does not.
    if (!runs || cancel->isCancelled()) {
        QFile::remove(fresh);
        cancel->throwIfCancelled();
        throw InstallError(QStringLiteral("The downloaded OpenSCAD does not run."),
            QFileInfo(url->path()).fileName() + QStringLiteral(" gave no version when asked."),
            tryAgain);
    }
    // Only now does the proven copy take the place of the one before, in one step.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(target).constData())
        != 0) {
        QFile::remove(fresh);
        throw InstallError(
            QStringLiteral("OpenSCAD could not be copied to %1.").arg(options.folder),
            QString::fromLocal8Bit(std::strerror(errno)), tryAgain);
    }
    // Answers kept for this path came from the copy just replaced.
    VersionMemo::shared().forget(target);
    co_return target;
}

} // namespace

Options Options::standard()
{
    // Qt says arm64 where the asset names are searched for aarch64; any other processor is treated
    // as x86_64.
    const QString arch = QSysInfo::currentCpuArchitecture() == QLatin1String("arm64")
        ? QStringLiteral("aarch64")
        : QStringLiteral("x86_64");
    return {OpenSCADRelease::latestURL(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Tolvan/OpenSCAD"),
        arch};
}

Route route(const QStringList &searchPath, const std::function<bool(const QString &)> &isExecutable)
{
    for (const QString &folder : searchPath) {
        // An empty entry, as in "/usr/bin::/bin", would otherwise make the candidate "/flatpak" in
        // the root folder.
        if (folder.isEmpty())
            continue;
        const QString candidate = folder + QStringLiteral("/flatpak");
        if (isExecutable(candidate))
            return {Route::Kind::flatpak, candidate};
    }
    return {};
}

Route chosenRoute()
{
    return route(qEnvironmentVariable("PATH").split(u':'), [](const QString &path) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable();
    });
}

QList<QStringList> flatpakSteps()
{
    // --if-not-exists lets a repeated installation pass when the remote is already there, and
    // --noninteractive with -y keeps the run from stopping at a question.
    return {
        {QStringLiteral("remote-add"), QStringLiteral("--user"), QStringLiteral("--if-not-exists"),
            QStringLiteral("flathub"),
            QStringLiteral("https://dl.flathub.org/repo/flathub.flatpakrepo")},
        {QStringLiteral("install"), QStringLiteral("--user"), QStringLiteral("--noninteractive"),
            QStringLiteral("-y"), QStringLiteral("flathub"), QString::fromLatin1(flatpakApp)},
    };
}

QStringList plan(const Route &route, const Options &options)
{
    if (route.kind == Route::Kind::flatpak) {
        QStringList lines;
        for (const QStringList &arguments : flatpakSteps())
            lines.append(commandLine(QStringList {route.path} + arguments));
        return lines;
    }
    return {QStringLiteral("Download the %1 AppImage named at %2")
                .arg(options.arch, options.release.toString()),
        QStringLiteral("Save it as %1/OpenSCAD.AppImage once it answers --version")
            .arg(options.folder)};
}

QString flatpakLauncher()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/flatpak/exports/bin/") + QString::fromLatin1(flatpakApp);
}

std::optional<QUrl> appImageURL(const QByteArray &releaseJSON, const QString &arch)
{
    // Malformed JSON or a missing list gives an empty array here, so it ends as no result and not
    // as an error of its own.
    const QJsonArray assets
        = QJsonDocument::fromJson(releaseJSON).object().value(QLatin1String("assets")).toArray();
    const QString other
        = arch == QLatin1String("x86_64") ? QStringLiteral("aarch64") : QStringLiteral("x86_64");
    // Two candidates are kept in one pass, the first of each kind: a name with the wanted
    // processor word, and one without the other processor's word. For x86_64, "A-arm64.AppImage"
    // is neither, "A.AppImage" is neutral, and a later "A-x86_64.AppImage" still wins.
    std::optional<QString> wanted;
    std::optional<QString> neutral;
    for (const QJsonValue &asset : assets) {
        const QString name = asset.toObject().value(QLatin1String("name")).toString();
        const QJsonValue link = asset.toObject().value(QLatin1String("browser_download_url"));
        if (!name.endsWith(QLatin1String(".appimage"), Qt::CaseInsensitive) || !link.isString())
            continue;
        if (!wanted && name.contains(arch, Qt::CaseInsensitive))
            wanted = link.toString();
        const bool otherArch = name.contains(other, Qt::CaseInsensitive)
            || (other == QLatin1String("aarch64")
                && name.contains(QLatin1String("arm64"), Qt::CaseInsensitive));
        if (!neutral && !otherArch)
            neutral = link.toString();
    }
    const auto chosen = wanted ? wanted : neutral;
    if (!chosen)
        return std::nullopt;
    // A relative address has no scheme and is turned down here, along with other kinds such as
    // ftp.
    const QUrl url(*chosen, QUrl::StrictMode);
    if (!url.isValid()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    return url;
}

QString lastLines(const QString &output)
{
    const QStringList lines = OpenSCAD::logLines(output);
    if (lines.isEmpty())
        return QStringLiteral("No details were printed.");
    // With 5 lines this starts at index 2; with 2 lines the clamp turns -1 into 0.
    return lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(u'\n');
}

QCoro::Task<QString> install(std::function<void(const QString &)> progress,
    std::shared_ptr<CancelFlag> cancel, Options options)
{
    // Both routes call methods of the flag without testing it, so a null one is replaced before
    // either starts.
    if (!cancel)
        cancel = CancelFlag::make();
    const Route chosen = chosenRoute();
    if (chosen.kind == Route::Kind::flatpak) {
        auto installing = viaFlatpak(chosen.path, progress, cancel);
        co_return co_await std::move(installing);
    }
    auto installing = viaDownload(options, progress, cancel);
    co_return co_await std::move(installing);
}

} // namespace OpenSCADInstall
