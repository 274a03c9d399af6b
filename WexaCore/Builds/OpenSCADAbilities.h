#pragma once

#include <QString>

#include <optional>

// What one OpenSCAD executable answered when asked once: its version and whether it offers the
// Manifold backend. Without Manifold an OpenSCAD (2021.01 and older) writes no colours into
// 3MF and exports it far slower than binary STL, so such builds go to binary STL.
struct OpenSCADAbilities
{
    // None when it did not answer --version: the path is broken.
    std::optional<QString> version;
    bool manifold = false;

    bool answers() const { return version.has_value(); }
    // The export format of a build's mesh: "3mf" with Manifold (it carries the colours), else
    // "binstl".
    QString meshFormat() const
    {
        return manifold ? QStringLiteral("3mf") : QStringLiteral("binstl");
    }
    // The matching file suffix, with its dot.
    QString meshSuffix() const
    {
        return manifold ? QStringLiteral(".3mf") : QStringLiteral(".stl");
    }

    friend bool operator==(const OpenSCADAbilities &, const OpenSCADAbilities &) = default;
};
