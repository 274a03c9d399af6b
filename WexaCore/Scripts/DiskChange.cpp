#include "WexaCore/Scripts/DiskChange.h"

#include <QDebug>

QDebug operator<<(QDebug debug, const DiskChange &change)
{
    QDebugStateSaver saver(debug);
    debug.nospace();
    if (const auto *adopt = std::get_if<DiskChange::Adopt>(&change.value))
        debug << "DiskChange::Adopt(" << adopt->text << ')';
    else if (const auto *conflict = std::get_if<SourceConflict>(&change.value))
        debug << "DiskChange::Conflict(" << *conflict << ')';
    else
        debug << "DiskChange::Unchanged";
    return debug;
}
