#pragma once

#include "WexaCore/Meshes/ThreeMF.h"
#include "WexaCore/Meshes/ZipStream.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The fixed parts and text pieces both 3MF writers share. Internal to the writers.
namespace ThreeMF::Parts {

inline constexpr char coreNamespace[] = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
inline constexpr char materialNamespace[]
    = "http://schemas.microsoft.com/3dmanufacturing/material/2015/02";
inline constexpr char productionNamespace[]
    = "http://schemas.microsoft.com/3dmanufacturing/production/2015/06";
inline constexpr char bambuNamespace[] = "http://schemas.bambulab.com/package/2021";

// A coloured object names a default property: readers require one once any triangle carries a
// property, and give it to every triangle that carries none. With `slots` empty (a part without
// colours) there is none; when every triangle shows a colour it is the first triangle's; when
// some show none it is the part material of `partMaterial` (an id), so those triangles read as
// the part itself rather than as one of its colours.
QByteArray defaultProperty(const std::vector<qint32> &slots, const QByteArray &partMaterial);
// Whether some triangle of a coloured part shows no colour, so the part material is written.
bool showsNoColour(const std::vector<qint32> &slots);
// The part material: one base material in the grey the stage draws an uncoloured part in.
QByteArray partMaterialXML(const QByteArray &id);

QByteArray contentTypes();
QByteArray relationships();
QByteArray sliceInfo(const QString &version);

// An entry's text goes to the package in pieces, handed to a sink in order.
using Sink = ZipStream::Writer;
// Writes an entry's text into the sink it is given.
using Content = std::function<void(const Sink &)>;

// The mesh text goes to the sink in pieces: vertex and triangle lines are formatted this many a
// piece on the thread pool, a few pieces ahead of the one being written, and the bytes are the
// same for any piece size. Both wait for the pool, so call them off the main thread.
inline constexpr qsizetype linesPerPiece = 8'192;

// The mesh lines written without indentation and with the shortest float text that reads back
// as the same float, as the plain one-part model has them.
void writePlainMesh(const Sink &sink, const Indexed &mesh, const std::vector<qint32> *slots,
    qsizetype linesPerPiece = Parts::linesPerPiece);
void writeMesh(const Sink &sink, const std::vector<Vertex> &verts, const std::vector<qint32> &tris,
    const std::vector<qint32> *slots, qsizetype linesPerPiece = Parts::linesPerPiece);

// A new random UUID as lower-case text with hyphens.
QByteArray uuid();

// An entry of fixed bytes.
Content text(QByteArray bytes);

// Writes the entries, each as its content writes it, into a temporary file that replaces the
// file at `path` (or the file its links lead to) only when complete.
void writePackage(const QString &path, const QList<std::pair<QString, Content>> &entries);

} // namespace ThreeMF::Parts
