#include "WexaCore/Stage/TriangleTree.h"

#include "WexaCore/Stage/SharedWork.h"
#include "WexaCore/Support/OffThread.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// A leaf holds at most this many triangles.
constexpr quint32 leafSize = 8;
// Bits of a Morton code per axis; a key holds the code above the triangle's index.
constexpr int codeBits = 10;
constexpr int radixBits = 10;

// A slice of the work of one pass, run on a pool thread.
struct Range
{
    qint64 begin = 0;
    qint64 end = 0;
    qsizetype index = 0;
};

std::vector<Range> rangesOf(qint64 count)
{
    constexpr qint64 slice = 1 << 14;
    std::vector<Range> ranges;
    for (qint64 begin = 0; begin < count; begin += slice)
        ranges.push_back({begin, std::min(count, begin + slice), qsizetype(ranges.size())});
    return ranges;
}

// Runs the work on every range on the global pool; the calling thread takes its share, so a
// pool thread may call it without waiting for a free thread.
template <typename Work> void inParallel(std::vector<Range> &ranges, const Work &work)
{
    SharedWork::run(int(ranges.size()), [&](int i) { work(ranges[size_t(i)]); });
}

// The lowest codeBits bits of v, spread to every third bit.
quint32 spread(quint32 v)
{
    v = (v | (v << 16)) & 0x030000FF;
    v = (v | (v << 8)) & 0x0300F00F;
    v = (v | (v << 4)) & 0x030C30C3;
    v = (v | (v << 2)) & 0x09249249;
    return v;
}

quint32 codeOf(quint64 key)
{
    return quint32(key >> 32);
}

struct CentreBounds
{
    Vec3 low {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::infinity()};
    Vec3 high = -low;
};

// Three times the centre of a triangle, in doubles so that huge coordinates cannot overflow.
Vec3 centreTimesThree(const float *p)
{
    return {double(p[0]) + p[3] + p[6], double(p[1]) + p[4] + p[7], double(p[2]) + p[5] + p[8]};
}

// An array left unset, for buffers that a pass fills whole: setting them first would cost a
// pass over them.
template <typename T> std::unique_ptr<T[]> unset(size_t count)
{
    return std::unique_ptr<T[]>(new T[count]);
}

// Keys of the triangles, ordered by Morton code of their centres within the bounds of all
// centres; equal codes keep the triangles' order.
std::unique_ptr<quint64[]> sortedKeys(const StlMesh &mesh)
{
    const qint64 count = mesh.triangleCount();
    const float *positions = mesh.positions().data();
    std::vector<Range> ranges = rangesOf(count);

    std::vector<CentreBounds> bounds(ranges.size());
    inParallel(ranges, [&](const Range &range) {
        CentreBounds &own = bounds[size_t(range.index)];
        for (qint64 t = range.begin; t < range.end; ++t) {
            const Vec3 c = centreTimesThree(positions + t * 9);
            own.low
                = {std::min(own.low.x, c.x), std::min(own.low.y, c.y), std::min(own.low.z, c.z)};
            own.high
                = {std::max(own.high.x, c.x), std::max(own.high.y, c.y), std::max(own.high.z, c.z)};
        }
    });
    CentreBounds all;
    for (const CentreBounds &own : bounds) {
        all.low = {std::min(all.low.x, own.low.x), std::min(all.low.y, own.low.y),
            std::min(all.low.z, own.low.z)};
        all.high = {std::max(all.high.x, own.high.x), std::max(all.high.y, own.high.y),
            std::max(all.high.z, own.high.z)};
    }
    constexpr double cells = 1 << codeBits;
    const Vec3 extent = all.high - all.low;
    const Vec3 scale {extent.x > 0 ? cells / extent.x : 0, extent.y > 0 ? cells / extent.y : 0,
        extent.z > 0 ? cells / extent.z : 0};

    std::unique_ptr<quint64[]> keys = unset<quint64>(size_t(count));
    inParallel(ranges, [&](const Range &range) {
        for (qint64 t = range.begin; t < range.end; ++t) {
            const Vec3 c = centreTimesThree(positions + t * 9) - all.low;
            const auto cell = [](double v) { return quint32(std::clamp(v, 0.0, cells - 1)); };
            const quint32 code = (spread(cell(c.x * scale.x)) << 2)
                | (spread(cell(c.y * scale.y)) << 1) | spread(cell(c.z * scale.z));
            keys[size_t(t)] = (quint64(code) << 32) | quint64(t);
        }
    });

    // A stable radix sort on the code, radixBits at a time: each slice counts its digits, then
    // writes its keys where the counts of the slices before it end.
    constexpr int buckets = 1 << radixBits;
    std::unique_ptr<quint64[]> other = unset<quint64>(size_t(count));
    std::vector<std::array<quint32, buckets>> counts(ranges.size());
    for (int shift = 32; shift < 32 + 3 * codeBits; shift += radixBits) {
        const auto digit = [shift](quint64 key) { return size_t(key >> shift) & (buckets - 1); };
        inParallel(ranges, [&](const Range &range) {
            auto &own = counts[size_t(range.index)];
            own.fill(0);
            for (qint64 i = range.begin; i < range.end; ++i)
                ++own[digit(keys[size_t(i)])];
        });
        quint32 start = 0;
        for (size_t d = 0; d < buckets; ++d) {
            for (auto &own : counts) {
                const quint32 n = own[d];
                own[d] = start;
                start += n;
            }
        }
        inParallel(ranges, [&](const Range &range) {
            auto &own = counts[size_t(range.index)];
            for (qint64 i = range.begin; i < range.end; ++i) {
                const quint64 key = keys[size_t(i)];
                other[own[digit(key)]++] = key;
            }
        });
        keys.swap(other);
    }
    return keys;
}

} // namespace

TriangleTree::TriangleTree(std::shared_ptr<const StlMesh> mesh)
    : m_mesh(std::move(mesh))
{
    double largest = 0;
    for (int axis = 0; axis < 3; ++axis)
        largest = std::max({largest, std::abs(m_mesh->min()[axis]), std::abs(m_mesh->max()[axis])});
    m_slack = 1e-9 * (1 + largest);
}

std::shared_ptr<const TriangleTree> TriangleTree::build(std::shared_ptr<const StlMesh> mesh)
{
    std::shared_ptr<TriangleTree> tree(new TriangleTree(std::move(mesh)));
    const qint64 count = tree->m_mesh->triangleCount();
    const std::unique_ptr<quint64[]> keys = sortedKeys(*tree->m_mesh);
    tree->m_order = unset<quint32>(size_t(count));
    tree->m_corners = unset<float>(size_t(count) * 9);
    std::vector<Range> ranges = rangesOf(count);
    const float *positions = tree->m_mesh->positions().data();
    inParallel(ranges, [&](const Range &range) {
        for (qint64 slot = range.begin; slot < range.end; ++slot) {
            const quint32 triangle = quint32(keys[size_t(slot)]);
            tree->m_order[size_t(slot)] = triangle;
            std::copy_n(positions + size_t(triangle) * 9, 9, tree->m_corners.get() + slot * 9);
        }
    });
    tree->m_nodes.reserve(size_t(count) / leafSize * 2 + 1);
    tree->emit(keys.get(), 0, quint32(count));
    tree->fitBoxes();
    return tree;
}

QCoro::Task<std::shared_ptr<const TriangleTree>> TriangleTree::buildOffThread(
    std::shared_ptr<const StlMesh> mesh)
{
    auto building = OffThread::run([mesh] { return build(mesh); });
    co_return co_await std::move(building);
}

// Splits where the highest bit in which the first and last codes differ turns on: the triangles
// on either side lie in the two halves of the cell they share. A run of equal codes is halved.
quint32 TriangleTree::emit(const quint64 *keys, quint32 begin, quint32 end)
{
    const quint32 index = quint32(m_nodes.size());
    m_nodes.push_back({});
    if (end - begin <= leafSize) {
        m_nodes[index].first = begin;
        m_nodes[index].count = end - begin;
        return index;
    }
    const quint32 differ = codeOf(keys[begin]) ^ codeOf(keys[end - 1]);
    quint32 split = begin + (end - begin) / 2;
    if (differ != 0) {
        const int bit = 31 - std::countl_zero(differ);
        split = quint32(std::partition_point(keys + begin, keys + end, [bit](quint64 key) {
            return ((codeOf(key) >> bit) & 1) == 0;
        }) - keys);
    }
    emit(keys, begin, split);
    const quint32 second = emit(keys, split, end);
    m_nodes[index].first = second;
    return index;
}

void TriangleTree::fitBoxes()
{
    std::vector<Range> ranges = rangesOf(qint64(m_nodes.size()));
    inParallel(ranges, [this](const Range &range) {
        for (qint64 i = range.begin; i < range.end; ++i) {
            Node &node = m_nodes[size_t(i)];
            if (node.count == 0)
                continue;
            node.low.fill(std::numeric_limits<float>::infinity());
            node.high.fill(-std::numeric_limits<float>::infinity());
            const float *p = m_corners.get() + size_t(node.first) * 9;
            for (quint32 k = 0; k < node.count * 3; ++k) {
                for (int axis = 0; axis < 3; ++axis) {
                    node.low[axis] = std::min(node.low[axis], p[k * 3 + axis]);
                    node.high[axis] = std::max(node.high[axis], p[k * 3 + axis]);
                }
            }
        }
    });
    // Children come after their parent, so a backward pass sees both before the parent.
    for (size_t i = m_nodes.size(); i-- > 0;) {
        Node &node = m_nodes[i];
        if (node.count > 0)
            continue;
        const Node &a = m_nodes[i + 1];
        const Node &b = m_nodes[node.first];
        for (int axis = 0; axis < 3; ++axis) {
            node.low[axis] = std::min(a.low[axis], b.low[axis]);
            node.high[axis] = std::max(a.high[axis], b.high[axis]);
        }
    }
}

std::optional<double> TriangleTree::entry(
    const Node &node, const Ray &ray, const Vec3 &inverse, double limit) const
{
    double near = 0;
    double far = limit;
    for (int axis = 0; axis < 3; ++axis) {
        const double low = node.low[axis] - m_slack;
        const double high = node.high[axis] + m_slack;
        const double origin = ray.origin[axis];
        if (ray.direction[axis] == 0) {
            if (origin < low || origin > high)
                return std::nullopt;
            continue;
        }
        double t0 = (low - origin) * inverse[axis];
        double t1 = (high - origin) * inverse[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far)
            return std::nullopt;
    }
    return near;
}

std::optional<TriangleTree::Hit> TriangleTree::closestHit(const Ray &ray) const
{
    const Vec3 inverse {1 / ray.direction.x, 1 / ray.direction.y, 1 / ray.direction.z};
    std::optional<Hit> best;
    double limit = std::numeric_limits<double>::infinity();
    struct Pending
    {
        quint32 node;
        double entry;
    };
    // Each step takes one node and adds at most two, and the tree is at most about 62 deep.
    std::array<Pending, 128> pending;
    int size = 0;
    if (const auto at = entry(m_nodes[0], ray, inverse, limit))
        pending[size++] = {0, *at};
    while (size > 0) {
        const Pending next = pending[--size];
        if (next.entry > limit)
            continue;
        const Node &node = m_nodes[next.node];
        if (node.count > 0) {
            for (quint32 slot = node.first; slot < node.first + node.count; ++slot) {
                const qint64 triangle = m_order[slot];
                const auto hit = ray.hit(corner(slot, 0), corner(slot, 1), corner(slot, 2));
                if (hit && (hit->t < limit || (hit->t == limit && triangle < best->triangle))) {
                    best = Hit {triangle, hit->t};
                    limit = hit->t;
                }
            }
            continue;
        }
        const quint32 a = next.node + 1;
        const quint32 b = node.first;
        const auto atA = entry(m_nodes[a], ray, inverse, limit);
        const auto atB = entry(m_nodes[b], ray, inverse, limit);
        // The nearer box is taken first, so its hit prunes the farther one.
        if (atA && atB) {
            if (*atA <= *atB) {
                pending[size++] = {b, *atB};
                pending[size++] = {a, *atA};
            } else {
                pending[size++] = {a, *atA};
                pending[size++] = {b, *atB};
            }
        } else if (atA) {
            pending[size++] = {a, *atA};
        } else if (atB) {
            pending[size++] = {b, *atB};
        }
    }
    return best;
}

std::vector<quint32> TriangleTree::near(Vec3 centre, double radius) const
{
    std::vector<quint32> found;
    const double reach = radius * radius;
    // The squared distance from the centre to a box; never more than to any point inside it.
    const auto toBox = [&centre](const Node &node) {
        double sum = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const double c = centre[axis];
            const double d
                = std::max({double(node.low[axis]) - c, 0.0, c - double(node.high[axis])});
            sum += d * d;
        }
        return sum;
    };
    std::array<quint32, 128> pending;
    int size = 0;
    pending[size++] = 0;
    while (size > 0) {
        const quint32 index = pending[--size];
        const Node &node = m_nodes[index];
        if (toBox(node) > reach)
            continue;
        if (node.count == 0) {
            pending[size++] = node.first;
            pending[size++] = index + 1;
            continue;
        }
        for (quint32 slot = node.first; slot < node.first + node.count; ++slot) {
            for (int i = 0; i < 3; ++i) {
                if (squaredDistance(corner(slot, i), centre) <= reach) {
                    found.push_back(slot);
                    break;
                }
            }
        }
    }
    return found;
}
