#pragma once

#include "WexaCore/Builds/BatchOutcome.h"
#include "WexaCore/Builds/BatchPlan.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Meshes/BuiltMesh.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Support/CancelFlag.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// Builds every combination of a plan, one OpenSCAD run at a time, keeps each piece as a run
// named after its combination, and puts the batch's runs into one stack named after the plan.
// The first failing piece stops the batch; a cancel stops the running OpenSCAD at once. Either
// way the pieces saved before stay and are stacked.
namespace BatchRunner {

// Renders a piece's thumbnail (PNG bytes), or nothing.
using Thumbnail
    = std::function<QCoro::Task<std::optional<QByteArray>>(std::shared_ptr<const BuiltMesh>)>;
// Told how many pieces are saved, after each saved piece.
using Progress = std::function<void(int)>;

// Time limit of each piece, in seconds.
inline constexpr double pieceTimeout = 300;

// Runs on the calling thread's event loop; the store's file work and the mesh reading go to the
// thread pool. Never throws.
QCoro::Task<BatchOutcome> run(BatchPlan plan, QString script, ScriptSchema schema,
    std::optional<QString> source, QString binary, RunStore store, Thumbnail thumbnail,
    Progress progress, std::shared_ptr<CancelFlag> cancel);

} // namespace BatchRunner
