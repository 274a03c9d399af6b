/*
 * Fills a caller's menu with two actions that call straight into the groups.
 */
#include "App/Sidebar/GroupHeaderMenu.h"

#include "App/Studio/LibraryGroups.h"

#include <QMenu>

namespace GroupHeaderMenu {

// The actions copy the name but refer to `groups`, which must outlive them. Renaming only sets the
// naming request; deleting acts immediately.
void fill(QMenu &menu, LibraryGroups &groups, const QString &group)
{
    menu.addAction(QStringLiteral("Rename Group…"),
        [&groups, group] { groups.setNamingGroup(GroupNaming::renaming(group)); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Delete Group"), [&groups, group] { groups.deleteGroup(group); });
}

} // namespace GroupHeaderMenu
