#pragma once

class BuildDrag;
class BuildHistory;
class BuildsModel;
class ExportModel;
class QuickLook;
class RunStore;
class StageTools;

// The members of the window model that the history strip shows and changes, handed by the
// window to the strip and by the strip to its cards, open stack, rows and menus: the builds, what
// the strip does with them, Quick Look, dragging them out, their exports, the paint of the one on
// the stage, and the run store their thumbnails are read from.
struct HistoryModels
{
    BuildsModel &builds;
    BuildHistory &history;
    QuickLook &quickLook;
    BuildDrag &drag;
    ExportModel &exports;
    StageTools &stage;
    const RunStore &store;
};
