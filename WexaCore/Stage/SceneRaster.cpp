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

// The part's triangles as the picture sees them: placed in the picture's samples, and lit.
class PartView
{
public:
    PartView(const StageScene &scene, const ViewProjection &view, const Picture &picture)
        : m_positions(scene.mesh->positions().data())
        , m_base(scene)
        , m_lighting(scene.camera.position)
        , m_toScene(scene.meshToScene())
        , m_toView(view.toView() * m_toScene)
        , m_samples(picture.samples)
    { }

    // Projects triangle t into the picture, turned to a positive area; false when it covers no
    // sample (behind the eye, past the clipping planes, of no area or outside the picture).
    bool place(qint64 t, RasterTriangle &out) const
    {
        const float *corners = m_positions + 9 * t;
        Vec3 view[3];
        const std::array<double, 16> &m = m_toView.m;
        for (int k = 0; k < 3; ++k) {
            // toView's mapProjective, written out: it runs three million times a picture.
            const double x = corners[3 * k];
            const double y = corners[3 * k + 1];
            const double z = corners[3 * k + 2];
            const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
            const Vec3 p = Vec3 {m[0] * x + m[4] * y + m[8] * z + m[12],
                               m[1] * x + m[5] * y + m[9] * z + m[13],
                               m[2] * x + m[6] * y + m[10] * z + m[14]}
                / w;
            // Behind the eye a point's depth comes out past 1, so this also drops those.
            if (!(p.z >= 0 && p.z <= 1) || !(std::abs(p.x) <= guardBand)
                || !(std::abs(p.y) <= guardBand))
                return false;
            view[k] = p;
            out.x[k] = qint32(std::lrint(p.x * RasterTriangle::one));
            out.y[k] = qint32(std::lrint(p.y * RasterTriangle::one));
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
        // The first and last sample whose centre (at i + 0.5) lies within the corners' span.
        const auto first = [](qint32 low) { return -((RasterTriangle::one / 2 - low) >> 8); };
        const auto last = [](qint32 high) { return (high - RasterTriangle::one / 2) >> 8; };
        static_assert(RasterTriangle::subBits == 8);
        const qint64 left = std::max<qint64>(first(std::min({out.x[0], out.x[1], out.x[2]})), 0);
        const qint64 right
            = std::min<qint64>(last(std::max({out.x[0], out.x[1], out.x[2]})), m_samples - 1);
        const qint64 top = std::max<qint64>(first(std::min({out.y[0], out.y[1], out.y[2]})), 0);
        const qint64 bottom
            = std::min<qint64>(last(std::max({out.y[0], out.y[1], out.y[2]})), m_samples - 1);
        if (left > right || top > bottom)
            return false;
        out.tiles = {quint16(left / TileRaster::side), quint16(top / TileRaster::side),
            quint16(right / TileRaster::side), quint16(bottom / TileRaster::side)};
        for (int k = 0; k < 3; ++k)
            out.depthOverArea[k] = float(view[k].z / double(area));
        return true;
    }

    // The lit colour of triangle t. Its normal comes from its corners as the flat normals do,
    // so a picture needs no normal buffer.
    void light(qint64 t, RasterTriangle &out) const
    {
        const float *c = m_positions + 9 * t;
        const Vec3 a {c[0], c[1], c[2]};
        const Vec3 b {c[3], c[4], c[5]};
        const Vec3 d {c[6], c[7], c[8]};
        const Vec3 normal = m_toScene.mapVector((b - a).cross(d - a)).normalized();
        out.colour = m_lighting.shade(m_base.of(t), normal, m_toScene.map((a + b + d) / 3));
    }

private:
    const float *m_positions;
    BaseColours m_base;
    SceneLighting m_lighting;
    Mat4 m_toScene;
    Mat4 m_toView;
    int m_samples;
};

// The range of tiles a placed triangle falls in, packed a byte each (at most 128 tiles across);
// `culled` for one that covers no sample.
constexpr quint32 culled = 0xFFFFFFFF;
static_assert(SceneRaster::maxSide * TileRaster::samplesPerPixel / TileRaster::side <= 255);

quint32 packTiles(const RasterTriangle &t)
{
    return quint32(t.tiles[0]) | quint32(t.tiles[1]) << 8 | quint32(t.tiles[2]) << 16
        | quint32(t.tiles[3]) << 24;
}

struct TileRange
{
    int left, top, right, bottom;
    explicit TileRange(quint32 packed)
        : left(int(packed & 0xFF))
        , top(int((packed >> 8) & 0xFF))
        , right(int((packed >> 16) & 0xFF))
        , bottom(int(packed >> 24))
    { }
    int count() const { return (right - left + 1) * (bottom - top + 1); }
};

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

    // The part: place every triangle and count it in the tiles it falls in, chunk by chunk;
    // then list each tile's triangles in ascending order, each chunk filling its own reserved
    // stretch of each list; then draw the tiles, lighting each triangle as it is drawn. Only the
    // lists and a word a triangle are kept, so a large mesh takes little memory besides itself.
    const qint64 triangleCount = scene.mesh ? scene.mesh->triangleCount() : 0;
    const int chunks = int((triangleCount + chunkSize - 1) / chunkSize);
    const int lists = tileCount + 1;
    std::vector<quint32> ranges(static_cast<size_t>(triangleCount));
    std::vector<qint64> offsets(size_t(chunks) * size_t(lists), 0);
    std::optional<PartView> part;
    if (triangleCount > 0)
        part.emplace(scene, view, picture);
    SharedWork::run(chunks, [&](int chunk) {
        qint64 *counts = offsets.data() + size_t(chunk) * size_t(lists);
        const qint64 end = std::min(triangleCount, (chunk + 1) * chunkSize);
        RasterTriangle placed;
        for (qint64 t = chunk * chunkSize; t < end; ++t) {
            if (!part->place(t, placed)) {
                ranges[size_t(t)] = culled;
                continue;
            }
            const quint32 packed = packTiles(placed);
            ranges[size_t(t)] = packed;
            const TileRange range(packed);
            if (range.count() > largeTiles) {
                ++counts[tileCount];
                continue;
            }
            for (int ty = range.top; ty <= range.bottom; ++ty) {
                for (int tx = range.left; tx <= range.right; ++tx)
                    ++counts[ty * picture.tilesAcross + tx];
            }
        }
    });
    // The counts become where each chunk's stretch of each list starts; the list of the large
    // triangles comes after the tiles' lists.
    std::vector<qint64> listStart(size_t(lists + 1), 0);
    qint64 total = 0;
    for (int list = 0; list < lists; ++list) {
        listStart[size_t(list)] = total;
        for (int chunk = 0; chunk < chunks; ++chunk) {
            qint64 &cell = offsets[size_t(chunk) * size_t(lists) + size_t(list)];
            const qint64 count = cell;
            cell = total;
            total += count;
        }
    }
    listStart[size_t(lists)] = total;
    std::vector<quint32> entries(static_cast<size_t>(total));
    SharedWork::run(chunks, [&](int chunk) {
        qint64 *cursor = offsets.data() + size_t(chunk) * size_t(lists);
        const qint64 end = std::min(triangleCount, (chunk + 1) * chunkSize);
        for (qint64 t = chunk * chunkSize; t < end; ++t) {
            if (ranges[size_t(t)] == culled)
                continue;
            const TileRange range(ranges[size_t(t)]);
            if (range.count() > largeTiles) {
                entries[size_t(cursor[tileCount]++)] = quint32(t);
                continue;
            }
            for (int ty = range.top; ty <= range.bottom; ++ty) {
                for (int tx = range.left; tx <= range.right; ++tx)
                    entries[size_t(cursor[ty * picture.tilesAcross + tx]++)] = quint32(t);
            }
        }
    });

    quint32 *pixels = reinterpret_cast<quint32 *>(image.bits());
    const qsizetype stride = image.bytesPerLine() / 4;
    const quint32 *large = entries.data() + listStart[size_t(tileCount)];
    const quint32 *largeEnd = entries.data() + total;
    SharedWork::run(tileCount, [&](int tile) {
        const int x = (tile % picture.tilesAcross) * TileRaster::side;
        const int y = (tile / picture.tilesAcross) * TileRaster::side;
        // The tile's buffers are large for a stack, so each item has its own on the heap.
        auto raster
            = std::make_unique<TileRaster>(x, y, std::min(TileRaster::side, picture.samples - x),
                std::min(TileRaster::side, picture.samples - y));
        // The tile's own triangles and the large ones, merged in ascending order.
        const quint32 *own = entries.data() + listStart[size_t(tile)];
        const quint32 *ownEnd = entries.data() + listStart[size_t(tile + 1)];
        const quint32 *big = large;
        RasterTriangle triangle;
        while (own != ownEnd || big != largeEnd) {
            const bool takeOwn = big == largeEnd || (own != ownEnd && *own < *big);
            const quint32 t = takeOwn ? *own++ : *big++;
            part->place(t, triangle);
            part->light(t, triangle);
            raster->drawTriangle(triangle);
        }
        for (const RasterLine &line : lines)
            raster->drawLine(line);
        raster->resolve(pixels, stride);
    });
    return image;
}
