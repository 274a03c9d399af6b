#pragma once

#include <QString>

#include <optional>

// What rewriting a script did: the script's path, whether the file was rewritten, the line diff
// of old against new (empty when nothing changes) and, when written, where the old text went.
struct ReplaceResult
{
    QString path;
    bool applied = false;
    QString diff;
    std::optional<QString> backup;

    friend bool operator==(const ReplaceResult &, const ReplaceResult &) = default;
};
