#include "WexaCore/Support/GroupReaper.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// Closes every descriptor from `first` on; close_range where the kernel has it, else one by one
// up to `limit`.
void closeFrom(int first, int limit)
{
    if (::close_range(unsigned(first), ~0U, 0) == 0)
        return;
    for (int fd = first; fd < limit; ++fd)
        ::close(fd);
}

// The watcher's whole life, in a process forked from a threaded one: async-signal-safe calls
// only, no allocation. It holds nothing of ours open but the pipe, so it keeps no port, file or
// other watcher's pipe alive.
[[noreturn]] void watch(int readEnd, int descriptorLimit)
{
    ::setsid();
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2})
        ::sigaction(number, &ignore, nullptr);
    if (readEnd != STDIN_FILENO && ::dup2(readEnd, STDIN_FILENO) != STDIN_FILENO)
        ::_exit(1);
    closeFrom(STDIN_FILENO + 1, descriptorLimit);

    unsigned char told[sizeof(pid_t)];
    std::size_t known = 0;
    for (;;) {
        unsigned char piece[64];
        const ssize_t got = ::read(STDIN_FILENO, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got && known < sizeof told; ++i)
            told[known++] = piece[i];
    }
    pid_t group = 0;
    if (known == sizeof told)
        std::memcpy(&group, told, sizeof group);
    if (group > 0)
        ::kill(-group, SIGKILL);
    ::_exit(0);
}

int descriptorLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || limit.rlim_cur > 1048576)
        return 1048576;
    return int(limit.rlim_cur);
}

} // namespace

GroupReaper::Started GroupReaper::start()
{
    int ends[2];
    // Close-on-exec, so no program we start holds the writing end and keeps the pipe open.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {std::nullopt, qt_error_string(errno)};
    const int limit = descriptorLimit();
    // _Fork, not fork: the copy of a threaded process runs no atfork handler and takes no lock.
    const pid_t middle = ::_Fork();
    if (middle == 0) {
        const pid_t watcher = ::_Fork();
        if (watcher == 0)
            watch(ends[0], limit);
        ::_exit(watcher > 0 ? 0 : 1);
    }
    const int failure = errno;
    ::close(ends[0]);
    int status = 0;
    pid_t waited = -1;
    if (middle > 0) {
        do
            waited = ::waitpid(middle, &status, 0);
        while (waited < 0 && errno == EINTR);
    }
    // Reaped by someone else (SIGCHLD ignored), the middle one is taken to have done its part.
    const bool reaped = waited == middle && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (middle < 0 || (!reaped && !(waited < 0 && errno == ECHILD))) {
        ::close(ends[1]);
        return {std::nullopt, qt_error_string(middle < 0 ? failure : EAGAIN)};
    }
    return {GroupReaper(ends[1]), QString()};
}

GroupReaper::GroupReaper(GroupReaper &&other) noexcept
    : m_writeEnd(std::exchange(other.m_writeEnd, -1))
{ }

GroupReaper &GroupReaper::operator=(GroupReaper &&other) noexcept
{
    if (this != &other) {
        if (m_writeEnd >= 0)
            ::close(m_writeEnd);
        m_writeEnd = std::exchange(other.m_writeEnd, -1);
    }
    return *this;
}

GroupReaper::~GroupReaper()
{
    if (m_writeEnd >= 0)
        ::close(m_writeEnd);
}

bool GroupReaper::tell(int writeEnd)
{
    const pid_t group = ::getpgrp();
    const auto *bytes = reinterpret_cast<const unsigned char *>(&group);
    std::size_t sent = 0;
    while (sent < sizeof group) {
        const ssize_t wrote = ::write(writeEnd, bytes + sent, sizeof group - sent);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        sent += std::size_t(wrote);
    }
    return true;
}
