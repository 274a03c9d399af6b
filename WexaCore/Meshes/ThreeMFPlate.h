#pragma once

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/StlMesh.h"

#include <QString>

#include <optional>

// One part of a several-part 3MF: its name (its object's name in the slicer and, with a plate
// per build, its plate's), its mesh and its colours.
struct ThreeMFPlate
{
    QString name;
    StlMesh mesh;
    std::optional<MeshColours> colours;

    ThreeMFPlate(QString name, StlMesh mesh, std::optional<MeshColours> colours)
        : name(std::move(name))
        , mesh(std::move(mesh))
        , colours(std::move(colours))
    { }
};
