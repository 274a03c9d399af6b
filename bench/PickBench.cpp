// Picks on a sphere of about a million triangles that OpenSCAD builds at run time, and prints our
// figures beside a peer's for the same input in the same run:
//   building the triangle tree      vs  our reader reading the same mesh's 3MF
//   one measuring pick (ray cast through the tree, vertex and edge snaps)
//                                   vs  one ray cast over every triangle, which must find the
//                                       same hit
// The ratio is ours over the peer's, each the median of a few rounds; a pick's figure is the mean
// over a few hundred clicks on the part.
// Usage: bench_pick [$fn]   (default 1000, about 1,000,000 triangles)

#include "../tests/Stage/PartScene.h"
#include "BenchSphere.h"
#include "BenchTiming.h"

#include "WexaCore/Meshes/ThreeMFRead.h"
#include "WexaCore/Stage/StagePick.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <map>

namespace {

using BenchTiming::Figure;

constexpr int rounds = 5;

Figure per(const Figure &figure, double count, double scale)
{
    return {figure.median / count * scale, figure.fastest / count * scale,
        figure.slowest / count * scale};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int fn = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir folder;
    const QString threeMF = BenchSphere::build(folder, 50, fn, {QStringLiteral("3mf")}).first();
    QFile file(threeMF);
    BenchTiming::require(file.open(QIODevice::ReadOnly), "Cannot read the 3MF");
    const QByteArray bytes = file.readAll();

    std::shared_ptr<const StlMesh> mesh;
    const Figure read = BenchTiming::measure(
        rounds, [&] { mesh = std::make_shared<const StlMesh>(ThreeMFRead::parse(bytes).mesh); });
    std::shared_ptr<const TriangleTree> tree;
    const Figure build = BenchTiming::measure(rounds, [&] { tree = TriangleTree::build(mesh); });
    std::printf("%lld triangles; 3MF %lld bytes; %d threads in the pool\n\n",
        static_cast<long long>(mesh->triangleCount()), static_cast<long long>(bytes.size()),
        QThreadPool::globalInstance()->maxThreadCount());
    BenchTiming::printPair(
        "tree build vs reading the 3MF", "TriangleTree::build", build, "ThreeMFRead::parse", read);

    // Clicks on the sphere in the iso view of a 1200 × 800 stage.
    const StageScene scene = [&] {
        StageScene standing = PartScene::standing(*mesh);
        standing.mesh = mesh;
        return standing;
    }();
    const ViewProjection view(scene.camera, QSizeF(1200, 800), scene.bounds());
    QRandomGenerator random(42);
    std::vector<QPointF> clicks;
    while (clicks.size() < 400) {
        const QPointF click(random.bounded(1200.0), random.bounded(800.0));
        if (StagePick::hit(scene, *tree, view, click))
            clicks.push_back(click);
    }
    std::map<PickKind, int> kinds;
    for (const QPointF &click : clicks)
        ++kinds[StagePick::measure(scene, *tree, view, click)->kind];
    std::printf(
        "%zu clicks on the part, u = %.3f mm a point: %d vertex, %d edge and %d face picks\n",
        clicks.size(), view.unitsPerPoint(), kinds[PickKind::point], kinds[PickKind::edge],
        kinds[PickKind::face]);

    const Figure picks = BenchTiming::measure(rounds, [&] {
        for (const QPointF &click : clicks)
            BenchTiming::require(StagePick::measure(scene, *tree, view, click).has_value(),
                "A click on the part picked nothing");
    });
    constexpr size_t peerClicks = 10;
    std::vector<Ray> rays;
    std::vector<std::optional<TriangleTree::Hit>> treeHits;
    for (size_t i = 0; i < peerClicks; ++i) {
        rays.push_back(*StagePick::meshRay(scene, view, clicks[i]));
        treeHits.push_back(tree->closestHit(rays.back()));
    }
    const Figure every = BenchTiming::measure(rounds, [&] {
        for (size_t i = 0; i < peerClicks; ++i)
            BenchTiming::require(PartScene::everyTriangle(*mesh, rays[i]) == treeHits[i],
                "The ray cast over every triangle found another hit than the tree");
    });
    BenchTiming::printPair("one pick vs a pass over every triangle", "StagePick::measure",
        per(picks, double(clicks.size()), 1000), "Ray::hit on every triangle",
        per(every, double(peerClicks), 1000), "us");
    std::printf("one pick costs %.4f of a pass over every triangle (at most 0.01 wanted)\n",
        picks.median / double(clicks.size()) / (every.median / double(peerClicks)));
    return 0;
}
