#include "WexaCore/Builds/MeshBuild.h"

#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Meshes/ThreeMFRead.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/OffThread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUuid>

namespace {

struct Read
{
    std::shared_ptr<const BuiltMesh> mesh;
    QByteArray stl;
};

Read readMesh(const QString &path, bool threeMF)
{
    if (threeMF)
        return {std::make_shared<const BuiltMesh>(ThreeMFRead::read(path)), {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read the built mesh \u201C%1\u201D.").arg(path));
    QByteArray bytes = file.readAll();
    auto mesh = std::make_shared<const BuiltMesh>(StlMesh::fromData(bytes), std::nullopt);
    // OpenSCAD's binary STL is kept as it is; an ASCII one is written anew for the store.
    const bool binary = bytes.size() == 84 + 50 * qint64(mesh->mesh.triangleCount());
    return {std::move(mesh), binary ? std::move(bytes) : QByteArray()};
}

} // namespace

QString MeshBuild::temporaryPath(const QString &suffix)
{
    return QDir::tempPath() + QStringLiteral("/wexa-")
           + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix;
}

QCoro::Task<MeshBuild> MeshBuild::run(OpenSCAD openscad, QString script, QStringList defines,
                                      double timeout, std::shared_ptr<CancelFlag> cancel,
                                      std::optional<int> plate)
{
    auto asking = openscad.abilities();
    const OpenSCADAbilities abilities = co_await std::move(asking);
    const QString output = temporaryPath(abilities.meshSuffix());
    struct Remove
    {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{output};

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
    built.m_stl = std::move(read.stl);
    built.meshLoad = double(clock.nsecsElapsed()) / 1e9;
    co_return built;
}
