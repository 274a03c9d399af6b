#pragma once

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/StlMesh.h"

#include <optional>

// A build as read from OpenSCAD's 3MF: its mesh and the colours the script gave its triangles
// (without hand paint), or no colours when no triangle has one.
struct BuiltMesh
{
    StlMesh mesh;
    std::optional<MeshColours> colours;

    BuiltMesh(StlMesh mesh, std::optional<MeshColours> colours)
        : mesh(std::move(mesh))
        , colours(std::move(colours))
    { }

    friend bool operator==(const BuiltMesh &, const BuiltMesh &) = default;
};
