#pragma once

#include "WexaCore/Meshes/ThreeMF.h"

#include <QByteArray>
#include <QString>

// The fixed parts and text pieces both 3MF writers share. Internal to the writers.
namespace ThreeMF::Parts {

inline constexpr char coreNamespace[] = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
inline constexpr char materialNamespace[]
    = "http://schemas.microsoft.com/3dmanufacturing/material/2015/02";
inline constexpr char productionNamespace[]
    = "http://schemas.microsoft.com/3dmanufacturing/production/2015/06";
inline constexpr char bambuNamespace[] = "http://schemas.bambulab.com/package/2021";

// The default property of a coloured object: readers require one once any triangle carries a
// property, and take it for the triangles that carry none.
inline constexpr char defaultColour[] = " pid=\"1\" pindex=\"0\"";

QByteArray contentTypes();
QByteArray relationships();
QByteArray sliceInfo(const QString &version);

// The mesh text goes to the package in pieces, appended to `out` in order: vertex and triangle
// lines are formatted this many a piece on the thread pool, and the bytes are the same for any
// piece size. Both wait for the pool, so call them off the main thread.
inline constexpr qsizetype linesPerPiece = 32'768;

// The mesh lines written without indentation and with the shortest float text that reads back
// as the same float, as the plain one-part model has them.
void appendPlainMesh(QList<QByteArray> &out, const Indexed &mesh, const std::vector<qint32> *slots,
    qsizetype linesPerPiece = Parts::linesPerPiece);
void appendMesh(QList<QByteArray> &out, const std::vector<Point> &verts,
    const std::vector<qint32> &tris, const std::vector<qint32> *slots,
    qsizetype linesPerPiece = Parts::linesPerPiece);

// A new random UUID as lower-case text with hyphens.
QByteArray uuid();

// Writes the entries, each its content in pieces, into a QSaveFile at `path` that replaces the
// target only when complete.
void writePackage(const QString &path, const QList<std::pair<QString, QList<QByteArray>>> &entries);

} // namespace ThreeMF::Parts
