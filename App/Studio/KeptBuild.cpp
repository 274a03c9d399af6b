/*
 * Saves the finished build before anything is removed, so an error from saving reaches the caller
 * with the older cards still in place. Replaced cards are then taken away one by one, the script's
 * history is pruned, and the list is read afresh as the result.
 */
#include "App/Studio/KeptBuild.h"

#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Library/CoarseCard.h"
#include "WexaCore/Library/PreviewSlot.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Support/Error.h"

KeptBuild KeptBuild::store(const RunStore &store, const Run &run, const MeshBuild &built,
    const std::optional<QByteArray> &thumbnail, int keep)
{
    built.saveInto(store, run, thumbnail);
    const QList<Run> listed = store.list(run.scriptPath);
    // Both rules get the new run's id because the listing was made after saving.
    const QList<Run> replaced = run.preview ? PreviewSlot::replaced(listed, run.id)
                                            : CoarseCard::replaced(run.values, listed, run.id);
    for (const Run &card : replaced) {
        try {
            store.remove(card);
        } catch (const TolvanError &) {
            // A card that stays is no failure of the build; the next one is tried.
        }
    }
    KeptBuild kept;
    try {
        store.prune(run.scriptPath, keep);
    } catch (const TolvanError &error) {
        kept.pruneFailure = error.message();
    }
    // Read again, since `listed` dates from before the removals.
    kept.runs = store.list(run.scriptPath);
    return kept;
}
