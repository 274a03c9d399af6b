#pragma once

#include "WexaCore/Meshes/BambuProfile.h"
#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/RGB.h"
#include "WexaCore/Meshes/ThreeMFPlate.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class StlMesh;

// Writing builds as 3MF packages a slicer opens directly: one part, or several parts on plates;
// plain, or with a slicer print profile as Bambu Studio's project files. Pure functions apart
// from the file written and the random UUIDs; safe on any thread.
//
// The package is streamed into a temporary file beside the target that replaces it only when
// complete (AtomicFile::Writer), so a failed or killed export leaves an earlier file as it was;
// it is not flushed to the disk, as an export can be made again. Missing folders are created. A
// target that cannot be written throws FileError; a package past the ZIP limits throws
// ZipWriteError.
namespace ThreeMF {

using Point = std::array<float, 3>;
using Vertex = std::array<double, 3>;

// The parts of a mesh written as vertices and corner indices. Corners are merged by their exact
// position in the mesh, and the offset is added to each vertex afterwards in double, so corners
// closer together than a float can tell apart where the part lands still stay apart.
struct Indexed
{
    std::vector<Vertex> verts;
    std::vector<qint32> tris; // three per triangle
};

// A part's colour group: the colours its triangles show, in order of first use, and per
// triangle its index into them, or −1 for a triangle without a colour.
struct Groups
{
    QList<RGB> palette;
    std::vector<qint32> slots;
};

enum class Arrangement { platePerBuild, onePlate };

// Where one part goes: its plate (from 0) and where the centre of its footprint sits.
struct Spot
{
    qint64 plate = 0;
    float x = 0;
    float y = 0;
    friend bool operator==(const Spot &, const Spot &) = default;
};

struct Packing
{
    std::vector<Spot> spots;
    bool fits = true;
};

// One part. With a profile the part is centred on the profile's bed and dropped onto it and the
// package carries the slicer's project files; without one its coordinates are written as they
// are.
void write(const StlMesh &mesh, const std::optional<MeshColours> &colours, const QString &name,
    const QString &path, const std::optional<BambuProfile> &bambu);

// Several parts, each an object of the model. With a profile every plate is a plate of the
// slicer's grid and the parts of each plate sit on it; without one, no slicer knows the grid, so
// all parts are packed onto the one bed (further plates, when the parts overflow it, share the
// bed's coordinates and the result is false). Returns whether all parts fit their plates.
// Throws ThreeMFFailure (noPlates) for an empty list, before anything is written.
bool write(const QList<ThreeMFPlate> &plates, const QString &path,
    const std::optional<BambuProfile> &bambu, const std::optional<QList<double>> &bed,
    Arrangement arrangement, const QString &title);

} // namespace ThreeMF
