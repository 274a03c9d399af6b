#pragma once

#include <QtGlobal>

#include <array>

// One triangle of the part made ready for the picture's tiles: its corners in the picture's
// samples as fixed-point numbers of RasterTriangle::subBits fractional bits, turned so that its
// doubled area is positive (the part is drawn from both sides), its corners' depths divided by
// that area (so the edge functions weigh them straight into a depth), its lit colour, and the
// range of tiles its samples fall in.
struct RasterTriangle
{
    static constexpr int subBits = 8;
    static constexpr qint64 one = qint64(1) << subBits;

    std::array<qint32, 3> x {};
    std::array<qint32, 3> y {};
    std::array<float, 3> depthOverArea {};
    // Premultiplied ARGB, always opaque.
    quint32 colour = 0;
    // The first and last tile across and down, inclusive.
    std::array<quint16, 4> tiles {};
};
