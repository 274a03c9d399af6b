#pragma once

#include <QString>
#include <Qt>

// One key press as the window's key rules see it: the window fills in where it came from, so the
// rules need no widget types.
struct StudioKey
{
    // Qt::Key_Escape, Qt::Key_Space, …
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    // The characters of the key ignoring modifiers.
    QString text;
    // The press reached the main window (not the settings window or a dialog).
    bool inMainWindow = true;
    // The main window has a sheet open.
    bool sheetOpen = false;
    // The keyboard focus is in a text field, the script editor or a control.
    bool focusTakesKeys = false;
};
