#pragma once

class MainWindow;
class Studio;

// What the window lays over its panes and opens on them: the quick look, with the batch overlay
// above it, both over the whole split view, and the batch and export sheets that the window's
// commands and panes ask for, the OpenSCAD set-up sheet when the window first shows without an
// OpenSCAD to build with, and the sheets in which the user answers the agent's shell commands and
// rewrites of read-only scripts.
namespace MainOverlays {

void attach(MainWindow &window, Studio &studio);

} // namespace MainOverlays
