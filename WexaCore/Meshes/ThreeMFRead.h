#pragma once

#include "WexaCore/Meshes/BuiltMesh.h"

#include <QByteArray>
#include <QString>

// Reading a build's 3MF: only the model part "3D/3dmodel.model" is read, and of it the vertices,
// the triangles and the colour groups (core base materials or material-extension colour groups).
// The model part is inflated and scanned piece by piece, never held whole, and the inflating runs
// on a thread of the call's own. Every call works on its own data, so calls may run on any thread
// at the same time.
namespace ThreeMFRead {

// The largest 3MF file read; a bigger file is refused before any of it is read.
inline constexpr qint64 maxFile = 1'073'741'824;

// Throws ThreeMFError, MeshError or ColourError.
BuiltMesh parse(QByteArray data);
// Reads the file and parses it. Throws FileError when it is not a regular file, cannot be read
// or is larger than maxFile, and whatever parse() throws.
BuiltMesh read(const QString &path);

} // namespace ThreeMFRead
