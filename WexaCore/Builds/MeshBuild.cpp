/*
 * Takes a build from script to mesh in memory and on into the run store. The coroutine picks a
 * fresh temporary path, awaits OpenSCAD, then has the file read on the thread pool. A shared
 * KeptFile ties the file's life to its holders: it travels with the build when the store could
 * take the file as it is, and otherwise ends with the coroutine.
 */
#include "WexaCore/Builds/MeshBuild.h"

#include "WexaCore/Builds/DefineSetFile.h"

#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Meshes/ThreeMFRead.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/MappedFile.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/TemporarySweep.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace {

struct Read
{
    std::shared_ptr<const BuiltMesh> mesh;
    // Whether the file is a binary STL the store can take as it is.
    bool storable = false;
};

Read readMesh(const QString &path, bool threeMF)
{
    if (threeMF)
        return {std::make_shared<const BuiltMesh>(ThreeMFRead::read(path)), false};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read the built mesh \u201C%1\u201D.").arg(path));
    const MappedFile bytes(file);
    // A binary STL has 84 bytes of header and count, then 50 bytes per triangle, so 12 triangles
    // make exactly 684 bytes. The triangle count must therefore be parsed before the test; a file
    // of another size is not storable.
    auto mesh = std::make_shared<const BuiltMesh>(StlMesh::fromData(bytes.view()), std::nullopt);
    // An ASCII STL is written anew for the store.
    const bool binary = bytes.view().size() == 84 + 50 * qint64(mesh->mesh.triangleCount());
    return {std::move(mesh), binary};
}

} // namespace

MeshBuild::KeptFile::~KeptFile()
{
    // When the store has already taken the file, the path is gone and this merely returns false.
    QFile::remove(path);
}

Run MeshBuild::madeRun(const QString &script, const ParamValues &values) const
{
    Run run;
    run.id = QUuid::createUuid();
    run.scriptPath = script;
    run.date = QDateTime::currentDateTime();
    run.values = values;
    run.duration = result.duration;
    // Needs a build that run() completed: the mesh pointer is null until then.
    const StlMesh::Point size = mesh->mesh.size();
    run.size = {size[0], size[1], size[2]};
    run.triangleCount = mesh->mesh.triangleCount();
    return run;
}

void MeshBuild::saveInto(
    const RunStore &store, const Run &run, const std::optional<QByteArray> &thumbnail) const
{
    // Copies of a build share one KeptFile, so an earlier save through another copy may have moved
    // the file away; the mesh is then encoded instead.
    if (m_stlFile && QFileInfo::exists(m_stlFile->path))
        store.adopt(run, m_stlFile->path, thumbnail, mesh->colours);
    else
        store.save(run, mesh->mesh.binarySTL(), thumbnail, mesh->colours);
}

QString MeshBuild::temporaryPath(const QString &suffix)
{
    // Only the UUID is upper-cased, and sweep() relies on it: its pattern accepts A-F but not a-f.
    return QDir::tempPath() + QStringLiteral("/wexa-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix;
}

void MeshBuild::sweep(const QDateTime &now)
{
    static const QRegularExpression built(
        QStringLiteral("\\Awexa-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"
                       "\\.(?:stl|3mf)\\z"));
    TemporarySweep::sweepFiles(
        QDir::tempPath(), {QStringLiteral("wexa-*")},
        [](const QString &name) {
            return built.match(name).hasMatch() || DefineSetFile::isOwnName(name);
        },
        now);
}

QCoro::Task<MeshBuild> MeshBuild::run(OpenSCAD openscad, QString script, QStringList defines,
    double timeout, std::shared_ptr<CancelFlag> cancel, std::optional<int> plate)
{
    // Asked before the path is made, because the suffix decides the format: build() reads it back
    // from the output name.
    auto asking = openscad.abilities();
    const OpenSCADAbilities abilities = co_await std::move(asking);
    const QString output = temporaryPath(abilities.meshSuffix());
    // The temporary KeptFile removes this path too when the statement ends, so this has to stay
    // ahead of the build that writes the file.
    auto kept = std::make_shared<const KeptFile>(KeptFile {output});

    MeshBuild built;
    auto running = plate ? openscad.build(*plate, script, defines, output, timeout, cancel)
                         : openscad.build(script, defines, output, timeout, cancel);
    built.result = co_await std::move(running);
    QElapsedTimer clock;
    clock.start();
    const bool threeMF = abilities.manifold;
    auto reading = OffThread::run([output, threeMF] { return readMesh(output, threeMF); });
    Read read = co_await std::move(reading);
    built.mesh = std::move(read.mesh);
    // If not moved out, the file is deleted with the coroutine's locals, as it is when the build
    // or the reading throws.
    if (read.storable)
        built.m_stlFile = std::move(kept);
    built.meshLoad = double(clock.nsecsElapsed()) / 1e9;
    co_return built;
}
