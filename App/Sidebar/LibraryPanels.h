#pragma once

class BatchModel;
class LibraryModel;
class QWidget;

// The choosers that add to the library, window-modal on a window and opened with open(): one for
// scripts and one for folders of them ("Import Folder…"). The scripts chooser adds the chosen
// scripts and opens the last one whichever command asked; its button says what that command
// does: "Open" for "Open Script…", "Import" for "Import Scripts…". None opens while a batch
// runs; a cancelled chooser changes nothing.
namespace LibraryPanels {

void openScripts(LibraryModel &library, const BatchModel &batches, QWidget *window);
void importScripts(LibraryModel &library, const BatchModel &batches, QWidget *window);
void chooseFolders(LibraryModel &library, const BatchModel &batches, QWidget *window);

} // namespace LibraryPanels
