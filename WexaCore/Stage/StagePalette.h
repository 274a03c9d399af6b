#pragma once

#include "WexaCore/Meshes/RGB.h"

// The theme colours the stage's scene is drawn in. The defaults are the light theme's, which
// every picture uses; the stage view passes the colours of the theme it shows.
struct StagePalette
{
    // An uncoloured part, and the bed's border.
    RGB borderStrong {0x8E, 0x8E, 0x93};
    // The bed's grid lines.
    RGB borderSubtle {0xC7, 0xC7, 0xCC};
    // The footprint of a part that does not fit the bed.
    RGB danger {0xFF, 0x3B, 0x30};
    // Measuring marks.
    RGB accent {0x0A, 0x84, 0xFF};

    friend bool operator==(const StagePalette &, const StagePalette &) = default;
};
