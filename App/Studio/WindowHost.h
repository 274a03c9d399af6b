#pragma once

#include "WexaCore/Agent/AgentHost.h"

#include <QString>

class Studio;

// The window model as the agent's host: every tool call of the chat and of the MCP server acts
// on the very window the user sees, through the operations the window's own controls use. What
// the agent opens is open on the stage, what it sets shows in the inspector, what it builds
// lands in the history strip, and what it exports is recorded on the build's card.
//
// Keeps no state of its own: it reads and changes the members of its Studio, which owns it.
// Main thread only. The waits (a load, a build, a batch, an approval, a shell command) suspend
// the calling task there without blocking the window; a wait ignores the caller's cancellation
// except where a member says otherwise.
class WindowHost : public AgentHost
{
public:
    explicit WindowHost(Studio &studio);

    // The refusal while the editor holds text that is not saved, the user's or the agent's.
    static QString unsavedChanges(const QString &script);

    // --- The library, the open model, its parameters and builds
    ModelService modelService() const override;
    std::optional<QString> openPath() const override;
    // Throws ModelError notInLibrary or gone for a path the library does not hold, and
    // unreadable when another script (or none) is open once the load has settled: the user kept
    // the open script at the unsaved-text question, or the read failed.
    QCoro::Task<> load(QString path) override;
    void unload() override;
    void hide(const QString &path) override;
    void show(const QString &path) override;
    void forget(const QString &path) override;
    void checkForgettable(const QString &path) override;
    bool stage(const QString &text, const QString &path) override;
    ParamValues currentValues() const override;
    // Validates the value against the parameter first; an equal value changes nothing.
    std::optional<QString> setParameter(const QString &name, const ParamValue &value) override;
    // Builds as the window's Build does and reports once the build task has ended; a kept build
    // that stands for the values answers at once, before its mesh is read.
    // A caller cancelled by the time the build ends is answered "cancelled".
    QCoro::Task<BuildReport> build(ToolCaller caller) override;
    QCoro::Task<BatchOutcome> buildBatch(BatchPlan plan) override;
    // Draws the shown build off the main thread on the current printer's bed; the stage and its
    // camera are untouched.
    QCoro::Task<QByteArray> previewImage(QString view) override;
    QCoro::Task<PaintSummary> paintSummary() override;
    QCoro::Task<PaintSummary> applyPaint(RGB colour, PaintTarget target) override;
    PaintSummary erasePaintColours() override;
    StatusReport statusReport() const override;
    RunStore runStore() const override;
    bool webSearchEnabled() const override;
    bool openProjectLocked() const override;
    // The brief of the open script as the window shows it: its values, the shown build, the
    // current printer, unsaved text and the editing switch.
    QString projectBrief() const override;

    // --- Exports, projects and commands
    // Writes a copy of the current build into the script's export folder and records it on the
    // build, as an export of the user's does.
    QString exportBuild(const QString &format) override;
    // Refuses before any file is written when no slicer is set up; a copy written before a
    // failed start stays in the export folder, unrecorded.
    SlicerReport sendToSlicer() override;
    // Makes the project in a folder of the library (the library folder or one that holds its
    // projects), adds it to the library and opens it; the library folder setting stays the
    // user's.
    QCoro::Task<QString> createProject(QString name, QString parent) override;
    QCoro::Task<QString> duplicateProject(QString source, QString name, QString parent) override;
    // Asks the user before a script (the open one or any other) is rewritten while its own
    // editing switch is off; any other file, a new script, and a script that may be edited go
    // ahead unasked. Throws when the user keeps it read only or the caller went away first.
    QCoro::Task<> allowWrite(QString file, QString text, ToolCaller caller) override;
    // A script written: the open one takes its new text at once (or, over unsaved text, raises
    // the conflict), as a change seen on disk does, and the library is listed again.
    void didWrite(const QString &path) override;
    // Asks the user, then runs the command awaited, so the window goes on while it runs.
    // A caller cancelled while its command runs stops the command.
    QCoro::Task<QString> runCommand(QString command, QString folder, ToolCaller caller) override;

private:
    // Refuses a folder outside the library's folders, compared by real path.
    void checkProjectFolder(const QString &parent) const;
    // Adds the scripts of the new project of `script` (in its src) to the library.
    void importProject(const QString &script);

    Studio &m_studio;
};
