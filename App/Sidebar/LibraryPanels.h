#pragma once

class BatchModel;
class LibraryModel;
class LibraryReceiver;
class QWidget;

// The choosers that add to the library, window-modal on a window and opened with open(): one for
// scripts and one for folders of them ("Import Folder…"), each starting in the library folder
// and handing what was chosen to the receiver. The scripts chooser adds the chosen
// scripts and opens the last one whichever command asked; its button says what that command
// does: "Open" for "Open Script…", "Import" for "Import Scripts…". None opens while a batch
// runs; a cancelled chooser changes nothing.
namespace LibraryPanels {

void openScripts(const LibraryModel &library, LibraryReceiver &receiver, const BatchModel &batches,
    QWidget *window);
void importScripts(const LibraryModel &library, LibraryReceiver &receiver,
    const BatchModel &batches, QWidget *window);
void chooseFolders(const LibraryModel &library, LibraryReceiver &receiver,
    const BatchModel &batches, QWidget *window);

} // namespace LibraryPanels
