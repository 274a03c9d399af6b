#pragma once

#include "WexaCore/Printing/ExportSettings.h"

// Print settings unlike the defaults and every profile's own in each field, so a field that is
// dropped on the way shows.
inline ExportSettings everyFieldChanged(bool vase)
{
    ExportSettings s;
    s.vase = vase;
    s.supports = ExportSettings::Supports::tree;
    s.colour = QStringLiteral("#c55100");
    s.walls = 3;
    s.infill = 35;
    s.layerHeight = 0.16;
    s.pattern = ExportSettings::Pattern::cubic;
    s.seam = ExportSettings::Seam::random;
    s.brim = true;
    s.filament = ExportSettings::Filament::petg;
    s.topLayers = 6;
    s.bottomLayers = 5;
    return s;
}
