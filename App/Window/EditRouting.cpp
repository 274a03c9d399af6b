#include "App/Window/EditRouting.h"

#include <QLineEdit>
#include <QMetaMethod>
#include <QWidget>

namespace EditRouting {

namespace {

const char *slotName(Edit edit)
{
    switch (edit) {
    case Edit::undo:
        return "undo()";
    case Edit::redo:
        return "redo()";
    case Edit::cut:
        return "cut()";
    case Edit::copy:
        return "copy()";
    case Edit::paste:
        return "paste()";
    case Edit::selectAll:
        break;
    }
    return "selectAll()";
}

} // namespace

bool run(QWidget *focus, Edit edit)
{
    if (!focus)
        return false;
    const char *signature = slotName(edit);
    // A spin box or combo box edits its text in a line edit of its own.
    QWidget *target = focus;
    if (target->metaObject()->indexOfSlot(signature) < 0) {
        if (auto *inner = focus->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
            target = inner;
    }
    const int index = target->metaObject()->indexOfSlot(signature);
    if (index < 0)
        return false;
    return target->metaObject()->method(index).invoke(target, Qt::DirectConnection);
}

} // namespace EditRouting
