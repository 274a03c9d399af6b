#pragma once

#include "WexaCore/Support/CancelFlag.h"

#include <QProcessEnvironment>
#include <QString>

#include <qcoro/qcorotask.h>

// One shell command line for the agent, run in a folder with a time limit and a cap on the output
// it keeps. The caller has asked the user first; this knows nothing of approvals or windows.
//
// The command never blocks the calling thread: the process is awaited. It runs in a session of
// its own, so a time-out or a cancel reaches everything it started: SIGTERM to the whole group,
// SIGKILL to the group after a grace. The whole group is tied to the application: what the
// command left running when it ends is killed then, and all of it when the application ends in
// any way, SIGKILL included. The child's environment is the application's without the
// variables that look like secrets (provider keys, tokens, passwords), so a command cannot print
// them.
namespace ShellCommand {

// Output bytes kept; the rest is read and dropped, so the child never blocks on a full pipe.
inline constexpr qsizetype outputCap = 20000;
// Seconds a command may run when the caller gives no limit.
inline constexpr double defaultTimeout = 120.0;
// Longest command accepted, in characters, after trimming.
inline constexpr qsizetype commandCap = 4000;
// Milliseconds between SIGTERM and SIGKILL, and after SIGKILL before the run gives up waiting.
inline constexpr int graceMs = 2000;

struct Result
{
    // The exit code, the number of the signal that ended the command, or -1 when it would not
    // end even after SIGKILL.
    int status = 0;
    QString output;
};

// The shell that runs every command: /bin/zsh when present, else /bin/sh.
QString program();

// Runs `command` with program() in `folder`; `timeout` in seconds (a positive finite number,
// the default otherwise). Throws ModelError::refused for an empty or overlong command, a folder
// that is not one, and a shell that cannot start; a command that fails is only a non-zero
// status. Once `cancel` is set (from any thread) the command's group is stopped and the run
// throws TaskCancelled when it has ended; nothing starts for a flag set already.
QCoro::Task<Result> run(QString command, QString folder, double timeout = defaultTimeout,
    std::shared_ptr<CancelFlag> cancel = {});

// Whether an environment variable's name looks like it holds a secret: *_API_KEY, *_TOKEN,
// *_SECRET, *_PASSWORD and their kin, in any letter case.
bool isSecretName(const QString &name);

// `environment` without the variables whose names look like secrets.
QProcessEnvironment withoutSecrets(const QProcessEnvironment &environment);

} // namespace ShellCommand
