#include "App/Sidebar/GroupHeaderMenu.h"

#include "App/Studio/Studio.h"

#include <QMenu>

namespace GroupHeaderMenu {

void fill(QMenu &menu, Studio &studio, const QString &group)
{
    LibraryModel &library = studio.library();
    menu.addAction(QStringLiteral("Rename Group…"),
        [&library, group] { library.setNamingGroup(GroupNaming::renaming(group)); });
    menu.addSeparator();
    menu.addAction(
        QStringLiteral("Delete Group"), [&library, group] { library.deleteGroup(group); });
}

} // namespace GroupHeaderMenu
