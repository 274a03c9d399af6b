#pragma once

// The input most benchmarks measure on: a sphere that the real OpenSCAD builds at run time, so
// the mesh is what a user's build gives.

#include "BenchTiming.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace BenchSphere {

// Writes sphere.scad of the radius and segment count into the folder and has OpenSCAD export it
// in each format given ("3mf", "binstl", …) as sphere.<format>; gives up when OpenSCAD fails.
// The built files' paths, in the order of the formats.
inline QStringList build(
    const QTemporaryDir &folder, int radius, int fn, const QStringList &formats)
{
    const QString scad = folder.filePath(QStringLiteral("sphere.scad"));
    QFile file(scad);
    BenchTiming::require(file.open(QIODevice::WriteOnly), "Cannot write the sphere's script");
    file.write(QStringLiteral("sphere(r = %1, $fn = %2);\n").arg(radius).arg(fn).toUtf8());
    file.close();
    std::printf("building a sphere with $fn = %d in OpenSCAD ...\n", fn);
    QStringList built;
    for (const QString &format : formats) {
        const QString out = folder.filePath(QStringLiteral("sphere.") + format);
        QProcess openscad;
        openscad.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        openscad.start(QStringLiteral("openscad"),
            {QStringLiteral("-o"), out, QStringLiteral("--export-format"), format, scad});
        BenchTiming::require(openscad.waitForFinished(-1) && openscad.exitCode() == 0,
            "OpenSCAD could not build the sphere as " + format.toStdString());
        built.append(out);
    }
    return built;
}

} // namespace BenchSphere
