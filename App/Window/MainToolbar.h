#pragma once

class ExportMenu;
class PrinterPicker;
class QToolBar;
class StatusPill;
class Studio;
class WindowActions;

// The main window's toolbar over its shared commands: the printer picker on the leading side;
// on the trailing side the build group (status pill, Build, Export, Send), the four stage tools
// and the three pane toggles.
namespace MainToolbar {

// What the window connects to after filling the toolbar.
struct Items
{
    PrinterPicker *printers = nullptr;
    StatusPill *pill = nullptr;
    ExportMenu *exports = nullptr;
};

Items fill(QToolBar &toolbar, Studio &studio, WindowActions &actions);

} // namespace MainToolbar
