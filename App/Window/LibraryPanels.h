#pragma once

class QWidget;
class Studio;

// The choosers that add to the library, window-modal on a window and opened with open(): one for
// scripts ("Import Scripts…") and one for folders of them ("Import Folder…"). Neither opens
// while a batch runs; a cancelled chooser changes nothing.
namespace LibraryPanels {

void chooseScripts(Studio &studio, QWidget *window);
void chooseFolders(Studio &studio, QWidget *window);

} // namespace LibraryPanels
