#pragma once

#include <QHashFunctions>
#include <QString>

// A script of a renamed project: where it was and where it is now.
struct RenamedScript
{
    QString oldPath;
    QString newPath;

    friend bool operator==(const RenamedScript &, const RenamedScript &) = default;
};

inline size_t qHash(const RenamedScript &script, size_t seed = 0)
{
    return qHashMulti(seed, script.oldPath, script.newPath);
}
