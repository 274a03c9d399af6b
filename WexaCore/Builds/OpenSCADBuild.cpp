/*
 * Runs OpenSCAD once for a script, or for one plate of it, and turns the outcome into a
 * BuildResult or an exception. The script build assembles the command line, awaits a Job and lets
 * failure() judge its log, exit status and output file. The plate build writes a wrapper script,
 * sends it through the script build and rewords the errors to name the plate. Both depend on
 * objects in the coroutine frame outliving the child process.
 */
#include "WexaCore/Builds/OpenSCAD.h"

#include "WexaCore/Builds/BuildError.h"
#include "WexaCore/Builds/CommandDefines.h"
#include "WexaCore/Builds/DefineSetFile.h"
#include "WexaCore/Builds/Job.h"
#include "WexaCore/Meshes/PlateWrapper.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

QString wholeSeconds(double seconds)
{
    // The cast drops the fraction: 300.0 gives "300" and 2.9 gives "2".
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
    // Comes first because a stopped run also leaves a partial log and a status that the tests
    // below would misread.
    if (job.timedOut())
        return QStringLiteral("Stopped after ") + wholeSeconds(timeout)
            + QStringLiteral(" s. Try simpler values or raise the timeout.");
    static const QString twoD
        = QStringLiteral("The script makes a 2D shape, which cannot be built into a part.");
    // Only OpenSCAD's own messages count: a script's echo arrives quoted after "ECHO:".
    static const QString marker = QStringLiteral("ERROR:");
    // Only remembered, not returned at once, so that an ERROR line further down still takes
    // precedence.
    bool flat = false;
    for (const QString &raw : OpenSCAD::logLines(log)) {
        const QString line = raw.trimmed();
        if (!line.startsWith(marker)) {
            flat = flat || (isTwoD(line) && !line.startsWith(QLatin1String("ECHO:")));
            continue;
        }
        // Cuts after the last marker, so "ERROR: ERROR: x" yields "x". The first line that starts
        // with the marker decides the result.
        const QString message = line.mid(line.lastIndexOf(marker) + marker.size()).trimmed();
        if (isTwoD(message))
            return twoD;
        return message.isEmpty()
            ? QStringLiteral("OpenSCAD reported an error without saying which.")
            : message;
    }
    // The size counts as proof of a mesh only because build() removed the old output before the
    // run.
    const QFileInfo file(output);
    const qint64 size = file.exists() ? file.size() : 0;
    if (flat)
        return twoD;
    const QString empty = QStringLiteral("The model is empty with these values.");
    if (log.contains(QLatin1String("top level object is empty")))
        return empty;
    // A zero status is not enough: without a file, or with one of zero bytes, the model counts as
    // empty.
    if (status == 0)
        return size > 0 ? std::nullopt : std::optional(empty);
    // OpenSCAD 2021.01 ends an empty model with status 1, no file and no error line.
    if (status == 1 && size == 0)
        return empty;
    // The status may also be the number of the signal that ended the process, so a SIGSEGV on
    // Linux reads as status 11.
    return QStringLiteral("OpenSCAD exited with status ") + QString::number(status)
        + QLatin1Char('.');
}

} // namespace

QCoro::Task<BuildResult> OpenSCAD::build(QString script, QStringList defines, QString output,
    double timeout, std::shared_ptr<CancelFlag> cancel) const
{
    if (cancel && cancel->isCancelled())
        throw TaskCancelled();
    // A file left from an earlier build would otherwise pass for this run's output in failure().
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
    // Declared outside the block so that it lives until the child that receives its arguments has
    // ended.
    std::optional<DefineSetFile> carried;
    if (!split.carried.isEmpty()) {
        auto writing = OffThread::run(
            [defines = split.carried] { return DefineSetFile::contents(defines); });
        const QByteArray contents = co_await std::move(writing);
        try {
            carried.emplace(contents);
        } catch (const FileError &error) {
            // Callers expect BuildError for everything but a cancel. The log is empty because
            // OpenSCAD has not run yet.
            throw BuildError(error.message(), {});
        }
        arguments << carried->arguments();
    }
    arguments << script;

    Job job(m_binary, arguments, QFileInfo(script).absolutePath());
    // Started only now, so the duration leaves out the abilities query and the preparation of the
    // defines.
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
    // A time-out wins over a cancel and goes on to failure() for its sentence. The flag is read
    // again as well, since it may be set after the child has ended by itself; that result is
    // dropped. This must precede failure(), which would report a cancelled run as a broken one.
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
    // Held outside the try block below, so the wrapper exists for the whole run and is destroyed
    // however the coroutine ends.
    std::unique_ptr<PlateWrapper> wrapper;
    try {
        wrapper = std::make_unique<PlateWrapper>(script, plate, split.carried);
    } catch (const TolvanError &error) {
        throw BuildError(QStringLiteral("Cannot write the plate file next to ")
                + QFileInfo(script).fileName() + QStringLiteral(": ") + error.message(),
            {});
    }
    try {
        // Only the short defines go on as -D arguments; the long ones are already with the
        // wrapper. The await has to happen inside this try, or the build's exceptions would bypass
        // the catch.
        auto running = build(wrapper->path(), split.arguments, output, timeout, cancel);
        co_return co_await std::move(running);
    } catch (const BuildError &error) {
        // Matches the start of the sentence failure() gives for an empty model, so the two texts
        // must change together. For plate 3 the message becomes "Plate 3 drew nothing. Check what
        // mw_plate_3() renders."
        if (error.message().startsWith(QLatin1String("The model is empty")))
            throw BuildError(QStringLiteral("Plate ") + number
                    + QStringLiteral(" drew nothing. Check what mw_plate_") + number
                    + QStringLiteral("() renders."),
                error.log());
        // Other messages keep their text behind the plate number, as in "Plate 3: OpenSCAD exited
        // with status 2.", and the log is passed along.
        throw BuildError(QStringLiteral("Plate ") + number + QStringLiteral(": ") + error.message(),
            error.log());
    }
}
