#pragma once

class BuildDrag;
class BuildExport;
class BuildHistory;
class BuildsModel;
class PlatesExport;
class QuickLook;
class RunStore;
class StagePaint;

// The members of the window model that the history strip shows and changes, handed by the
// window to the strip and by the strip to its cards, open stack, rows and menus: the builds, what
// the strip does with them, Quick Look, dragging them out, exporting one and a stack, the paint of
// the one on the stage, and the run store their thumbnails are read from.
struct HistoryModels
{
    BuildsModel &builds;
    BuildHistory &history;
    QuickLook &quickLook;
    BuildDrag &drag;
    BuildExport &buildExport;
    PlatesExport &platesExport;
    StagePaint &paint;
    const RunStore &store;
};
