#pragma once

#include "WexaCore/Meshes/PaintSolid.h"

#include <QList>

#include <vector>

// A build's paint state for the agent: its triangle count, palette, whether it carries hand
// paint, and its solids.
struct PaintSummary
{
    qint64 triangleCount = 0;
    QList<RGB> palette;
    bool hasPaint = false;
    std::vector<PaintSolid> solids;

    friend bool operator==(const PaintSummary &, const PaintSummary &) = default;
};
