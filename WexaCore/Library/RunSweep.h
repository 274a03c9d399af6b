#pragma once

class RunStore;

// The sweep of what killed writes leave in a build history store, as RunStore::sweep describes
// it.
namespace RunSweep {

void sweep(const RunStore &store);

} // namespace RunSweep
