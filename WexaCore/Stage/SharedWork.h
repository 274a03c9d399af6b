#pragma once

#include <functional>

// Runs the items 0 … count − 1 of some work on the calling thread and on whichever threads of
// the global pool are free, and returns when every item is done. The caller works through the
// items itself, so a pool busy with other work (or with the caller itself, when it runs on a
// pool thread) only makes it slower, never deadlocks it. Items run in any order and at the same
// time, so each must touch only what is its own; the work must not throw.
namespace SharedWork {

void run(int count, const std::function<void(int)> &work);

} // namespace SharedWork
