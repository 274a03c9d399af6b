#pragma once

#include <optional>

// One stored size of a resizable pane of the main window: which pane it is (LayoutSettings
// keeps the size), the size it has when none is stored, and the range a drag keeps it in. A
// stored value is brought into the range when it is read, and one that is not a finite number
// counts as absent, so a hand-edited or foreign setting can never squeeze the stage or hide a
// pane.
struct PaneSize
{
    enum class Pane { sidebar, params, agent, code, strip };

    Pane pane = Pane::sidebar;
    double fallback = 0;
    int minimum = 0;
    int maximum = 0;

    // The width of the library sidebar.
    static const PaneSize sidebar;
    // The width of the parameter inspector.
    static const PaneSize params;
    // The width of the agent chat.
    static const PaneSize agent;
    // The height of the script source.
    static const PaneSize code;
    // The height of the history strip.
    static const PaneSize strip;

    // The size a stored value stands for, in whole pixels within the range.
    int clamped(std::optional<double> stored) const;
};
