#pragma once

#include <QString>

// A successful OpenSCAD run.
struct BuildResult
{
    // What OpenSCAD printed, standard output and error in arrival order (at most Job's tail).
    QString log;
    // Wall-clock seconds from just before the start to the decided outcome.
    double duration = 0;

    friend bool operator==(const BuildResult &, const BuildResult &) = default;
};
