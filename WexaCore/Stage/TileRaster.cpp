#include "WexaCore/Stage/TileRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Whether an edge from a to b owns the samples lying exactly on it. Of two triangles sharing an
// edge, which they run along in opposite directions, exactly one owns it, so no sample on it is
// drawn twice or lost.
bool owns(qint64 dx, qint64 dy)
{
    return dy > 0 || (dy == 0 && dx > 0);
}

} // namespace

TileRaster::TileRaster(int x, int y, int width, int height)
    : m_x(x)
    , m_y(y)
    , m_width(width)
    , m_height(height)
{
    std::fill(std::begin(m_depth), std::end(m_depth), std::numeric_limits<float>::infinity());
    std::fill(std::begin(m_colour), std::end(m_colour), 0u);
}

void TileRaster::drawTriangle(const RasterTriangle &t)
{
    // The samples of this tile in the triangle's box; sample i's centre is at i + 0.5.
    const auto firstCentre = [](qint64 low) { return -((-(low - RasterTriangle::one / 2)) >> 8); };
    const auto lastCentre = [](qint64 high) { return (high - RasterTriangle::one / 2) >> 8; };
    static_assert(RasterTriangle::subBits == 8);
    const qint64 left = std::max<qint64>(firstCentre(std::min({t.x[0], t.x[1], t.x[2]})), m_x);
    const qint64 right
        = std::min<qint64>(lastCentre(std::max({t.x[0], t.x[1], t.x[2]})), m_x + m_width - 1);
    const qint64 top = std::max<qint64>(firstCentre(std::min({t.y[0], t.y[1], t.y[2]})), m_y);
    const qint64 bottom
        = std::min<qint64>(lastCentre(std::max({t.y[0], t.y[1], t.y[2]})), m_y + m_height - 1);
    if (left > right || top > bottom)
        return;

    // Edge k runs between the two corners other than k; its function is positive inside, and
    // weighs corner k's depth.
    qint64 start[3];
    qint64 stepX[3];
    qint64 stepY[3];
    const qint64 px = left * RasterTriangle::one + RasterTriangle::one / 2;
    const qint64 py = top * RasterTriangle::one + RasterTriangle::one / 2;
    for (int k = 0; k < 3; ++k) {
        const int from = (k + 1) % 3;
        const int to = (k + 2) % 3;
        const qint64 dx = qint64(t.x[to]) - t.x[from];
        const qint64 dy = qint64(t.y[to]) - t.y[from];
        start[k] = dx * (py - t.y[from]) - dy * (px - t.x[from]) - (owns(dx, dy) ? 0 : 1);
        stepX[k] = -dy * RasterTriangle::one;
        stepY[k] = dx * RasterTriangle::one;
    }
    for (qint64 j = top; j <= bottom; ++j) {
        qint64 e0 = start[0];
        qint64 e1 = start[1];
        qint64 e2 = start[2];
        float *depth = m_depth + (j - m_y) * side + (left - m_x);
        quint32 *colour = m_colour + (j - m_y) * side + (left - m_x);
        for (qint64 i = left; i <= right; ++i, ++depth, ++colour) {
            if ((e0 | e1 | e2) >= 0) {
                const float z = float(double(e0) * t.depthOverArea[0]
                    + double(e1) * t.depthOverArea[1] + double(e2) * t.depthOverArea[2]);
                if (z < *depth) {
                    *depth = z;
                    *colour = t.colour;
                }
            }
            e0 += stepX[0];
            e1 += stepX[1];
            e2 += stepX[2];
        }
        for (int k = 0; k < 3; ++k)
            start[k] += stepY[k];
    }
}

void TileRaster::drawLine(const RasterLine &line)
{
    const float dx = line.x1 - line.x0;
    const float dy = line.y1 - line.y0;
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const float along = alongX ? dx : dy;
    if (along == 0)
        return;
    // Walk the sample centres along the longer axis; across it, cover the samples whose centres
    // lie within one sample of the line: a line one pixel wide.
    const float from = alongX ? line.x0 : line.y0;
    const float to = alongX ? line.x1 : line.y1;
    const float across0 = alongX ? line.y0 : line.x0;
    const float acrossSpan = alongX ? dy : dx;
    const int tileAlong = alongX ? m_x : m_y;
    const int tileAcross = alongX ? m_y : m_x;
    const int lengthAlong = alongX ? m_width : m_height;
    const int lengthAcross = alongX ? m_height : m_width;
    const int first = std::max(int(std::ceil(std::min(from, to) - 0.5f)), tileAlong);
    const int last
        = std::min(int(std::floor(std::max(from, to) - 0.5f)), tileAlong + lengthAlong - 1);
    for (int i = first; i <= last; ++i) {
        const float f = (i + 0.5f - from) / along;
        const float across = across0 + f * acrossSpan;
        const float z = line.depth0 + f * (line.depth1 - line.depth0);
        const int low = std::max(int(std::ceil(across - 1.5f)), tileAcross);
        const int high = std::min(int(std::ceil(across + 0.5f)) - 1, tileAcross + lengthAcross - 1);
        for (int j = low; j <= high; ++j) {
            const int column = alongX ? i - m_x : j - m_x;
            const int row = alongX ? j - m_y : i - m_y;
            const int at = row * side + column;
            if (z < m_depth[at])
                m_colour[at] = line.colour;
        }
    }
}

void TileRaster::resolve(quint32 *picture, qsizetype stride) const
{
    constexpr int n = samplesPerPixel;
    for (int row = 0; row + n <= m_height; row += n) {
        quint32 *out = picture + qsizetype((m_y + row) / n) * stride + m_x / n;
        for (int column = 0; column + n <= m_width; column += n, ++out) {
            quint32 sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    const quint32 c = m_colour[(row + sy) * side + column + sx];
                    for (int channel = 0; channel < 4; ++channel)
                        sum[channel] += (c >> (channel * 8)) & 0xFF;
                }
            }
            quint32 pixel = 0;
            for (int channel = 0; channel < 4; ++channel)
                pixel |= ((sum[channel] + n * n / 2) / (n * n)) << (channel * 8);
            *out = pixel;
        }
    }
}
