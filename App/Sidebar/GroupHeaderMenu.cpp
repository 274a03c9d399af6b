#include "App/Sidebar/GroupHeaderMenu.h"

#include "App/Studio/LibraryModel.h"

#include <QMenu>

namespace GroupHeaderMenu {

void fill(QMenu &menu, LibraryModel &library, const QString &group)
{
    menu.addAction(QStringLiteral("Rename Group…"),
        [&library, group] { library.setNamingGroup(GroupNaming::renaming(group)); });
    menu.addSeparator();
    menu.addAction(
        QStringLiteral("Delete Group"), [&library, group] { library.deleteGroup(group); });
}

} // namespace GroupHeaderMenu
