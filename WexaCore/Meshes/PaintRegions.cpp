#include "WexaCore/Meshes/PaintRegions.h"

#include "WexaCore/Meshes/StlMesh.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr float farFromPlate = 2'000'000.0f;

// A welded vertex position in thousandths of a millimetre.
struct Key
{
    qint32 x, y, z;
    friend bool operator==(const Key &, const Key &) = default;
};

quint64 hashOf(const Key &key)
{
    quint64 h = quint64(quint32(key.x)) * 0x9E3779B97F4A7C15ull;
    h ^= quint64(quint32(key.y)) * 0xC2B2AE3D27D4EB4Full;
    h ^= quint64(quint32(key.z)) * 0x165667B19E3779F9ull;
    return h ^ (h >> 31);
}

qint32 thousandths(float coordinate)
{
    if (!std::isfinite(coordinate))
        throw PaintError::broken(QStringLiteral("a vertex is not a number."));
    if (std::fabs(coordinate) >= farFromPlate)
        throw PaintError::broken(QStringLiteral("a vertex is too far from the plate."));
    return qint32(std::lround(coordinate * 1000.0f)); // halves away from zero
}

// Gives every corner the number of its welded vertex, numbered in order of first appearance,
// through one open-addressing table sized so that it never fills past three quarters.
std::vector<qint32> weld(const float *p, qint64 corners, qint32 *vertexCount)
{
    const size_t capacity = std::bit_ceil(size_t(corners) * 4 / 3 + 1);
    const size_t mask = capacity - 1;
    std::vector<qint32> table(capacity, -1);
    std::vector<Key> keys;
    keys.reserve(size_t(corners) / 2);
    std::vector<qint32> vertices(static_cast<size_t>(corners));
    for (qint64 c = 0; c < corners; ++c) {
        const Key key {thousandths(p[3 * c]), thousandths(p[3 * c + 1]), thousandths(p[3 * c + 2])};
        size_t slot = hashOf(key) & mask;
        while (table[slot] >= 0 && !(keys[size_t(table[slot])] == key))
            slot = (slot + 1) & mask;
        if (table[slot] < 0) {
            table[slot] = qint32(keys.size());
            keys.push_back(key);
        }
        vertices[size_t(c)] = table[slot];
    }
    *vertexCount = qint32(keys.size());
    return vertices;
}

struct Entry
{
    qint32 upper;
    qint32 triangle;
    bool operator<(const Entry &o) const
    {
        return upper != o.upper ? upper < o.upper : triangle < o.triangle;
    }
};

// Solids that touch along an edge (two cubes sharing one edge) meet there with four or more
// triangles. Sorting them by angle around the edge and pairing each with its neighbour across
// the wedge of material keeps such solids apart, as a slicer counts them. The material lies
// behind a triangle's outward face: a triangle running along the edge upwards (lower to upper
// vertex) faces towards increasing angle, one running downwards towards decreasing angle, so each
// downward triangle pairs with the next one around. Gives false, and pairs nothing, when the
// triangles do not alternate in direction, so inconsistent facing falls back to the plain rule.
bool pairRadially(const float *p, const std::vector<qint32> &vertices, qint32 lower, qint32 upper,
    std::span<const Entry> run, std::vector<std::pair<qint32, qint32>> &pairs)
{
    struct Around
    {
        double angle;
        bool upwards;
        qint32 triangle;
    };
    std::vector<Around> around;
    around.reserve(run.size());
    double axis[3] = {};
    double reference[3] = {};
    double side[3] = {};
    for (const Entry &entry : run) {
        const qint64 t = entry.triangle;
        int at = 0;
        while (vertices[size_t(3 * t + at)] != lower)
            ++at;
        const bool upwards = vertices[size_t(3 * t + (at + 1) % 3)] == upper;
        const int up = upwards ? (at + 1) % 3 : (at + 2) % 3;
        const int opposite = upwards ? (at + 2) % 3 : (at + 1) % 3;
        const float *a = p + 9 * t + 3 * at;
        const float *b = p + 9 * t + 3 * up;
        const float *c = p + 9 * t + 3 * opposite;
        if (around.empty()) {
            const double e[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
            const double length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
            if (!(length > 0))
                return false;
            for (int i = 0; i < 3; ++i)
                axis[i] = e[i] / length;
        }
        double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
        const double along = w[0] * axis[0] + w[1] * axis[1] + w[2] * axis[2];
        for (int i = 0; i < 3; ++i)
            w[i] -= along * axis[i];
        if (around.empty()) {
            for (int i = 0; i < 3; ++i)
                reference[i] = w[i];
            side[0] = axis[1] * w[2] - axis[2] * w[1];
            side[1] = axis[2] * w[0] - axis[0] * w[2];
            side[2] = axis[0] * w[1] - axis[1] * w[0];
        }
        const double x = w[0] * reference[0] + w[1] * reference[1] + w[2] * reference[2];
        const double y = w[0] * side[0] + w[1] * side[1] + w[2] * side[2];
        around.push_back({std::atan2(y, x), upwards, entry.triangle});
    }
    std::sort(around.begin(), around.end(),
        [](const Around &l, const Around &r) { return l.angle < r.angle; });
    for (size_t i = 0; i < around.size(); ++i) {
        if (around[i].upwards == around[(i + 1) % around.size()].upwards)
            return false;
    }
    for (size_t i = 0; i < around.size(); ++i) {
        if (!around[i].upwards)
            pairs.emplace_back(around[i].triangle, around[(i + 1) % around.size()].triangle);
    }
    return true;
}

// The pairs of triangles that share an edge: on an edge of two or three triangles, the first
// triangle that had it with each later one; see pairRadially for four or more. Edges are
// bucketed under their lower vertex and each bucket sorted by (upper vertex, triangle), so the
// first entry of a run is the first triangle that had the edge: linear apart from sorting the
// small buckets.
std::vector<std::pair<qint32, qint32>> sharedEdges(
    const float *p, const std::vector<qint32> &vertices, qint32 vertexCount, qint64 triangles)
{
    std::vector<qint64> start(size_t(vertexCount) + 1, 0);
    const auto edge = [&vertices](qint64 t, int e) {
        const qint32 a = vertices[size_t(3 * t + e)];
        const qint32 b = vertices[size_t(3 * t + (e + 1) % 3)];
        return std::pair {std::min(a, b), std::max(a, b)};
    };
    for (qint64 t = 0; t < triangles; ++t) {
        for (int e = 0; e < 3; ++e)
            ++start[size_t(edge(t, e).first) + 1];
    }
    for (size_t v = 0; v < size_t(vertexCount); ++v)
        start[v + 1] += start[v];
    std::vector<Entry> entries(size_t(3 * triangles));
    std::vector<qint64> fill(start.begin(), start.end() - 1);
    for (qint64 t = 0; t < triangles; ++t) {
        for (int e = 0; e < 3; ++e) {
            const auto [a, b] = edge(t, e);
            entries[size_t(fill[size_t(a)]++)] = {b, qint32(t)};
        }
    }
    std::vector<std::pair<qint32, qint32>> pairs;
    pairs.reserve(size_t(2 * triangles));
    for (size_t v = 0; v < size_t(vertexCount); ++v) {
        const auto first = entries.begin() + start[v];
        const auto last = entries.begin() + start[v + 1];
        std::sort(first, last);
        for (auto run = first; run != last;) {
            auto next = run + 1;
            while (next != last && next->upper == run->upper)
                ++next;
            if (next - run < 4 || (next - run) % 2 != 0
                || !pairRadially(
                    p, vertices, qint32(v), run->upper, {&*run, size_t(next - run)}, pairs)) {
                for (auto later = run + 1; later != next; ++later)
                    pairs.emplace_back(run->triangle, later->triangle);
            }
            run = next;
        }
    }
    return pairs;
}

qint32 findRoot(std::vector<qint32> &parent, qint32 t)
{
    while (parent[size_t(t)] != t) {
        parent[size_t(t)] = parent[size_t(parent[size_t(t)])];
        t = parent[size_t(t)];
    }
    return t;
}

} // namespace

PaintRegions::PaintRegions(const StlMesh &mesh)
    : PaintRegions(mesh.positions())
{ }

PaintRegions::PaintRegions(const std::vector<float> &positions)
{
    if (positions.size() < 9)
        throw PaintError::empty();
    m_triangleCount = qint64(positions.size() / 9);
    if (m_triangleCount > maxTriangles)
        throw PaintError::tooManyTriangles(m_triangleCount);
    const qint64 n = m_triangleCount;
    const float *p = positions.data();

    qint32 vertexCount = 0;
    const std::vector<qint32> vertices = weld(p, 3 * n, &vertexCount);
    std::vector<std::pair<qint32, qint32>> pairs = sharedEdges(p, vertices, vertexCount, n);
    // A degenerate triangle that repeats an edge is paired with itself; that is no neighbour.
    std::erase_if(pairs, [](const auto &pair) { return pair.first == pair.second; });

    m_neighbourStart.assign(size_t(n) + 1, 0);
    for (const auto &[a, b] : pairs) {
        ++m_neighbourStart[size_t(a) + 1];
        ++m_neighbourStart[size_t(b) + 1];
    }
    for (qint64 t = 0; t < n; ++t)
        m_neighbourStart[size_t(t) + 1] += m_neighbourStart[size_t(t)];
    m_neighbours.resize(size_t(m_neighbourStart.back()));
    {
        std::vector<qint64> fill(m_neighbourStart.begin(), m_neighbourStart.end() - 1);
        for (const auto &[a, b] : pairs) {
            m_neighbours[size_t(fill[size_t(a)]++)] = b;
            m_neighbours[size_t(fill[size_t(b)]++)] = a;
        }
    }

    // Union-find that always keeps the lower triangle as the root, so each root is its solid's
    // lowest triangle and the solids come out ordered by it.
    std::vector<qint32> parent(static_cast<size_t>(n));
    for (qint64 t = 0; t < n; ++t)
        parent[size_t(t)] = qint32(t);
    for (const auto &[a, b] : pairs) {
        const qint32 ra = findRoot(parent, a);
        const qint32 rb = findRoot(parent, b);
        if (ra != rb)
            parent[size_t(std::max(ra, rb))] = std::min(ra, rb);
    }
    m_solidOf.resize(size_t(n));
    m_solidStart.assign(1, 0);
    for (qint64 t = 0; t < n; ++t) {
        const qint32 root = findRoot(parent, qint32(t));
        if (root == t) {
            m_solidOf[size_t(t)] = qint32(m_solidStart.size() - 1);
            m_solidStart.push_back(0);
        } else {
            m_solidOf[size_t(t)] = m_solidOf[size_t(root)];
        }
        ++m_solidStart[size_t(m_solidOf[size_t(t)]) + 1];
    }
    for (size_t s = 1; s < m_solidStart.size(); ++s)
        m_solidStart[s] += m_solidStart[s - 1];
    m_solidTriangles.resize(size_t(n));
    {
        std::vector<qint64> fill(m_solidStart.begin(), m_solidStart.end() - 1);
        for (qint64 t = 0; t < n; ++t)
            m_solidTriangles[size_t(fill[size_t(m_solidOf[size_t(t)])]++)] = qint32(t);
    }

    m_normals.resize(size_t(n));
    m_points.resize(size_t(n));
    for (qint64 t = 0; t < n; ++t) {
        const float *c = p + 9 * t;
        m_points[size_t(t)] = {
            (c[0] + c[3] + c[6]) / 3.0f, (c[1] + c[4] + c[7]) / 3.0f, (c[2] + c[5] + c[8]) / 3.0f};
        const float ux = c[3] - c[0], uy = c[4] - c[1], uz = c[5] - c[2];
        const float vx = c[6] - c[0], vy = c[7] - c[1], vz = c[8] - c[2];
        const Vector cross {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
        const float squared = cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2];
        if (squared > 0) {
            const float length = std::sqrt(squared);
            m_normals[size_t(t)] = {cross[0] / length, cross[1] / length, cross[2] / length};
        } else {
            m_normals[size_t(t)] = {0, 0, 0};
        }
    }
}

std::span<const qint32> PaintRegions::neighbours(qint64 triangle) const
{
    const qint64 begin = m_neighbourStart[size_t(triangle)];
    return {m_neighbours.data() + begin, size_t(m_neighbourStart[size_t(triangle) + 1] - begin)};
}

std::vector<qint64> PaintRegions::solid(qint64 triangle) const
{
    if (triangle < 0 || triangle >= m_triangleCount)
        return {};
    const size_t s = size_t(m_solidOf[size_t(triangle)]);
    return {
        m_solidTriangles.begin() + m_solidStart[s], m_solidTriangles.begin() + m_solidStart[s + 1]};
}

std::vector<qint64> PaintRegions::surface(qint64 triangle) const
{
    if (triangle < 0 || triangle >= m_triangleCount)
        return {};
    const Vector &n0 = m_normals[size_t(triangle)];
    if (n0[0] == 0 && n0[1] == 0 && n0[2] == 0)
        return {triangle};
    const Vector &p0 = m_points[size_t(triangle)];
    // Each candidate is measured against the start triangle, not the one the walk came from, so
    // a gently curved wall never creeps on facet by facet.
    const auto onFace = [&](qint32 t) {
        const Vector &n = m_normals[size_t(t)];
        if (n[0] == 0 && n[1] == 0 && n[2] == 0)
            return false;
        if (std::fabs(n[0] * n0[0] + n[1] * n0[1] + n[2] * n0[2]) < 0.99996f)
            return false;
        const Vector &q = m_points[size_t(t)];
        const float off = n0[0] * (q[0] - p0[0]) + n0[1] * (q[1] - p0[1]) + n0[2] * (q[2] - p0[2]);
        return std::fabs(off) <= 0.001f;
    };
    std::vector<bool> visited(size_t(m_triangleCount), false);
    std::vector<qint32> stack {qint32(triangle)};
    std::vector<qint64> found;
    visited[size_t(triangle)] = true;
    while (!stack.empty()) {
        const qint32 t = stack.back();
        stack.pop_back();
        found.push_back(t);
        for (qint32 next : neighbours(t)) {
            if (!visited[size_t(next)] && onFace(next)) {
                visited[size_t(next)] = true;
                stack.push_back(next);
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::vector<qint64>> PaintRegions::solids() const
{
    std::vector<std::vector<qint64>> result;
    result.reserve(size_t(solidCount()));
    for (size_t s = 0; s + 1 < m_solidStart.size(); ++s) {
        result.emplace_back(m_solidTriangles.begin() + m_solidStart[s],
            m_solidTriangles.begin() + m_solidStart[s + 1]);
    }
    return result;
}
