#pragma once

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/ThreeMF.h"
#include "WexaCore/Meshes/ThreeMFPlate.h"

#include <QList>

#include <optional>

class StlMesh;

// Where each mesh of a 3MF package goes, and the vertices, corners and colour groups it is
// written with. Pure functions, safe on any thread.
namespace ThreeMFGeometry {

// The offset that centres the footprint on (x, y) and puts the lowest point at height 0.
ThreeMF::Point centring(const StlMesh &mesh, float x, float y);
ThreeMF::Indexed indexed(const StlMesh &mesh, const ThreeMF::Point &offset);
// Nothing when there are no colours, they belong to another triangle count, or no triangle shows
// a colour. Paint wins over the script colour.
std::optional<ThreeMF::Groups> groups(
    const StlMesh &mesh, const std::optional<MeshColours> &colours);

// The columns of the slicer's plate grid for a number of plates: the square root rounded up.
qint64 plateColumns(qint64 plates);
// Packs the parts in rows on plates of the bed's width and depth, opening a plate when one is
// full; every plate's used area is centred on the bed.
ThreeMF::Packing onePlate(const QList<ThreeMFPlate> &plates, float bedX, float bedY);

} // namespace ThreeMFGeometry
