#pragma once

#include <QtGlobal>

// One segment of the plate's border or the footprint outline in the picture's samples (x, y from
// the top left) with its depth, already cut to the picture and the near plane. Drawn a pixel
// wide in a constant colour, hidden behind the part, writing no depth.
struct RasterLine
{
    float x0 = 0;
    float y0 = 0;
    float depth0 = 0;
    float x1 = 0;
    float y1 = 0;
    float depth1 = 0;
    // Premultiplied ARGB, opaque.
    quint32 colour = 0;
};
