#pragma once

#include <QString>

class LibraryGroups;
class QMenu;

// The context menu of a group's section header: rename the group, or delete it at once (its
// projects stay in the library, in no group).
namespace GroupHeaderMenu {

void fill(QMenu &menu, LibraryGroups &groups, const QString &group);

} // namespace GroupHeaderMenu
