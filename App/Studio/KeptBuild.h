#pragma once

#include "WexaCore/Library/Run.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct MeshBuild;
class RunStore;

// A finished build as the history keeps it: its files and record stored, the cards it replaces
// gone (the one preview slot, or the coarse cards of the same values) and the history pruned;
// what the store then lists, and why it could not be pruned.
struct KeptBuild
{
    QList<Run> runs;
    std::optional<QString> pruneFailure;

    // Stores the build and keeps at most `keep` builds of its script. Throws the store's error
    // when the build itself cannot be stored; a replaced card that stays is no failure. Touches
    // no window state, so it runs on the thread pool.
    static KeptBuild store(const RunStore &store, const Run &run, const MeshBuild &built,
        const std::optional<QByteArray> &thumbnail, int keep);
};
