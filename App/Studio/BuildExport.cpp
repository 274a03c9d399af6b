// Exporting one build: to a file the user chooses, or as a copy in the export folder; the
// writer both share, and the record each leaves on the build.

#include "App/Studio/BuildExport.h"

#include "App/Studio/BatchModel.h"
#include "App/Studio/BuildHistory.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/ExportModel.h"
#include "App/Studio/ExportStatus.h"
#include "App/Studio/FreePath.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Studio/StageTools.h"

#include "WexaCore/Library/ExportNamer.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Meshes/ThreeMF.h"
#include "WexaCore/Printing/SlicerError.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimeZone>

namespace {

// Larger than any mesh the store keeps.
constexpr qint64 meshCap = qint64(1) << 34;

// The values come from the store by the run, not from the parameters as they are set now, so the
// name describes the build being exported. Without an open script the namer gets an empty path.
QString stemOf(const ScriptModel &script, const ScriptParameters &parameters, const RunStore &store,
    const Run &run)
{
    // A value that cannot be read back only leaves its part out of the name.
    return ExportNamer::name(script.script().value_or(QString()), parameters.schema(),
        store.values(run), run.date, QTimeZone::systemTimeZone());
}

} // namespace

BuildExport::BuildExport(ExportModel &exports, ExportStatus &status, const ScriptModel &script,
    const ScriptParameters &parameters, BuildsModel &builds, const BatchModel &batches,
    BuildHistory &history, const StageTools &stage, const RunStore &store,
    ServiceSettings &services, QObject *parent)
    : QObject(parent)
    , m_exports(exports)
    , m_status(status)
    , m_script(script)
    , m_parameters(parameters)
    , m_builds(builds)
    , m_batches(batches)
    , m_history(history)
    , m_stage(stage)
    , m_store(store)
    , m_services(services)
{ }

// Asks for a path, writes the file on a worker, then records and counts the export. Each await
// lets the window change or close, so what the next step relies on is checked again after it.
QCoro::Task<> BuildExport::exportBuild(Run run, QString format)
{
    // A copy, so that the script open after the dialog can be compared with the one the export
    // began on.
    const std::optional<QString> script = m_script.script();
    if (!script || m_batches.isRunning())
        co_return;
    if (!run.isExportable()) {
        m_status.fail(ExportModel::coarseRefusal);
        co_return;
    }
    QPointer<BuildExport> self(this);
    // The suggested file name is the stem, a dot and the format: a stem of “cup” with “3mf”
    // suggests “cup.3mf”.
    auto asking = m_exports.ask({ExportPlace::Kind::file, m_exports.exportFolder(),
        stemOf(m_script, m_parameters, m_store, run) + QLatin1Char('.') + format, format, {}, {}});
    const std::optional<QString> path = co_await std::move(asking);
    // The guard is tested first because m_script is a member and may be gone with this object. No
    // path, or another script opened while the dialog was up, ends the export before anything is
    // written.
    if (!self || !path || m_script.script() != script)
        co_return;
    // buildFile() runs in the capture, still on the main thread, so the models are read here and
    // the worker gets a finished snapshot. Moving the call into the body would read them from the
    // worker.
    auto writing = OffThread::run([file = buildFile(run, format, *path)] {
        write(file);
        return file.path;
    });
    auto step = m_status.exportStep(std::move(writing));
    const std::optional<QString> written = co_await std::move(step);
    // Without a written path no folder is remembered, no record kept and no export counted.
    if (!written)
        co_return;
    m_exports.remember(QFileInfo(*written).absolutePath());
    auto recording = keepRecords({run}, format, {*written});
    co_await std::move(recording);
    if (!self)
        co_return;
    m_services.track(QStringLiteral("export"));
    m_status.succeeded();
    if (format != QLatin1String("3mf"))
        co_return;
    auto offering = m_exports.offerOpen(*written);
    co_await std::move(offering);
}

// Unlike exportBuild() this writes on the calling thread, asks nothing and throws its refusals
// instead of showing them in the status. It leaves the build's record to a separate call such as
// record().
QString BuildExport::exportCopy(const Run &run, const QString &format)
{
    if (!m_script.script())
        throw SlicerError(QStringLiteral("No script is open."));
    if (!run.isExportable())
        throw SlicerError(QStringLiteral("That card is coarse: a preview or a set from the "
                                         "script. Press Build for the final piece."));
    const QString folder = m_exports.exportFolder();
    // mkpath() also succeeds when the folder already exists, so a false here means it could not be
    // made.
    if (!QDir().mkpath(folder))
        throw FileError(QStringLiteral("Cannot make the export folder “%1”. Check the "
                                       "permissions of the folders above it.")
                            .arg(folder));
    const QString path = FreePath::in(folder, stemOf(m_script, m_parameters, m_store, run), format);
    write(buildFile(run, format, path));
    return path;
}

// Records every build against every path: two builds and one path give two records, three builds
// and two paths give six. All share one time, taken before the loop, and go to the history in a
// single call.
QCoro::Task<> BuildExport::keepRecords(QList<Run> builds, QString format, QStringList paths)
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<ExportItem> exports;
    for (const Run &run : std::as_const(builds)) {
        for (const QString &path : std::as_const(paths))
            exports.append({run, {now, format, path}});
    }
    auto keeping = m_history.addExports(exports);
    co_await std::move(keeping);
}

void BuildExport::record(const Run &run, const QString &format, const QString &path)
{
    try {
        m_store.addExport(run, {QDateTime::currentDateTime(), format, path});
    } catch (const TolvanError &) {
        // The file stays written; the strip shows what the store holds.
    }
    // Stands after the catch so the list is read again whether or not the record could be added.
    m_builds.reloadRuns();
}

// Gathers from the models what write() needs, so it belongs on the main thread. The profile is
// looked up for 3mf alone, and the name falls back to “part” when no script is open.
BuildExport::BuildFile BuildExport::buildFile(
    const Run &run, const QString &format, const QString &path) const
{
    const std::optional<QString> &script = m_script.script();
    return {m_store, run, format, path, m_stage.placement(),
        script ? ExportNamer::displayName(*script) : QStringLiteral("part"),
        format == QLatin1String("3mf") ? m_exports.bambuProfile() : std::nullopt};
}

StlMesh BuildExport::storedMesh(const RunStore &store, const Run &run)
{
    const QString path = store.stlURL(run);
    // The cap is 2 to the power of 34 bytes, 16 GiB. A read that fails becomes a FileError
    // carrying the file's name and the reason.
    const RegularFile::Read read = RegularFile::map(path, meshCap);
    if (!read.ok())
        throw FileError(QStringLiteral("Cannot read the build's mesh “%1”. %2")
                            .arg(QFileInfo(path).fileName(), RegularFile::problem(read, meshCap)));
    return StlMesh::fromData(read.bytes);
}

// Uses nothing but the snapshot it is given, which lets exportBuild() call it on a worker and
// exportCopy() call it directly.
void BuildExport::write(const BuildFile &file)
{
    // The placement is applied before the formats part, so both files hold the piece as it is
    // placed on the stage.
    const StlMesh placed = file.placement.applied(storedMesh(file.store, file.run));
    if (file.format == QLatin1String("3mf")) {
        ThreeMF::write(placed, file.store.colours(file.run, placed.triangleCount()), file.name,
            file.path, file.profile);
        return;
    }
    // Any format other than 3mf ends here as binary STL, with the snapshot's name and profile left
    // unused.
    AtomicFile::write(AtomicFile::throughLinks(file.path), placed.binarySTL());
}
