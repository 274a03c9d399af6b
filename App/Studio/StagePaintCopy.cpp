// Moving hand paint from one build to another of the same shape: a copy kept with its mesh, and
// a paste that checks the shape corner by corner before it takes the paint over.

#include "App/Studio/StageTools.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Meshes/ColourError.h"

namespace {

// How far apart two corners may lie, in millimetres, and still be the same corner: builds made
// with other values of a script can move corners by rounding without changing the shape.
constexpr float sameCorner = 0.001f;

} // namespace

void StageTools::copyPaint()
{
    const BuildsModel &builds = m_studio.builds();
    const std::optional<MeshColours> &colours = builds.colours();
    if (!builds.mesh() || !colours || !colours->hasPaint())
        return;
    m_copiedPaint = CopiedPaint {*colours, builds.mesh()};
    Q_EMIT copiedPaintChanged();
}

void StageTools::pastePaint()
{
    BuildsModel &builds = m_studio.builds();
    const std::shared_ptr<const StlMesh> &shown = builds.mesh();
    if (!m_copiedPaint || !shown)
        return;
    const StlMesh &copied = *m_copiedPaint->mesh;
    if (!MeshColours::sameGeometry(copied, *shown, sameCorner)) {
        builds.setStatus(BuildsModel::Status::failed(
            QStringLiteral("That paint came from a %1-triangle build and this one has %2. Paint "
                           "moves only between builds of the same shape.")
                .arg(copied.triangleCount())
                .arg(shown->triangleCount())));
        return;
    }
    std::optional<MeshColours> working = builds.colours();
    if (!working)
        working = blankColours(shown->triangleCount());
    if (!working)
        return;
    qint64 changed = 0;
    try {
        changed = working->takePaint(m_copiedPaint->colours);
    } catch (const ColourError &error) {
        builds.setStatus(BuildsModel::Status::failed(error.message()));
        return;
    }
    if (changed > 0)
        builds.commitColours(*working);
}
