// Exporting one build: to a file the user chooses, or as a copy in the export folder; the
// writer both share, and the record each leaves on the build.

#include "App/Studio/ExportModel.h"

#include "App/Studio/FreePath.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/StageTools.h"
#include "App/Studio/Studio.h"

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

QString stemOf(const Studio &studio, const Run &run)
{
    const ScriptModel &script = studio.scriptModel();
    return ExportNamer::name(script.script().value_or(QString()), script.schema(), run.values,
        run.date, QTimeZone::systemTimeZone());
}

} // namespace

QCoro::Task<> ExportModel::exportBuild(Run run, QString format)
{
    const std::optional<QString> script = m_studio.scriptModel().script();
    if (!script || batchRuns())
        co_return;
    if (!run.isExportable()) {
        fail(coarseRefusal);
        co_return;
    }
    QPointer<ExportModel> self(this);
    auto asking = ask({ExportPlace::Kind::file, exportFolder(),
        stemOf(m_studio, run) + QLatin1Char('.') + format, format, {}, {}});
    const std::optional<QString> path = co_await std::move(asking);
    if (!self || !path || m_studio.scriptModel().script() != script)
        co_return;
    auto writing = OffThread::run([file = buildFile(run, format, *path)] {
        write(file);
        return file.path;
    });
    auto step = exportStep(std::move(writing));
    const std::optional<QString> written = co_await std::move(step);
    if (!written)
        co_return;
    remember(QFileInfo(*written).absolutePath());
    auto recording = keepRecords({run}, format, {*written});
    co_await std::move(recording);
    if (!self)
        co_return;
    m_studio.services().track(QStringLiteral("export"));
    succeeded();
    if (format != QLatin1String("3mf"))
        co_return;
    auto offering = offerOpen(*written);
    co_await std::move(offering);
}

QString ExportModel::exportCopy(const Run &run, const QString &format)
{
    if (!m_studio.scriptModel().script())
        throw SlicerError(QStringLiteral("No script is open."));
    if (!run.isExportable())
        throw SlicerError(QStringLiteral("That card is coarse: a preview or a set from the "
                                         "script. Press Build for the final piece."));
    const QString folder = exportFolder();
    if (!QDir().mkpath(folder))
        throw FileError(QStringLiteral("Cannot make the export folder “%1”. Check the "
                                       "permissions of the folders above it.")
                            .arg(folder));
    const QString path = FreePath::in(folder, stemOf(m_studio, run), format);
    write(buildFile(run, format, path));
    return path;
}

QCoro::Task<> ExportModel::keepRecords(QList<Run> builds, QString format, QStringList paths)
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<ExportItem> exports;
    for (const Run &run : std::as_const(builds)) {
        for (const QString &path : std::as_const(paths))
            exports.append({run, {now, format, path}});
    }
    auto keeping = m_studio.history().addExports(exports);
    co_await std::move(keeping);
}

void ExportModel::record(const Run &run, const QString &format, const QString &path)
{
    try {
        m_studio.store().addExport(run, {QDateTime::currentDateTime(), format, path});
    } catch (const TolvanError &) {
        // The file stays written; the strip shows what the store holds.
    }
    m_studio.builds().reloadRuns();
}

ExportModel::BuildFile ExportModel::buildFile(
    const Run &run, const QString &format, const QString &path) const
{
    const std::optional<QString> &script = m_studio.scriptModel().script();
    return {m_studio.store(), run, format, path, m_studio.stageTools().placement(),
        script ? ExportNamer::displayName(*script) : QStringLiteral("part"),
        format == QLatin1String("3mf") ? bambuProfile() : std::nullopt};
}

StlMesh ExportModel::storedMesh(const RunStore &store, const Run &run)
{
    const QString path = store.stlURL(run);
    const RegularFile::Read read = RegularFile::map(path, meshCap);
    if (!read.ok())
        throw FileError(QStringLiteral("Cannot read the build's mesh “%1”. %2")
                            .arg(QFileInfo(path).fileName(), RegularFile::problem(read, meshCap)));
    return StlMesh::fromData(read.bytes);
}

void ExportModel::write(const BuildFile &file)
{
    const StlMesh placed = file.placement.applied(storedMesh(file.store, file.run));
    if (file.format == QLatin1String("3mf")) {
        ThreeMF::write(placed, file.store.colours(file.run, placed.triangleCount()), file.name,
            file.path, file.profile);
        return;
    }
    AtomicFile::write(AtomicFile::throughLinks(file.path), placed.binarySTL());
}
