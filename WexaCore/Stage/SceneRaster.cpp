#include "WexaCore/Stage/SceneRaster.h"

#include "WexaCore/Stage/RasterLine.h"
#include "WexaCore/Stage/RasterTriangle.h"
#include "WexaCore/Stage/SceneLighting.h"
#include "WexaCore/Stage/SharedWork.h"
#include "WexaCore/Stage/TileRaster.h"
#include "WexaCore/Stage/ViewProjection.h"

#include <algorithm>
#include <cmath>

namespace {

// Triangles handed to one item of the shared work.
constexpr qint64 chunkSize = 16384;
// A triangle over more tiles than this is drawn by every tile instead of being listed in each,
// so a mesh of many large triangles cannot make the tile lists grow past a few entries a
// triangle.
constexpr int largeTiles = 4;
// Corners farther out than this many samples are not drawn (the framing never puts the part
// there); it keeps the fixed-point edge functions within 64 bits.
constexpr double guardBand = 32768;

struct Picture
{
    int samples = 0;
    int tilesAcross = 0;
    int tileCount() const { return tilesAcross * tilesAcross; }
};

// The colour elements as a base colour per triangle, through an index per triangle when there
// is more than one element.
struct BaseColours
{
    std::vector<SceneLighting::Linear> colours;
    std::vector<quint16> ofTriangle;

    BaseColours(const StageScene &scene)
    {
        if (scene.groups.empty()) {
            colours.push_back(SceneLighting::linear(scene.partColour));
            return;
        }
        ofTriangle.assign(size_t(scene.mesh->triangleCount()), 0);
        for (size_t g = 0; g < scene.groups.size(); ++g) {
            colours.push_back(
                SceneLighting::linear(scene.groups[g].colour.value_or(scene.partColour)));
            for (const quint32 t : scene.groups[g].triangles) {
                if (t < ofTriangle.size())
                    ofTriangle[t] = quint16(g);
            }
        }
    }
    const SceneLighting::Linear &of(qint64 t) const
    {
        return ofTriangle.empty() ? colours.front() : colours[ofTriangle[size_t(t)]];
    }
};

// Projects, lights and places one triangle; false when it covers no sample of the picture.
bool prepare(RasterTriangle &out, const float *corners, const float *normal, const Mat4 &toView,
    const Mat4 &toScene, const SceneLighting &lighting, const SceneLighting::Linear &base,
    const Picture &picture)
{
    Vec3 view[3];
    for (int k = 0; k < 3; ++k) {
        const std::optional<Vec3> p
            = toView.mapProjective({corners[3 * k], corners[3 * k + 1], corners[3 * k + 2]});
        // Behind the eye a point's depth comes out past 1, so this also drops those.
        if (!p || !(p->z >= 0 && p->z <= 1) || !(std::abs(p->x) <= guardBand)
            || !(std::abs(p->y) <= guardBand))
            return false;
        view[k] = *p;
        out.x[k] = qint32(std::lround(p->x * RasterTriangle::one));
        out.y[k] = qint32(std::lround(p->y * RasterTriangle::one));
    }
    qint64 area = (qint64(out.x[1]) - out.x[0]) * (qint64(out.y[2]) - out.y[0])
        - (qint64(out.y[1]) - out.y[0]) * (qint64(out.x[2]) - out.x[0]);
    if (area == 0)
        return false;
    if (area < 0) {
        std::swap(out.x[1], out.x[2]);
        std::swap(out.y[1], out.y[2]);
        std::swap(view[1], view[2]);
        area = -area;
    }
    const auto firstSample = [](qint32 low) { return -((RasterTriangle::one / 2 - low) >> 8); };
    const auto lastSample = [](qint32 high) { return (high - RasterTriangle::one / 2) >> 8; };
    const qint64 left = std::max<qint64>(firstSample(std::min({out.x[0], out.x[1], out.x[2]})), 0);
    const qint64 right = std::min<qint64>(
        lastSample(std::max({out.x[0], out.x[1], out.x[2]})), picture.samples - 1);
    const qint64 top = std::max<qint64>(firstSample(std::min({out.y[0], out.y[1], out.y[2]})), 0);
    const qint64 bottom = std::min<qint64>(
        lastSample(std::max({out.y[0], out.y[1], out.y[2]})), picture.samples - 1);
    if (left > right || top > bottom)
        return false;
    out.tiles = {quint16(left / TileRaster::side), quint16(top / TileRaster::side),
        quint16(right / TileRaster::side), quint16(bottom / TileRaster::side)};
    for (int k = 0; k < 3; ++k)
        out.depthOverArea[k] = float(view[k].z / double(area));

    const Vec3 n = toScene.mapVector(Vec3 {normal[0], normal[1], normal[2]}).normalized();
    const Vec3 centre = toScene.map(
        Vec3 {corners[0] + corners[3] + corners[6], corners[1] + corners[4] + corners[7],
            corners[2] + corners[5] + corners[8]}
        / 3);
    out.colour = lighting.shade(base, n, centre);
    return true;
}

int tilesOf(const RasterTriangle &t)
{
    return (t.tiles[2] - t.tiles[0] + 1) * (t.tiles[3] - t.tiles[1] + 1);
}

// The segments of some lines, lifted off the bed plane, cut to the part of them in front of the
// near plane and then to the picture, in samples.
void addLines(std::vector<RasterLine> &out, const SceneLines &lines, double lift,
    const ViewProjection &view, double samples)
{
    const Camera &camera = view.camera();
    const Vec3 forward = camera.forward();
    const double near = view.depth().near * (1 + 1e-6);
    const Mat4 toScene = StageScene::world();
    const quint32 colour = SceneLighting::constant(lines.colour);
    for (size_t i = 0; i + 1 < lines.points.size(); i += 2) {
        Vec3 a = toScene.map(Vec3::of(lines.points[i]) + Vec3 {0, 0, lift});
        Vec3 b = toScene.map(Vec3::of(lines.points[i + 1]) + Vec3 {0, 0, lift});
        const double da = (a - camera.position).dot(forward) - near;
        const double db = (b - camera.position).dot(forward) - near;
        if (!(da >= 0) && !(db >= 0))
            continue;
        if (da < 0)
            a = a + (b - a) * (da / (da - db));
        else if (db < 0)
            b = a + (b - a) * (da / (da - db));
        const std::optional<Vec3> p = view.project(a);
        const std::optional<Vec3> q = view.project(b);
        if (!p || !q)
            continue;
        // Liang–Barsky against the picture's square.
        double t0 = 0;
        double t1 = 1;
        const Vec3 d = *q - *p;
        const auto clip = [&](double denominator, double numerator) {
            if (denominator == 0)
                return numerator >= 0;
            const double t = numerator / denominator;
            if (denominator < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            return true;
        };
        if (!clip(-d.x, p->x) || !clip(d.x, samples - p->x) || !clip(-d.y, p->y)
            || !clip(d.y, samples - p->y) || t0 > t1)
            continue;
        const Vec3 s = *p + d * t0;
        const Vec3 e = *p + d * t1;
        out.push_back(
            {float(s.x), float(s.y), float(s.z), float(e.x), float(e.y), float(e.z), colour});
    }
}

} // namespace

QImage SceneRaster::draw(const StageScene &scene, int side)
{
    if (side < 1 || side > maxSide)
        return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    Picture picture;
    picture.samples = side * TileRaster::samplesPerPixel;
    picture.tilesAcross = (picture.samples + TileRaster::side - 1) / TileRaster::side;
    const int tileCount = picture.tileCount();
    const ViewProjection view(
        scene.camera, QSizeF(picture.samples, picture.samples), scene.bounds());

    std::vector<RasterLine> lines;
    if (scene.plate)
        addLines(lines, scene.plate->border, -StageScene::plateDrop, view, picture.samples);
    if (scene.outline)
        addLines(lines, *scene.outline, StageScene::outlineLift, view, picture.samples);

    // The part: prepare every triangle, count them per tile and chunk, then list each tile's
    // triangles in ascending order, each chunk filling its own reserved stretch of the lists.
    const qint64 triangleCount = scene.mesh ? scene.mesh->triangleCount() : 0;
    const int chunks = int((triangleCount + chunkSize - 1) / chunkSize);
    std::vector<RasterTriangle> triangles(static_cast<size_t>(triangleCount));
    std::vector<qint64> offsets(size_t(chunks) * size_t(tileCount + 1), 0);
    if (triangleCount > 0) {
        const BaseColours base(scene);
        const SceneLighting lighting(scene.camera.position);
        const Mat4 toScene = scene.meshToScene();
        const Mat4 toView = view.toView() * toScene;
        const float *positions = scene.mesh->positions().data();
        const bool hasNormals = scene.normals.size() == scene.mesh->positions().size();
        static const float noNormal[3] = {0, 0, 0};
        SharedWork::run(chunks, [&](int chunk) {
            qint64 *counts = offsets.data() + size_t(chunk) * size_t(tileCount + 1);
            const qint64 end = std::min(triangleCount, (chunk + 1) * chunkSize);
            for (qint64 t = chunk * chunkSize; t < end; ++t) {
                RasterTriangle &out = triangles[size_t(t)];
                const float *normal = hasNormals ? scene.normals.data() + 9 * t : noNormal;
                if (!prepare(out, positions + 9 * t, normal, toView, toScene, lighting, base.of(t),
                        picture)) {
                    out.colour = 0;
                    continue;
                }
                if (tilesOf(out) > largeTiles) {
                    ++counts[tileCount];
                    continue;
                }
                for (int ty = out.tiles[1]; ty <= out.tiles[3]; ++ty) {
                    for (int tx = out.tiles[0]; tx <= out.tiles[2]; ++tx)
                        ++counts[ty * picture.tilesAcross + tx];
                }
            }
        });
    }
    // Turn the counts into where each chunk's entries of each list start; the large triangles'
    // list comes after the tiles' lists.
    std::vector<qint64> listStart(size_t(tileCount + 2), 0);
    qint64 total = 0;
    for (int list = 0; list <= tileCount; ++list) {
        listStart[size_t(list)] = total;
        for (int chunk = 0; chunk < chunks; ++chunk) {
            qint64 &cell = offsets[size_t(chunk) * size_t(tileCount + 1) + size_t(list)];
            const qint64 count = cell;
            cell = total;
            total += count;
        }
    }
    listStart[size_t(tileCount + 1)] = total;
    std::vector<quint32> entries(static_cast<size_t>(total));
    SharedWork::run(chunks, [&](int chunk) {
        qint64 *cursor = offsets.data() + size_t(chunk) * size_t(tileCount + 1);
        const qint64 end = std::min(triangleCount, (chunk + 1) * chunkSize);
        for (qint64 t = chunk * chunkSize; t < end; ++t) {
            const RasterTriangle &triangle = triangles[size_t(t)];
            if (triangle.colour == 0)
                continue;
            if (tilesOf(triangle) > largeTiles) {
                entries[size_t(cursor[tileCount]++)] = quint32(t);
                continue;
            }
            for (int ty = triangle.tiles[1]; ty <= triangle.tiles[3]; ++ty) {
                for (int tx = triangle.tiles[0]; tx <= triangle.tiles[2]; ++tx)
                    entries[size_t(cursor[ty * picture.tilesAcross + tx]++)] = quint32(t);
            }
        }
    });

    quint32 *pixels = reinterpret_cast<quint32 *>(image.bits());
    const qsizetype stride = image.bytesPerLine() / 4;
    const std::span<const quint32> large(
        entries.data() + listStart[size_t(tileCount)], entries.data() + total);
    SharedWork::run(tileCount, [&](int tile) {
        const int x = (tile % picture.tilesAcross) * TileRaster::side;
        const int y = (tile / picture.tilesAcross) * TileRaster::side;
        // The tile's buffers are large for a stack, so each item has its own on the heap.
        auto raster
            = std::make_unique<TileRaster>(x, y, std::min(TileRaster::side, picture.samples - x),
                std::min(TileRaster::side, picture.samples - y));
        raster->drawTriangles(triangles.data(),
            std::span<const quint32>(entries.data() + listStart[size_t(tile)],
                entries.data() + listStart[size_t(tile + 1)]),
            large);
        for (const RasterLine &line : lines)
            raster->drawLine(line);
        raster->resolve(pixels, stride);
    });
    return image;
}
