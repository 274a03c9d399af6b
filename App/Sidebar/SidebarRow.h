#pragma once

#include "WexaCore/Library/Project.h"

#include <QString>

// One row of the library sidebar's list: a section heading ("Favourites", "Projects", "Others"),
// a group's section header, or a project.
struct SidebarRow
{
    enum class Kind { heading, group, project };

    Kind kind = Kind::heading;
    // The heading's text or the group's name.
    QString title;
    // A group's number of shown projects and whether it is collapsed.
    int count = 0;
    bool collapsed = false;
    // A project row's project.
    Project project;

    friend bool operator==(const SidebarRow &, const SidebarRow &) = default;
};
