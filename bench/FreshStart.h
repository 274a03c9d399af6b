#pragma once

// One start of a program for the start-up benchmark: a home of its own that no earlier start
// touched (HOME, the XDG folders, the runtime folder and TMPDIR all inside one temporary
// folder), the display and the software OpenGL both programs get, its own process group so
// whatever it starts goes with it, its resident memory, and a clean end: SIGTERM, then SIGKILL.

#include "BenchTiming.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace FreshStart {

class Home
{
public:
    Home()
    {
        BenchTiming::require(m_folder.isValid(), "The benchmark could not make a temporary home");
        for (const char *sub :
            {"home/.config", "home/.local/share", "home/.local/state", "home/.cache", "run", "tmp"})
            QDir().mkpath(path(sub));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const char *sub) const { return m_folder.path() + QLatin1Char('/') + sub; }
    QString home() const { return path("home"); }
    QString config() const { return path("home/.config"); }

    // The bench's own environment with the home's folders and the display in place of the
    // user's. The session bus is left out, as on a machine without one, so neither program's
    // start waits on a desktop service the other does not use.
    std::vector<std::string> environment(const std::string &display) const
    {
        std::vector<std::string> variables;
        const auto replaced = [](const char *entry) {
            for (const char *name :
                {"HOME=", "XDG_", "TMPDIR=", "DISPLAY=", "WAYLAND_DISPLAY=", "XAUTHORITY=",
                    "DBUS_SESSION_BUS_ADDRESS=", "QT_QPA_PLATFORM=", "LIBGL_ALWAYS_SOFTWARE="}) {
                if (std::strncmp(entry, name, std::strlen(name)) == 0)
                    return true;
            }
            return false;
        };
        for (char **entry = environ; *entry; ++entry) {
            if (!replaced(*entry))
                variables.emplace_back(*entry);
        }
        const auto put = [&](const char *name, const QString &value) {
            variables.push_back(std::string(name) + "=" + value.toStdString());
        };
        put("HOME", home());
        put("XDG_CONFIG_HOME", config());
        put("XDG_DATA_HOME", path("home/.local/share"));
        put("XDG_STATE_HOME", path("home/.local/state"));
        put("XDG_CACHE_HOME", path("home/.cache"));
        put("XDG_RUNTIME_DIR", path("run"));
        put("TMPDIR", path("tmp"));
        put("DISPLAY", QString::fromStdString(display));
        put("QT_QPA_PLATFORM", QStringLiteral("xcb"));
        put("LIBGL_ALWAYS_SOFTWARE", QStringLiteral("1"));
        return variables;
    }

private:
    QTemporaryDir m_folder;
};

// A started program, ended when this goes out of scope. A benchmark that gives up leaves
// through exit(), past every destructor, so the group still running is killed at exit as well.
class Process
{
public:
    Process(const std::vector<std::string> &arguments, const std::vector<std::string> &environment)
    {
        std::vector<char *> argv;
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (const std::string &variable : environment)
            envp.push_back(const_cast<char *>(variable.c_str()));
        envp.push_back(nullptr);
        m_pid = fork();
        BenchTiming::require(m_pid >= 0, "The benchmark could not fork");
        if (m_pid == 0) {
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        // Set on both sides, so the group exists before either goes on.
        setpgid(m_pid, m_pid);
        lastGroup() = m_pid;
        static const bool registered = std::atexit([] {
            if (lastGroup() > 0)
                kill(-lastGroup(), SIGKILL);
        }) == 0;
        (void)registered;
    }

    ~Process() { stop(); }

    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    pid_t pid() const { return m_pid; }

    bool alive()
    {
        if (m_pid > 0 && waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            m_ended = true;
        return !m_ended;
    }

    // How the program ended, once alive() answered false.
    std::string howEnded() const
    {
        if (WIFSIGNALED(m_status))
            return "was killed by signal " + std::to_string(WTERMSIG(m_status));
        return "exited with status " + std::to_string(WEXITSTATUS(m_status));
    }

    // VmRSS in MiB, from /proc.
    double residentMiB() const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) != 0)
                continue;
            const char *first = line.c_str() + 6;
            while (*first == ' ' || *first == '\t')
                ++first;
            long kib = 0;
            if (std::from_chars(first, line.c_str() + line.size(), kib).ec == std::errc())
                return double(kib) / 1024.0;
        }
        BenchTiming::fail(
            "The benchmark could not read the resident memory of process " + std::to_string(m_pid));
    }

    // SIGTERM to the whole group, SIGKILL to whatever is left after 5 s, then waits until no
    // process of the group remains.
    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(-m_pid, SIGTERM);
        const auto until = [&](std::chrono::milliseconds within, auto done) {
            const auto deadline = std::chrono::steady_clock::now() + within;
            while (!done() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return done();
        };
        const auto groupGone = [&] { return kill(-m_pid, 0) != 0 && errno == ESRCH; };
        const auto ended = [&] { return !alive(); };
        if (!until(std::chrono::milliseconds(5000), [&] { return ended() && groupGone(); }))
            kill(-m_pid, SIGKILL);
        until(std::chrono::milliseconds(5000), ended);
        // The group's other members are the init process's to reap once they are killed.
        if (!until(std::chrono::milliseconds(5000), groupGone))
            BenchTiming::fail("Processes of group " + std::to_string(m_pid)
                + " were still running 5 s after SIGKILL");
        m_pid = -1;
        lastGroup() = -1;
    }

private:
    // The group started last and not yet stopped; the benchmark runs one program at a time.
    static pid_t &lastGroup()
    {
        static pid_t group = -1;
        return group;
    }

    pid_t m_pid = -1;
    int m_status = 0;
    bool m_ended = false;
};

} // namespace FreshStart
