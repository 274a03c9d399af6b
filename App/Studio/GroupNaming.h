#pragma once

#include <QString>

// Which group-name sheet is open: a new group for the project with `value` as its id, or the
// renaming of the group named `value`.
struct GroupNaming
{
    enum class Kind { create, rename };

    Kind kind = Kind::create;
    QString value;

    static GroupNaming forProject(QString projectId)
    {
        return {Kind::create, std::move(projectId)};
    }
    static GroupNaming renaming(QString groupName) { return {Kind::rename, std::move(groupName)}; }

    friend bool operator==(const GroupNaming &, const GroupNaming &) = default;
};
