/*
 * Turns a snapshot of the library into the sidebar's lists in one pass. Scripts are grouped into
 * projects, counted, filtered and sorted; the result is split into favourites and others, and only
 * the others are divided into group sections.
 */
#include "App/Studio/LibraryLists.h"

#include "WexaCore/Library/ProjectList.h"
#include "WexaCore/Support/Blanks.h"

#include <algorithm>

bool LibraryLists::isFavourite(const Project &project, const QSet<QString> &favourites)
{
    return std::any_of(project.scripts.cbegin(), project.scripts.cend(),
        [&](const ScriptEntry &entry) { return favourites.contains(entry.identity()); });
}

// A project without scripts counts as hidden, since all_of holds for an empty range, while
// isFavourite is false for it.
bool LibraryLists::isHidden(const Project &project, const QSet<QString> &hidden)
{
    return std::all_of(project.scripts.cbegin(), project.scripts.cend(),
        [&](const ScriptEntry &entry) { return hidden.contains(entry.identity()); });
}

LibraryLists LibraryLists::of(const Source &source)
{
    LibraryLists lists;
    const QList<Project> projects = Library::projects(source.entries);
    lists.total = int(projects.size());
    lists.hidden = int(std::count_if(projects.cbegin(), projects.cend(),
        [&](const Project &project) { return isHidden(project, source.hidden); }));
    lists.searched = !Blanks::trimmed(source.search).isEmpty();
    lists.visible = source.sort.sorted(Library::filter(
        projects, source.search, source.favourites, source.hidden, source.showHidden));
    // Appending in order keeps the sort in both lists. With 5 projects, 1 hidden and not shown, 1
    // visible favourite and no search: total 5, hidden 1, visible 4, favourites 1, others 3.
    for (const Project &project : std::as_const(lists.visible))
        (isFavourite(project, source.favourites) ? lists.favourites : lists.others).append(project);
    for (const auto &[name, members] : source.groups.sections(lists.others))
        lists.sections.append({name, members, source.collapsed.contains(name)});
    return lists;
}
