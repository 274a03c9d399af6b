#pragma once

#include "WexaCore/Meshes/BambuProfile.h"
#include "WexaCore/Printing/Printer.h"

#include <QString>

#include <optional>

// The slicer print profiles kept among the application's resources, one for each Bambu printer
// of the catalogue. Safe on any thread: the resources are read-only.
namespace BambuProfiles {

// The slicer version every profile is written for.
inline const QString version = QStringLiteral("02.06.00.51");

// The resource base name ("bambu-a1mini") for a printer name, matched exactly; nothing for any
// other name.
std::optional<QString> resource(const QString &printerName);

// The profile of the printer: its resource's text, the version above and the printer's bed.
// Nothing without a printer, for a name outside the catalogue, or when the resource is missing
// or is not UTF-8 text.
std::optional<BambuProfile> profile(const std::optional<Printer> &printer);

} // namespace BambuProfiles
