#pragma once

#include <functional>

// What a child process of ours does between its fork and its exec. Linux only.
namespace ChildProcess {

// For QProcess::setChildProcessModifier: the child leads a session of its own, so one signal
// to its group reaches whatever it starts in turn, and it is tied to this process, so it is
// killed when the application ends in any way, SIGKILL included. Made in the parent, which it
// names; it runs in the child, where it calls only async-signal-safe functions. The kernel
// sends the signal when the thread that started the child ends, so a child is started from a
// thread that outlives it (the main thread, or the pool thread that waits for it).
std::function<void()> ownSessionTiedToUs();

} // namespace ChildProcess
