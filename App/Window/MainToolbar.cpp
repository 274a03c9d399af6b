/*
 * Fills the toolbar from left to right in the order of the calls, mixing widgets of its own with
 * buttons for the shared actions. What the window must connect to later is returned in Items; the
 * send menu and the plain buttons need no such handle, as they work through their models and
 * actions.
 */
#include "App/Window/MainToolbar.h"

#include "App/Studio/Studio.h"
#include "App/Window/ExportMenu.h"
#include "App/Window/PrinterPicker.h"
#include "App/Window/SendMenu.h"
#include "App/Window/StatusPill.h"
#include "App/Window/WindowActions.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace MainToolbar {

namespace {

using C = WindowActions::Command;

QToolButton *button(QToolBar &toolbar, QAction *action, Qt::ToolButtonStyle style)
{
    // The toolbar makes the button when the action is added, so it can be looked up only
    // afterwards. The action must be an ordinary one: the cast gives null for an action that
    // brings another kind of widget.
    toolbar.addAction(action);
    auto *made = qobject_cast<QToolButton *>(toolbar.widgetForAction(action));
    made->setToolButtonStyle(style);
    // Toolbar buttons take no focus, so Space and the text keys stay where the user works.
    made->setFocusPolicy(Qt::NoFocus);
    return made;
}

// A button whose press opens its menu.
void menuButton(QToolBar &toolbar, QAction *action, QMenu *menu)
{
    action->setMenu(menu);
    // With InstantPopup a press opens the menu at once and doesn't trigger the action itself.
    button(toolbar, action, Qt::ToolButtonTextBesideIcon)->setPopupMode(QToolButton::InstantPopup);
}

} // namespace

Items fill(QToolBar &toolbar, Studio &studio, WindowActions &actions)
{
    Items items;
    items.printers = new PrinterPicker(studio.services(), studio.batches(), &toolbar);
    toolbar.addWidget(items.printers);

    // Everything after the spacer stands on the trailing side.
    auto *spacer = new QWidget(&toolbar);
    // The expanding width takes up the slack and pushes what follows to the far side.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar.addWidget(spacer);

    items.pill = new StatusPill(studio.builds(), studio.batches(), studio.openscad(), &toolbar);
    toolbar.addWidget(items.pill);
    button(toolbar, actions.action(C::build), Qt::ToolButtonTextBesideIcon);
    items.exports = new ExportMenu(studio.parameters(), studio.builds(), studio.batches(),
        studio.exports(), studio.buildExport(), studio.platesExport(), &toolbar);
    menuButton(toolbar, actions.action(C::exportMenu), items.exports);
    menuButton(toolbar, actions.action(C::sendMenu),
        new SendMenu(studio.services(), studio.batches(), studio.slicerHandOff(), &toolbar));

    toolbar.addSeparator();
    for (const C tool : {C::move, C::rotate, C::measure, C::paint})
        button(toolbar, actions.action(tool), Qt::ToolButtonIconOnly);

    toolbar.addSeparator();
    for (const C pane : {C::chat, C::parameters, C::source})
        button(toolbar, actions.action(pane), Qt::ToolButtonIconOnly);
    return items;
}

} // namespace MainToolbar
