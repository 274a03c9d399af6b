#include "WexaCore/Builds/OpenSCAD.h"

#include "WexaCore/Builds/AppImageRun.h"
#include "WexaCore/Builds/BuildError.h"
#include "WexaCore/Builds/CommandDefines.h"
#include "WexaCore/Builds/DefineSetFile.h"
#include "WexaCore/Builds/Job.h"
#include "WexaCore/Builds/VersionMemo.h"
#include "WexaCore/Meshes/PlateWrapper.h"
#include "WexaCore/Scripts/OpenSCADLog.h"
#include "WexaCore/Scripts/ScadCheck.h"
#include "WexaCore/Scripts/ScadFinding.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/BackgroundWork.h"
#include "WexaCore/Support/ChildProcess.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <charconv>

QStringList OpenSCAD::candidates()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return {
        QStringLiteral("/usr/local/bin/openscad"),
        QStringLiteral("/usr/bin/openscad"),
        data + QStringLiteral("/flatpak/exports/bin/org.openscad.OpenSCAD"),
        QStringLiteral("/var/lib/flatpak/exports/bin/org.openscad.OpenSCAD"),
        data + QStringLiteral("/Tolvan/OpenSCAD/OpenSCAD.AppImage"),
    };
}

std::optional<QString> OpenSCAD::resolve(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir() || !info.isExecutable())
        return std::nullopt;
    return path;
}

std::optional<QString> OpenSCAD::locate(const std::optional<QString> &custom)
{
    if (custom && !custom->isEmpty())
        return resolve(*custom);
    for (const QString &candidate : candidates()) {
        if (auto found = resolve(candidate))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> OpenSCAD::committablePath(const QString &typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return QString();
    return resolve(trimmed);
}

QString OpenSCAD::notFoundMessage(const std::optional<QString> &custom)
{
    if (!custom || custom->isEmpty())
        return QStringLiteral(
            "OpenSCAD not found. Install it, or set its path in Settings, OpenSCAD.");
    return QStringLiteral("OpenSCAD is not at ") + *custom
        + QStringLiteral(
            ". Clear that path in Settings, OpenSCAD, to use the copy Tolvan can find.");
}

QStringList OpenSCAD::logLines(const QString &log)
{
    static const QRegularExpression breaks(
        QStringLiteral("\\r\\n|[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    return log.split(breaks, Qt::SkipEmptyParts);
}

std::optional<QString> OpenSCAD::parseVersion(const QString &output)
{
    static const QString phrase = QStringLiteral("OpenSCAD version");
    for (const QString &raw : logLines(output)) {
        const QString line = raw.trimmed();
        const qsizetype at = line.indexOf(phrase, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        const QStringList words
            = line.mid(at + phrase.size())
                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            return std::nullopt;
        return words.first();
    }
    return std::nullopt;
}

std::optional<int> OpenSCAD::lineNumber(QStringView logLine)
{
    return OpenSCADLog::lineNumber(logLine);
}

std::optional<QString> OpenSCAD::fileName(QStringView logLine)
{
    static const QString marker = QStringLiteral("in file ");
    const qsizetype at = logLine.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    QStringView rest = logLine.mid(at + marker.size());
    const qsizetype comma = rest.indexOf(u',');
    if (comma >= 0)
        rest = rest.left(comma);
    while (!rest.isEmpty() && (rest.front() == u' ' || rest.front() == u'\t'))
        rest = rest.mid(1);
    while (!rest.isEmpty() && (rest.back() == u' ' || rest.back() == u'\t'))
        rest.chop(1);
    if (rest.size() > 1 && rest.front() == u'"' && rest.back() == u'"')
        rest = rest.mid(1, rest.size() - 2);
    if (rest.isEmpty())
        return std::nullopt;
    return rest.toString();
}

std::optional<OpenSCAD::LogSpot> OpenSCAD::errorSpot(const QString &log)
{
    for (const QString &line : logLines(log)) {
        if (!line.contains(QLatin1String("error"), Qt::CaseInsensitive))
            continue;
        if (const auto number = lineNumber(line))
            return LogSpot {fileName(line), *number};
    }
    return std::nullopt;
}

namespace {

// What `binary argument` printed on both channels by its end or the time limit, waited for on
// the calling thread, which so outlives the child. None when it cannot start. A program that
// hangs is stopped with its process group, as a build is.
std::optional<QString> ask(const QString &binary, const QString &argument, double timeout)
{
    QByteArray printed;
    ChildProcess child(binary, {argument});
    child.setEnvironment(AppImageRun::environment(binary));
    child.setWorkingFolder(QDir::homePath());
    child.setGraceMs(Job::graceMs);
    child.setReader([&printed](const QByteArray &piece) { printed.append(piece); });
    if (!child.startHere())
        return std::nullopt;
    child.finishHere(timeout);
    return QString::fromUtf8(printed);
}

std::optional<QString> versionOf(const QString &binary, double timeout)
{
    return OpenSCAD::parseVersion(
        ask(binary, QStringLiteral("--version"), timeout).value_or(QString()));
}

// Releases up to 2021.01, the last one before the Manifold backend, have no --backend option:
// their help is not asked, which spares a whole start of the program before the first build.
bool predatesManifold(const QString &version)
{
    const QByteArray text = version.toLatin1();
    int year = 0;
    const auto [end, error] = std::from_chars(text.cbegin(), text.cend(), year);
    return error == std::errc() && end != text.cbegin() && year <= 2021;
}

} // namespace

OpenSCADAbilities OpenSCAD::query(const QString &binary, double timeout)
{
    OpenSCADAbilities abilities;
    abilities.version = versionOf(binary, timeout);
    if (abilities.version && !predatesManifold(*abilities.version)) {
        const QString help = ask(binary, QStringLiteral("--help"), timeout).value_or(QString());
        abilities.manifold = help.contains(QLatin1String("--backend"))
            && help.contains(QLatin1String("manifold"), Qt::CaseInsensitive);
    }
    return abilities;
}

OpenSCADAbilities OpenSCAD::cachedAbilities(const QString &binary)
{
    return VersionMemo::shared().answer(
        VersionMemo::key(binary), [&binary] { return query(binary, versionTimeout); });
}

std::optional<OpenSCADAbilities> OpenSCAD::knownAbilities(const QString &binary)
{
    return VersionMemo::shared().find(VersionMemo::key(binary));
}

QCoro::Task<OpenSCADAbilities> OpenSCAD::abilities() const
{
    if (auto known = knownAbilities(m_binary))
        co_return *known;
    auto asking = OffThread::run([binary = m_binary] { return cachedAbilities(binary); });
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> OpenSCAD::askVersion(QString binary, double timeout)
{
    auto asking = OffThread::run([binary, timeout] { return versionOf(binary, timeout); });
    co_return co_await std::move(asking);
}

namespace {

QString wholeSeconds(double seconds)
{
    return QString::number(qint64(seconds));
}

// OpenSCAD's words for a result with no solid, such as a square: "Current top level object is
// not a 3D object.", a plain log line in 2021.01.
bool isTwoD(const QString &text)
{
    return text.contains(QLatin1String("top level object is not a 3D object"));
}

// The sentence of a run that ended without a usable mesh, or none for a good run.
std::optional<QString> failure(
    const Job &job, const QString &log, int status, const QString &output, double timeout)
{
    if (job.timedOut())
        return QStringLiteral("Stopped after ") + wholeSeconds(timeout)
            + QStringLiteral(" s. Try simpler values or raise the timeout.");
    static const QString twoD
        = QStringLiteral("The script makes a 2D shape, which cannot be built into a part.");
    // Only OpenSCAD's own messages count: a script's echo arrives quoted after "ECHO:".
    static const QString marker = QStringLiteral("ERROR:");
    bool flat = false;
    for (const QString &raw : OpenSCAD::logLines(log)) {
        const QString line = raw.trimmed();
        if (!line.startsWith(marker)) {
            flat = flat || (isTwoD(line) && !line.startsWith(QLatin1String("ECHO:")));
            continue;
        }
        const QString message = line.mid(line.lastIndexOf(marker) + marker.size()).trimmed();
        if (isTwoD(message))
            return twoD;
        return message.isEmpty()
            ? QStringLiteral("OpenSCAD reported an error without saying which.")
            : message;
    }
    const QFileInfo file(output);
    const qint64 size = file.exists() ? file.size() : 0;
    if (flat)
        return twoD;
    const QString empty = QStringLiteral("The model is empty with these values.");
    if (log.contains(QLatin1String("top level object is empty")))
        return empty;
    if (status == 0)
        return size > 0 ? std::nullopt : std::optional(empty);
    // OpenSCAD 2021.01 ends an empty model with status 1, no file and no error line.
    if (status == 1 && size == 0)
        return empty;
    return QStringLiteral("OpenSCAD exited with status ") + QString::number(status)
        + QLatin1Char('.');
}

} // namespace

QCoro::Task<BuildResult> OpenSCAD::build(QString script, QStringList defines, QString output,
    double timeout, std::shared_ptr<CancelFlag> cancel) const
{
    if (cancel && cancel->isCancelled())
        throw TaskCancelled();
    QFile::remove(output);
    auto asking = abilities();
    const OpenSCADAbilities offers = co_await std::move(asking);

    const bool threeMF = QFileInfo(output).suffix().toLower() == QLatin1String("3mf");
    QStringList arguments;
    if (offers.manifold)
        arguments << QStringLiteral("--backend") << QStringLiteral("Manifold");
    arguments << QStringLiteral("--export-format")
              << (threeMF ? QStringLiteral("3mf") : QStringLiteral("binstl"))
              << QStringLiteral("-o") << output;
    const CommandDefines split = CommandDefines::split(defines);
    for (const QString &define : split.arguments)
        arguments << QStringLiteral("-D") << define;
    std::optional<DefineSetFile> carried;
    if (!split.carried.isEmpty()) {
        auto writing = OffThread::run(
            [defines = split.carried] { return DefineSetFile::contents(defines); });
        const QByteArray contents = co_await std::move(writing);
        try {
            carried.emplace(contents);
        } catch (const FileError &error) {
            throw BuildError(error.message(), {});
        }
        arguments << carried->arguments();
    }
    arguments << script;

    Job job(m_binary, arguments, QFileInfo(script).absolutePath());
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    try {
        auto running = job.run(timeout, cancel);
        status = co_await std::move(running);
    } catch (const StartFailure &start) {
        throw BuildError(QStringLiteral("Cannot start OpenSCAD: ") + start.description(), {});
    }
    const QString log = job.logText();
    if (!job.timedOut() && (job.cancelled() || (cancel && cancel->isCancelled())))
        throw TaskCancelled();
    if (const auto message = failure(job, log, status, output, timeout))
        throw BuildError(*message, log);
    co_return BuildResult {log, double(clock.nsecsElapsed()) / 1e9};
}

QCoro::Task<BuildResult> OpenSCAD::build(int plate, QString script, QStringList defines,
    QString output, double timeout, std::shared_ptr<CancelFlag> cancel) const
{
    const QString number = QString::number(plate);
    // A parameter set reaches only the wrapper's own assignments, not the script it uses.
    const CommandDefines split = CommandDefines::split(defines);
    std::unique_ptr<PlateWrapper> wrapper;
    try {
        wrapper = std::make_unique<PlateWrapper>(script, plate, split.carried);
    } catch (const TolvanError &error) {
        throw BuildError(QStringLiteral("Cannot write the plate file next to ")
                + QFileInfo(script).fileName() + QStringLiteral(": ") + error.message(),
            {});
    }
    try {
        auto running = build(wrapper->path(), split.arguments, output, timeout, cancel);
        co_return co_await std::move(running);
    } catch (const BuildError &error) {
        if (error.message().startsWith(QLatin1String("The model is empty")))
            throw BuildError(QStringLiteral("Plate ") + number
                    + QStringLiteral(" drew nothing. Check what mw_plate_") + number
                    + QStringLiteral("() renders."),
                error.log());
        throw BuildError(QStringLiteral("Plate ") + number + QStringLiteral(": ") + error.message(),
            error.log());
    }
}

namespace {

// The whole check, on a background thread that waits for OpenSCAD. The main thread would
// otherwise be held each time typing pauses: by the encoding and write of a long script's copy,
// and by the start of the process, whose fork copies the window's page tables. OpenSCAD inherits
// the thread's niceness, so its parse gives way to the window as the thread's own work does.
QList<ScadFinding> checkHere(const QString &binary, const QString &text, const QString &script,
    double timeout, const std::shared_ptr<CancelFlag> &cancel)
{
    const QFileInfo info(script);
    const QString stem = QStringLiteral(".") + info.completeBaseName()
        + QStringLiteral(".parsecheck-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString copyName = stem + QStringLiteral(".scad");
    const QString copy = info.absolutePath() + QLatin1Char('/') + copyName;
    const QString echo = info.absolutePath() + QLatin1Char('/') + stem + QStringLiteral(".txt");

    // A scratch copy, removed after the check. It need not wait for the disk, which under load
    // would hold the check for as long as the flush takes.
    struct Remove
    {
        QString copy;
        QString echo;
        ~Remove()
        {
            QFile::remove(copy);
            QFile::remove(echo);
        }
    } remove {copy, echo};
    AtomicFile::write(
        copy, text.toUtf8(), AtomicFile::Access::shared, AtomicFile::Durability::cached);
    // Typing on while the copy was written has made this check stale before OpenSCAD starts.
    if (cancel && cancel->isCancelled())
        throw TaskCancelled();

    Job job(binary,
        {QStringLiteral("--export-format"), QStringLiteral("echo"), QStringLiteral("-o"), echo,
            copy},
        info.absolutePath());
    try {
        job.runHere(timeout, cancel);
    } catch (const StartFailure &start) {
        throw BuildError(QStringLiteral("Cannot start OpenSCAD: ") + start.description(), {});
    }
    if (job.cancelled() || (cancel && cancel->isCancelled()))
        throw TaskCancelled();
    if (job.timedOut())
        throw BuildError(QStringLiteral("The check stopped after ")
                + QString::number(qint64(timeout)) + QStringLiteral(" s."),
            job.logText());

    QString combined;
    QFile output(echo);
    if (output.open(QIODevice::ReadOnly))
        combined = QString::fromUtf8(output.readAll());
    combined += job.logText();
    combined.replace(copyName, info.fileName());
    return ScadCheck::fromLog(combined);
}

} // namespace

// Not a coroutine: GCC 12 can destroy a coroutine's local twice when a lambda inside it copies
// the local, so the work is handed to the pool from a plain function.
QCoro::Task<QList<ScadFinding>> OpenSCAD::parseCheck(
    QString text, QString script, double timeout, std::shared_ptr<CancelFlag> cancel) const
{
    return BackgroundWork::run([binary = m_binary, text, script, timeout, cancel] {
        return checkHere(binary, text, script, timeout, cancel);
    });
}
