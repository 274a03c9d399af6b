#pragma once

#include <QString>

class QMenu;
class Studio;

// The context menu of a group's section header: rename the group, or delete it at once (its
// projects stay in the library, in no group).
namespace GroupHeaderMenu {

void fill(QMenu &menu, Studio &studio, const QString &group);

} // namespace GroupHeaderMenu
