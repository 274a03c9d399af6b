#pragma once

#include "WexaCore/Stage/RasterLine.h"
#include "WexaCore/Stage/RasterTriangle.h"

#include <QtGlobal>

// One square tile of a picture's samples, drawn on its own: a depth buffer and a colour buffer
// of its samples, the part's triangles in ascending order (so the first of two at the same depth
// wins, whatever thread draws the tile), then the lines, then each 2 × 2 block of samples
// averaged into one pixel. Tiles share nothing, so all of a picture's tiles may be drawn at once.
// The caller hands the triangles in ascending order.
class TileRaster
{
public:
    // Samples along a side of a tile; even, so a pixel's block never straddles two tiles.
    static constexpr int side = 64;
    // Samples along a side of a pixel: 4× multisampling.
    static constexpr int samplesPerPixel = 2;

    // The tile whose first sample is (x, y), of `width` × `height` samples.
    TileRaster(int x, int y, int width, int height);

    void drawTriangle(const RasterTriangle &triangle);
    void drawLine(const RasterLine &line);
    // Writes the tile's pixels into a premultiplied ARGB picture of `stride` pixels a row.
    void resolve(quint32 *picture, qsizetype stride) const;

private:
    int m_x;
    int m_y;
    int m_width;
    int m_height;
    float m_depth[side * side];
    quint32 m_colour[side * side];
};
