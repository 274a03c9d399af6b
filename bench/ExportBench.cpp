// Writing and painting a sphere of about a million triangles that OpenSCAD builds at run time,
// with a peer's or a reference figure beside ours in the same run:
//   writing the coloured 3MF             vs  lib3mf writing the same mesh and colours
//   building the paint regions           vs  reading the mesh's 3MF
//   one paint query (solid and surface)  vs  building the paint regions
// Usage: bench_export [$fn]   (default 1000, about 1,000,000 triangles)

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/PaintRegions.h"
#include "WexaCore/Meshes/ThreeMF.h"
#include "WexaCore/Meshes/ThreeMFRead.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#ifdef TOLVAN_HAVE_LIB3MF
#include <Model/COM/NMR_DLLInterfaces.h>
#endif

#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>

namespace {

double bestOf(int rounds, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took
            = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void pair(const char *what, double ours, const char *peerName, double peer)
{
    std::printf("%-34s %10.1f ms   %-28s %10.1f ms   ratio %.3f\n", what, ours, peerName, peer,
        ours / peer);
}

#ifdef TOLVAN_HAVE_LIB3MF
// lib3mf 1.x writing the mesh as indexed vertices with one colour per triangle.
void lib3mfWrite(const ThreeMF::Indexed &mesh, const MeshColours &colours, const char *path)
{
    using namespace NMR;
    PLib3MFModel *model = nullptr;
    PLib3MFModelMeshObject *object = nullptr;
    PLib3MFModelBuildItem *item = nullptr;
    PLib3MFModelWriter *writer = nullptr;
    PLib3MFPropertyHandler *handler = nullptr;
    std::vector<MODELMESHVERTEX> vertices(mesh.verts.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        for (int a = 0; a < 3; ++a)
            vertices[i].m_fPosition[a] = mesh.verts[i][size_t(a)];
    }
    std::vector<MODELMESHTRIANGLE> triangles(mesh.tris.size() / 3);
    std::vector<MODELMESHCOLOR_SRGB> shown(triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t) {
        for (int c = 0; c < 3; ++c)
            triangles[t].m_nIndices[c] = DWORD(mesh.tris[3 * t + size_t(c)]);
        const RGB colour = colours.colourAt(qint64(t)).value_or(RGB(128, 128, 128));
        shown[t] = {colour.r, colour.g, colour.b, 255};
    }
    lib3mf_createmodel(&model);
    lib3mf_model_addmeshobject(model, &object);
    lib3mf_meshobject_setgeometry(
        object, vertices.data(), DWORD(vertices.size()), triangles.data(), DWORD(triangles.size()));
    lib3mf_meshobject_createpropertyhandler(object, &handler);
    lib3mf_propertyhandler_setsinglecolorarray(handler, shown.data());
    lib3mf_model_addbuilditem(model, object, nullptr, &item);
    lib3mf_model_querywriter(model, "3mf", &writer);
    lib3mf_writer_writetofileutf8(writer, path);
    lib3mf_release(writer);
    lib3mf_release(item);
    lib3mf_release(handler);
    lib3mf_release(object);
    lib3mf_release(model);
}
#endif

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString facets = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("1000");
    QTemporaryDir folder;
    const QString built = folder.filePath(QStringLiteral("sphere.3mf"));
    const QString script = folder.filePath(QStringLiteral("sphere.scad"));
    QFile source(script);
    source.open(QIODevice::WriteOnly);
    source.write("sphere(r = 40, $fn = " + facets.toLatin1() + ");\n");
    source.close();
    QProcess openscad;
    openscad.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    openscad.start(QStringLiteral("openscad"), {QStringLiteral("-o"), built, script});
    if (!openscad.waitForFinished(-1) || openscad.exitCode() != 0) {
        std::fprintf(stderr, "openscad could not build the sphere\n");
        return 1;
    }
    const StlMesh mesh = ThreeMFRead::read(built).mesh;
    const qint64 count = mesh.triangleCount();
    std::printf("mesh: %lld triangles\n", static_cast<long long>(count));

    MeshColours colours(count, {RGB(0xC5, 0x51, 0x00), RGB(0x20, 0x60, 0xA0)},
        std::vector<quint16>(size_t(count), 0));
    std::vector<qint64> half(size_t(count / 2));
    std::iota(half.begin(), half.end(), 0);
    colours.paint(half, 1);

    const QString ours = folder.filePath(QStringLiteral("ours.3mf"));
    const double write = bestOf(
        3, [&] { ThreeMF::write(mesh, colours, QStringLiteral("Sphere"), ours, std::nullopt); });
#ifdef TOLVAN_HAVE_LIB3MF
    const ThreeMF::Indexed indexed = ThreeMF::indexed(mesh, {0, 0, 0});
    const QByteArray peerPath = QFile::encodeName(folder.filePath(QStringLiteral("peer.3mf")));
    const double peer = bestOf(3, [&] { lib3mfWrite(indexed, colours, peerPath.constData()); });
    pair("write coloured 3MF", write, "lib3mf 1.8.1 write", peer);
    std::printf("file sizes: ours %lld bytes, lib3mf %lld bytes\n",
        static_cast<long long>(QFileInfo(ours).size()),
        static_cast<long long>(QFileInfo(QFile::decodeName(peerPath)).size()));
#else
    std::printf("write coloured 3MF %10.1f ms   (lib3mf not found at build time)\n", write);
#endif

    const double read = bestOf(3, [&] { (void)ThreeMFRead::read(ours); });
    std::optional<PaintRegions> regions;
    const double build = bestOf(3, [&] { regions.emplace(mesh); });
    pair("build paint regions", build, "read the mesh's 3MF", read);

    volatile size_t sink = 0;
    const double solid = bestOf(5, [&] { sink = sink + regions->solid(count / 3).size(); });
    pair("one paint query (solid)", solid, "build paint regions", build);
    const double surface = bestOf(5, [&] { sink = sink + regions->surface(count / 3).size(); });
    pair("one paint query (surface)", surface, "build paint regions", build);
    return 0;
}
