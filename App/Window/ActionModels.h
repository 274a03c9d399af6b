#pragma once

class BatchModel;
class BuildExport;
class BuildHistory;
class BuildsModel;
class LibraryModel;
class LibraryReceiver;
class NewModelForm;
class ScriptModel;
class ScriptParameters;
class StagePaint;
class StageTools;

// The members of the window model that the main window's commands carry out and follow: the
// library and what it receives, the new model sheet, the open script and its parameters, the
// builds, the batches, the history, the export of one build, and the stage's tools and paint.
struct ActionModels
{
    LibraryModel &library;
    LibraryReceiver &receiver;
    NewModelForm &newModel;
    ScriptModel &script;
    ScriptParameters &parameters;
    BuildsModel &builds;
    BatchModel &batches;
    BuildHistory &history;
    BuildExport &buildExport;
    StageTools &stage;
    StagePaint &paint;
};
