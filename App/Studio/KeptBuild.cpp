#include "App/Studio/KeptBuild.h"

#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/MappedFile.h"

#include <QFile>

KeptBuild::Loaded KeptBuild::load(const RunStore &store, const Run &run)
{
    Loaded loaded;
    QFile file(store.stlURL(run));
    if (!file.open(QIODevice::ReadOnly))
        return loaded;
    try {
        const MappedFile bytes(file);
        auto mesh = std::make_shared<const StlMesh>(StlMesh::fromData(bytes.view()));
        loaded.colours = store.colours(run, mesh->triangleCount());
        loaded.mesh = std::move(mesh);
    } catch (const TolvanError &) {
        // A mesh that cannot be read is as missing as one that is gone.
    }
    return loaded;
}
