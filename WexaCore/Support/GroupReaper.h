#pragma once

#include <QString>

#include <optional>

// Ties a child's whole process group to the application, where PR_SET_PDEATHSIG ties only the
// child itself: what the child starts in turn is not told when we die, and goes on under init.
//
// A small watcher process of ours, forked (twice, so init reaps it) before the child starts,
// waits on a pipe whose one writing end is ours. The child, between its fork and its exec, writes
// its process group there (tell()), so the watcher knows the group before the child runs anything
// of its own. When the pipe closes, because we let the watcher go or because the application has
// ended in any way, SIGKILL included, the watcher kills the group with SIGKILL and ends. It leads
// a session of its own and ignores the usual stop signals, so a signal meant for the application
// or for the group does not take it first. It lives as long as the child's group is ours.
//
// Linux only. Movable, not copyable; any thread.
class GroupReaper
{
public:
    // The watcher running, or the system's reason why it cannot run.
    struct Started;
    static Started start();

    GroupReaper(GroupReaper &&other) noexcept;
    GroupReaper &operator=(GroupReaper &&other) noexcept;
    GroupReaper(const GroupReaper &) = delete;
    GroupReaper &operator=(const GroupReaper &) = delete;
    // Lets the watcher go: what is left of the group is killed.
    ~GroupReaper();

    // For the child between its fork and its exec, once it leads its group: tells the watcher the
    // group. Async-signal-safe; false when the watcher cannot be told, and the child should not
    // run then. The pipe's end closes in the child on exec.
    static bool tell(int writeEnd);
    // The end of the pipe the child writes to.
    int writeEnd() const { return m_writeEnd; }

private:
    explicit GroupReaper(int writeEnd)
        : m_writeEnd(writeEnd)
    { }

    int m_writeEnd = -1;
};

struct GroupReaper::Started
{
    std::optional<GroupReaper> reaper;
    QString failure;
};
