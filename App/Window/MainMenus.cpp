/*
 * Builds the menu bar from lists of commands, in which an empty entry marks a separator. The
 * entries are the QAction objects held by WindowActions, which the toolbar uses too, so a
 * command's text, enabled state and check mark agree in both places.
 */
#include "App/Window/MainMenus.h"

#include "App/Window/WindowActions.h"

#include <QMenu>
#include <QMenuBar>

#include <initializer_list>
#include <optional>

namespace MainMenus {

namespace {

using C = WindowActions::Command;
// A divider between two groups of a menu.
constexpr auto divider = std::optional<C>();

// The order of the list is the order in the menu. The actions are only referred to, so they must
// outlive their use in the menu.
void add(QMenu *menu, const WindowActions &actions, std::initializer_list<std::optional<C>> items)
{
    for (const std::optional<C> &item : items) {
        if (item)
            menu->addAction(actions.action(*item));
        else
            menu->addSeparator();
    }
}

} // namespace

void fill(QMenuBar &bar, const WindowActions &actions)
{
    // The bar creates and owns each menu. The ampersand marks the letter that opens it from the
    // keyboard.
    add(bar.addMenu(QStringLiteral("&File")), actions,
        {C::newModel, C::openScript, divider, C::saveScript, divider, C::preferences, divider,
            C::quit});
    add(bar.addMenu(QStringLiteral("&Edit")), actions,
        {C::undo, C::redo, divider, C::cut, C::copy, C::paste, C::selectAll});
    add(bar.addMenu(QStringLiteral("&View")), actions,
        {C::toggleSidebar, C::parameters, C::chat, C::source, divider, C::move, C::rotate,
            C::measure, C::paint, C::clearMeasurement, divider, C::previewQuality});
    add(bar.addMenu(QStringLiteral("&Build")), actions,
        {C::build, C::batch, divider, C::previousBuild, C::nextBuild, divider, C::frame,
            C::renameBuild, divider, C::copyTimings, divider, C::copyPaint, C::pastePaint,
            C::erasePaint, divider, C::exportSTL, C::export3MF});
    add(bar.addMenu(QStringLiteral("&Help")), actions, {C::website});
}

} // namespace MainMenus
