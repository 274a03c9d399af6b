/*
 * Opens a run's stored mesh file, parses it from mapped memory and looks up its colours by
 * triangle count.
 */
#include "App/Studio/KeptMesh.h"

#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/MappedFile.h"

#include <QFile>

KeptMesh KeptMesh::read(const RunStore &store, const Run &run)
{
    KeptMesh kept;
    QFile file(store.stlURL(run));
    if (!file.open(QIODevice::ReadOnly))
        return kept;
    try {
        const MappedFile bytes(file);
        auto mesh = std::make_shared<const StlMesh>(StlMesh::fromData(bytes.view()));
        kept.colours = store.colours(run, mesh->triangleCount());
        // Assigned last: if parsing or the colour lookup throws, `mesh` is still null.
        kept.mesh = std::move(mesh);
    } catch (const TolvanError &) {
        kept.colours.reset();
    }
    return kept;
}
