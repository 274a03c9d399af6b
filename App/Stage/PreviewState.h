#pragma once

#include "WexaCore/Meshes/MeasurePoint.h"
#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/Placement.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Stage/StageTool.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// One state of the live stage view, as the stage fills it from the window model: what is shown
// (the build's mesh and colours with the revisions that say when they changed), what the camera
// frames, the bed and the fit, the tool with its picks, and the part's placement. The view
// rebuilds its scene only when the build, its mesh or colours, the bed or the fit change;
// everything else touches single parts of what it draws.
struct PreviewState
{
    // The colour of the measure marks.
    QColor accent;
    // None shows an empty stage.
    std::shared_ptr<const StlMesh> mesh;
    // The shown build's identity.
    std::optional<QUuid> key;
    // Raised whenever the window model shows another mesh.
    qint64 revision = 0;
    std::optional<MeshColours> colours;
    // Raised whenever the colours change.
    qint64 colourRevision = 0;
    // What the camera frames (the open script's path); a change resets the camera at the next
    // rebuild.
    std::optional<QString> framing;
    // The current printer's bed: width, depth, height in millimetres.
    std::optional<QList<double>> bed;
    // The part does not fit the bed.
    bool over = false;
    std::optional<StageTool> tool;
    // The measuring picks to mark, in scene coordinates.
    QList<MeasurePoint> picks;
    // A change puts the camera back to the default view.
    qint64 framingRevision = 0;
    Placement placement;
};
