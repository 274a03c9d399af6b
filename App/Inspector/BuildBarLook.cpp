/*
 * Turns the state into titles, help and enabled flags without side effects, so equal states give
 * equal looks.
 */
#include "App/Inspector/BuildBarLook.h"

#include <QKeySequence>

namespace {

// A help text naming the menu command's shortcut as this platform writes it ("Ctrl+B").
QString withShortcut(const QString &text, QKeyCombination keys)
{
    return text + QStringLiteral(" (") + QKeySequence(keys).toString(QKeySequence::NativeText)
        + QLatin1Char(')');
}

} // namespace

BuildBarLook BuildBarLook::of(const State &state)
{
    const bool building = state.status.is(StudioStatus::Case::building);
    const bool dirty = state.valuesDirty || state.sourceDirty;
    const QString saveFirst
        = withShortcut(QStringLiteral("Save the script first"), Qt::CTRL | Qt::Key_S);

    BuildBarLook look;
    // A running build outranks unsaved or changed values in the title.
    look.buildTitle = building ? QStringLiteral("Building…")
        : dirty                ? QStringLiteral("Build")
                               : QStringLiteral("Rebuild");
    // Prominence ignores whether a build is running, so changed values keep the button filled even
    // while it is disabled.
    look.prominent = dirty || state.status.is(StudioStatus::Case::idle);
    // Unsaved source comes first, because it disables both buttons and the help must then say what
    // to do about it. With only the values changed, the help offers the build shortcut.
    look.buildHelp = state.sourceDirty
        ? saveFirst
        : withShortcut(state.valuesDirty ? QStringLiteral("Build the model with these values")
                                         : QStringLiteral("Build again with the same values"),
            Qt::CTRL | Qt::Key_B);
    look.buildEnabled = !building && !state.sourceDirty;
    look.batchHelp = state.sourceDirty
        ? saveFirst
        : withShortcut(
            QStringLiteral("Build every combination of the values you list into one stack"),
            Qt::CTRL | Qt::ALT | Qt::Key_B);
    look.batchEnabled = state.batchable && !building && !state.sourceDirty;
    return look;
}
