#pragma once

#include "App/Studio/GroupSection.h"

#include "WexaCore/Library/Project.h"
#include "WexaCore/Library/ProjectGroups.h"
#include "WexaCore/Library/ProjectSort.h"
#include "WexaCore/Library/ScriptEntry.h"

#include <QList>
#include <QSet>
#include <QString>

// The lists of the library sidebar, derived from a copy of everything they rest on, so they can
// be made on any thread: for a library of a thousand projects, grouping the scripts, reading
// their dates, resolving their paths and sorting take many frames, which the main thread must
// not spend while someone types a search.
struct LibraryLists
{
    // What the lists rest on: the library's last listing, its marks and the sidebar's choices.
    struct Source
    {
        QList<ScriptEntry> entries;
        QString search;
        QSet<QString> favourites;
        QSet<QString> hidden;
        bool showHidden = false;
        ProjectSort sort;
        ProjectGroups groups;
        QSet<QString> collapsed;
    };

    // The projects the search and the hidden marks leave, in the chosen order.
    QList<Project> visible;
    // Of those, the favourites and the rest, in that order.
    QList<Project> favourites;
    QList<Project> others;
    // Each group with the other projects in it; a group with none of them has no section.
    QList<GroupSection> sections;
    // The projects of the whole library, whatever the search, and how many of them are hidden.
    int total = 0;
    int hidden = 0;
    // A search narrowed `visible`: it had more than blanks.
    bool searched = false;

    static LibraryLists of(const Source &source);

    // A script of the project is among the favourites (paths by identity).
    static bool isFavourite(const Project &project, const QSet<QString> &favourites);
    // Every script of the project is hidden (paths by identity).
    static bool isHidden(const Project &project, const QSet<QString> &hidden);

    friend bool operator==(const LibraryLists &, const LibraryLists &) = default;
};
