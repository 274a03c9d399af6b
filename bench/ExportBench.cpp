// Writing and painting a sphere of about a million triangles that OpenSCAD builds at run time,
// with a peer's or a reference figure beside ours in the same run:
//   writing the coloured 3MF             vs  lib3mf writing the same mesh and colours
//   building the paint regions           vs  reading the mesh's 3MF
//   one paint query (solid and surface)  vs  building the paint regions
// Each figure is the median of a few rounds; the two writers take turns round by round, so both
// see the same spells of a busy machine. Both files are read back by our reader, and ours by
// lib3mf too, every triangle's colour compared, before a ratio is printed; a lib3mf call that
// fails ends the program with lib3mf's message. The write must stay at least 8x faster than
// lib3mf's; the line says "met" or "missed", and a missed limit makes the program exit with 1.
// Usage: bench_export [$fn]   (default 1000, about 1,000,000 triangles)

#include "BenchLimit.h"
#include "BenchTiming.h"

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/PaintRegions.h"
#include "WexaCore/Meshes/ThreeMF.h"
#include "WexaCore/Meshes/ThreeMFGeometry.h"
#include "WexaCore/Meshes/ThreeMFRead.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#ifdef TOLVAN_HAVE_LIB3MF
#include "Lib3mfRead.h"
#endif

#include <cstdio>
#include <numeric>

namespace {

using BenchTiming::Figure;

constexpr int rounds = 5;

#ifdef TOLVAN_HAVE_LIB3MF
// lib3mf 1.x writing the mesh as indexed vertices with one colour per triangle. An object whose
// triangles carry colours needs a default property, as in every coloured 3MF.
void lib3mfWrite(const ThreeMF::Indexed &mesh, const MeshColours &colours, const char *path)
{
    using namespace NMR;
    PLib3MFModel *model = nullptr;
    PLib3MFModelMeshObject *object = nullptr;
    PLib3MFModelBuildItem *item = nullptr;
    PLib3MFModelWriter *writer = nullptr;
    PLib3MFPropertyHandler *handler = nullptr;
    PLib3MFDefaultPropertyHandler *fallback = nullptr;
    std::vector<MODELMESHVERTEX> vertices(mesh.verts.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        for (int a = 0; a < 3; ++a)
            vertices[i].m_fPosition[a] = float(mesh.verts[i][size_t(a)]);
    }
    std::vector<MODELMESHTRIANGLE> triangles(mesh.tris.size() / 3);
    std::vector<MODELMESHCOLOR_SRGB> shown(triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t) {
        for (int c = 0; c < 3; ++c)
            triangles[t].m_nIndices[c] = DWORD(mesh.tris[3 * t + size_t(c)]);
        const RGB colour = colours.colourAt(qint64(t)).value_or(RGB(128, 128, 128));
        shown[t] = {colour.r, colour.g, colour.b, 255};
    }
    Lib3mfCall::check(lib3mf_createmodel(&model), nullptr, "createmodel");
    Lib3mfCall::check(lib3mf_model_addmeshobject(model, &object), model, "addmeshobject");
    Lib3mfCall::check(lib3mf_meshobject_setgeometry(object, vertices.data(), DWORD(vertices.size()),
                          triangles.data(), DWORD(triangles.size())),
        object, "setgeometry");
    Lib3mfCall::check(
        lib3mf_meshobject_createpropertyhandler(object, &handler), object, "createpropertyhandler");
    Lib3mfCall::check(lib3mf_propertyhandler_setsinglecolorarray(handler, shown.data()), handler,
        "setsinglecolorarray");
    Lib3mfCall::check(lib3mf_object_createdefaultpropertyhandler(object, &fallback), object,
        "createdefaultpropertyhandler");
    Lib3mfCall::check(lib3mf_defaultpropertyhandler_setcolorrgb(fallback, 128, 128, 128), fallback,
        "setcolorrgb");
    Lib3mfCall::check(
        lib3mf_model_addbuilditem(model, object, nullptr, &item), model, "addbuilditem");
    Lib3mfCall::check(lib3mf_model_querywriter(model, "3mf", &writer), model, "querywriter");
    Lib3mfCall::check(lib3mf_writer_writetofileutf8(writer, path), writer, "writetofileutf8");
    lib3mf_release(writer);
    lib3mf_release(item);
    lib3mf_release(fallback);
    lib3mf_release(handler);
    lib3mf_release(object);
    lib3mf_release(model);
}

// lib3mf reading our file back: the colour it gives each triangle of the one mesh must be the one
// painted there. A triangle lib3mf shows with no colour has alpha 0.
void lib3mfCompareColours(const QString &path, const MeshColours &colours)
{
    using namespace NMR;
    const Lib3mfRead::Opened opened(path);
    PLib3MFModelResourceIterator *meshes = opened.meshes;
    PLib3MFModelResource *mesh = nullptr;
    PLib3MFPropertyHandler *handler = nullptr;
    BOOL more = false;
    Lib3mfCall::check(lib3mf_resourceiterator_movenext(meshes, &more), meshes, "movenext");
    BenchTiming::require(more, "lib3mf finds no mesh in our file");
    Lib3mfCall::check(lib3mf_resourceiterator_getcurrent(meshes, &mesh), meshes, "getcurrent");
    DWORD count = 0;
    Lib3mfCall::check(lib3mf_meshobject_gettrianglecount(mesh, &count), mesh, "gettrianglecount");
    BenchTiming::require(qint64(count) == colours.triangleCount(),
        "lib3mf reads our file as " + std::to_string(count) + " triangles, not "
            + std::to_string(colours.triangleCount()));
    std::vector<MODELMESH_TRIANGLECOLOR_SRGB> shown(count);
    Lib3mfCall::check(
        lib3mf_meshobject_createpropertyhandler(mesh, &handler), mesh, "createpropertyhandler");
    Lib3mfCall::check(
        lib3mf_propertyhandler_getcolorarray(handler, shown.data()), handler, "getcolorarray");
    for (DWORD t = 0; t < count; ++t) {
        const MODELMESHCOLOR_SRGB &corner = shown[t].m_Colors[0];
        const std::optional<RGB> painted = colours.colourAt(qint64(t));
        const bool same = painted && corner.m_Alpha == 255
            && RGB(corner.m_Red, corner.m_Green, corner.m_Blue) == *painted;
        BenchTiming::require(same,
            "lib3mf reads triangle " + std::to_string(t) + " of our file in another colour than "
                + (painted ? painted->hex().toStdString() : std::string("none")));
    }
    lib3mf_release(handler);
    lib3mf_release(mesh);
}
#endif

// A written package read back by our reader: every triangle, and a colour on each.
void checkWritten(const QString &path, qint64 count, const char *writer)
{
    try {
        const BuiltMesh read = ThreeMFRead::read(path);
        BenchTiming::require(read.mesh.triangleCount() == count,
            std::string(writer) + "'s file reads back as "
                + std::to_string(read.mesh.triangleCount()) + " triangles, not "
                + std::to_string(count));
        qint64 coloured = 0;
        for (qint64 t = 0; read.colours && t < read.colours->triangleCount(); ++t)
            coloured += read.colours->colourAt(t).has_value();
        BenchTiming::require(coloured == count,
            std::string(writer) + "'s file reads back with " + std::to_string(coloured)
                + " coloured triangles, not " + std::to_string(count));
    } catch (const std::exception &error) {
        BenchTiming::fail(std::string(writer) + "'s file does not read back: " + error.what());
    }
}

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
    const auto writeOurs
        = [&] { ThreeMF::write(mesh, colours, QStringLiteral("Sphere"), ours, std::nullopt); };
    bool met = true;
#ifdef TOLVAN_HAVE_LIB3MF
    const ThreeMF::Indexed indexed = ThreeMFGeometry::indexed(mesh, {0, 0, 0});
    const QString peerFile = folder.filePath(QStringLiteral("peer.3mf"));
    const QByteArray peerPath = QFile::encodeName(peerFile);
    std::vector<double> ourRounds;
    std::vector<double> peerRounds;
    for (int round = 0; round < rounds; ++round) {
        ourRounds.push_back(BenchTiming::time(writeOurs));
        peerRounds.push_back(
            BenchTiming::time([&] { lib3mfWrite(indexed, colours, peerPath.constData()); }));
    }
    const Figure write = BenchTiming::figureOf(ourRounds);
    const Figure peer = BenchTiming::figureOf(peerRounds);
    checkWritten(ours, count, "our writer");
    checkWritten(peerFile, count, "lib3mf");
    lib3mfCompareColours(ours, colours);
    BenchTiming::printPair(
        "write coloured 3MF", "ThreeMF::write", write, "lib3mf 1.8.1 write (deflates)", peer);
    met = BenchLimit::faster("write coloured 3MF", write, peer, 8);
    std::printf("file sizes: ours %lld bytes (stored), lib3mf %lld bytes (deflated)\n",
        static_cast<long long>(QFileInfo(ours).size()),
        static_cast<long long>(QFileInfo(peerFile).size()));
#else
    const Figure write = BenchTiming::measure(rounds, writeOurs);
    checkWritten(ours, count, "our writer");
    std::printf("write coloured 3MF %10.1f ms   (lib3mf not found at build time)\n", write.median);
#endif

    const Figure read = BenchTiming::measure(rounds, [&] { (void)ThreeMFRead::read(ours); });
    std::optional<PaintRegions> regions;
    const Figure build = BenchTiming::measure(rounds, [&] { regions.emplace(mesh); });
    BenchTiming::printPair(
        "build paint regions", "PaintRegions", build, "read the mesh's 3MF", read);

    volatile size_t sink = 0;
    const Figure solid
        = BenchTiming::measure(rounds, [&] { sink = sink + regions->solid(count / 3).size(); });
    BenchTiming::printPair(
        "one paint query (solid)", "PaintRegions::solid", solid, "build paint regions", build);
    const Figure surface
        = BenchTiming::measure(rounds, [&] { sink = sink + regions->surface(count / 3).size(); });
    BenchTiming::printPair("one paint query (surface)", "PaintRegions::surface", surface,
        "build paint regions", build);
    return met ? 0 : 1;
}
