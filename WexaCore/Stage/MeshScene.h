#pragma once

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Stage/Camera.h"
#include "WexaCore/Stage/ColourGroup.h"
#include "WexaCore/Stage/SceneLines.h"
#include "WexaCore/Stage/StagePalette.h"
#include "WexaCore/Stage/StageScene.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Builders of what the 3D stage shows: the scene of one built part, the camera of a named view.
// Stateless; every call builds a fresh value, so any thread may call them.
namespace MeshScene {

// The camera of a named view (NamedView): a 30-degree lens aimed at the middle of the untouched
// part's height over the bed's centre, at the distance at which a sphere around the part's
// bounding box (its half-diagonal, at least 1 mm) fills the view with 5 % to spare.
Camera camera(const StlMesh &mesh, const QString &view);

} // namespace MeshScene
