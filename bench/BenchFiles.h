#pragma once

// The files the benchmarks make: written whole, or the benchmark stops with a sentence.

#include "BenchTiming.h"

#include "WexaCore/Meshes/StlMesh.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <vector>

namespace BenchFiles {

// A small closed mesh as binary STL, so a kept build can be shown and looked at.
inline QByteArray tetrahedron()
{
    const float a[] = {0, 0, 0};
    const float b[] = {10, 0, 0};
    const float c[] = {0, 10, 0};
    const float d[] = {0, 0, 10};
    std::vector<float> positions;
    for (const float *corner : {a, c, b, a, b, d, a, d, c, b, c, d})
        positions.insert(positions.end(), corner, corner + 3);
    return StlMesh(std::move(positions)).binarySTL();
}

inline void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    BenchTiming::require(
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
        "The benchmark could not write " + path.toStdString());
}

// "x = [1,1,…,1];" on one line, then a part that uses it.
inline QByteArray vectorScript(int numbers)
{
    QByteArray text = "width = 10; // [1:100]\nx = [";
    text.reserve(2 * numbers + 64);
    for (int i = 0; i < numbers; ++i)
        text += i == 0 ? "1" : ",1";
    text += "];\ncube([width, len(x) > 0 ? 10 : 1, 1]);\n";
    return text;
}

} // namespace BenchFiles
