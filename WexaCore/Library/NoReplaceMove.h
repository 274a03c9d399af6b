#pragma once

#include <QString>

// Moves a file or folder in one step without ever replacing what is at the target, even when
// something appeared there after the caller looked. Both paths must be on one file system.
namespace NoReplaceMove {

enum class Result { moved, targetExists, failed };

struct Outcome
{
    Result result = Result::failed;
    // The system's description of the failure; empty when moved.
    QString reason;
};

Outcome move(const QString &from, const QString &to);

} // namespace NoReplaceMove
