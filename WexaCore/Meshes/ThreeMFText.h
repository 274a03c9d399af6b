#pragma once

#include "WexaCore/Meshes/RGB.h"
#include "WexaCore/Meshes/ThreeMF.h"
#include "WexaCore/Meshes/ZipStream.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// The text both 3MF writers put into their entries. Internal to the writers.
namespace ThreeMFText {

QByteArray colourGroupXML(const QList<RGB> &palette);
// The mesh lines of the slicer form ("%.6f" coordinates); `slots` may be null or empty for a
// part without colours. A triangle that repeats a vertex has no area and is left out, as readers
// refuse it. The last line has no line feed.
QByteArray meshXML(const std::vector<ThreeMF::Vertex> &verts, const std::vector<qint32> &tris,
    const std::vector<qint32> *slots);
// The name under which a slicer shows an object and its plate: no characters file systems or
// the slicer reject, trimmed, at most 60 characters, "Part" when nothing is left.
QString plateName(const QString &name);
// For an XML attribute value: "&", the double quote, "<" and ">" replaced by their entities.
QString escaped(const QString &text);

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
// The mesh text goes to the sink in pieces: vertex and triangle lines are formatted this many a
// piece on the thread pool, a few pieces ahead of the one being written, and the bytes are the
// same for any piece size. Both wait for the pool, so call them off the main thread.
inline constexpr qsizetype linesPerPiece = 8'192;

// The mesh lines written without indentation and with the shortest float text that reads back
// as the same float, as the plain one-part model has them.
void writePlainMesh(const Sink &sink, const ThreeMF::Indexed &mesh,
    const std::vector<qint32> *slots, qsizetype linesPerPiece = ThreeMFText::linesPerPiece);
void writeMesh(const Sink &sink, const std::vector<ThreeMF::Vertex> &verts,
    const std::vector<qint32> &tris, const std::vector<qint32> *slots,
    qsizetype linesPerPiece = ThreeMFText::linesPerPiece);

// A new random UUID as lower-case text with hyphens.
QByteArray uuid();

} // namespace ThreeMFText
