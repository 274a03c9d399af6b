#pragma once

#include "WexaCore/Meshes/BambuProfile.h"
#include "WexaCore/Printing/ExportSettings.h"

// Writing the print settings of an export into a slicer print profile. Pure functions over
// values, safe on any thread.
namespace PrintProfile {

// A new profile with the same version and bed whose settings hold the print settings, key by key
// (layer height, infill density and pattern, seam, brim, shell layers, walls when set, supports,
// and the filament type and colour in every filament slot the profile has, at least one); every
// other key keeps its value. The colour is written as "#RRGGBB" in upper case; a colour that does
// not read as one leaves the profile's own colours, and a layer height that is not finite the
// profile's own layer height, so the slicer is never handed a value it cannot read. With vase on,
// the result is the profile's vase form over those settings. It never fails: settings that are
// not a JSON object come back unchanged.
[[nodiscard]] BambuProfile applying(const BambuProfile &profile, const ExportSettings &settings);

} // namespace PrintProfile
