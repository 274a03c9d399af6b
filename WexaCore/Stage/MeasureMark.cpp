/*
 * Turns the measuring picks into marks, sized from the mesh and placed at the picks' own
 * positions.
 */
#include "WexaCore/Stage/MeasureMark.h"

#include <algorithm>

MeasureMark MeasureMark::of(const QList<MeasurePoint> &picks, const StlMesh &mesh, RGB accent)
{
    const StlMesh::Point size = mesh.size();
    const float largest = float(std::max({size[0], size[1], size[2]}));
    MeasureMark mark;
    // A 200 mm part gets 1.4 mm; a 50 mm part would get 0.35 and is raised to 0.6.
    mark.radius = std::max(0.6f, largest > 1 ? largest * 0.007f : 0.007f);
    mark.colour = accent;
    for (const MeasurePoint &pick : picks)
        mark.centres.push_back(pick.position);
    if (picks.size() == 2)
        mark.line = SceneLines {{picks[0].position, picks[1].position}, accent};
    return mark;
}
