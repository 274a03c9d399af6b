#pragma once

class MainWindow;
class Studio;

// What the window lays over its panes and opens on them: the quick look, with the batch overlay
// above it, both over the whole split view, and the batch and export sheets that the window's
// commands and panes ask for.
namespace MainOverlays {

void attach(MainWindow &window, Studio &studio);

} // namespace MainOverlays
