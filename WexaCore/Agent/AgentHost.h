#pragma once

#include "WexaCore/Agent/BuildReport.h"
#include "WexaCore/Agent/ModelService.h"
#include "WexaCore/Agent/ToolCaller.h"
#include "WexaCore/Agent/WebSearch.h"
#include "WexaCore/Builds/BatchOutcome.h"
#include "WexaCore/Builds/BatchPlan.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Meshes/PaintSummary.h"
#include "WexaCore/Meshes/PaintTarget.h"
#include "WexaCore/Scripts/ParamValue.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The seam between the agent's tools, which know no window, and the window the user sees. The
// dispatcher runs every tool call against one host; the window model is the host of the
// application, and tests use hosts of their own.
//
// Every member runs on the main thread. Failures are ModelError, as a rule refused with a whole
// sentence for the agent, which the dispatcher passes on. The asynchronous members suspend the
// calling task without blocking the main thread; their parameters are taken by value, as
// coroutines need. The members with a body are what a lesser host gets when it offers no batch,
// paint, write approval, project brief or lock of its own.
class AgentHost
{
public:
    // The window's status word and its latest OpenSCAD log.
    struct StatusReport
    {
        QString status;
        QString log;

        friend bool operator==(const StatusReport &, const StatusReport &) = default;
    };

    // Where a build went: the slicer's name, the printer's name and the exported file.
    struct SlicerReport
    {
        QString slicer;
        QString printer;
        QString file;

        friend bool operator==(const SlicerReport &, const SlicerReport &) = default;
    };

    virtual ~AgentHost() = default;

    // A fresh model file service over the host's library.
    virtual ModelService modelService() const = 0;
    // The path of the script open in the window.
    virtual std::optional<QString> openPath() const = 0;
    // Opens a library model and ends once it is loaded.
    virtual QCoro::Task<> load(QString path) = 0;
    // Closes the open model; refuses while the editor holds the user's unsaved changes.
    virtual void unload() = 0;
    // Hides the model from the sidebar; the file is untouched.
    virtual void hide(const QString &path) = 0;
    virtual void show(const QString &path) = 0;
    // Removes the model's row after its file went to the trash.
    virtual void forget(const QString &path) = 0;
    // Throws when the model may not be deleted now; asked before anything moves.
    virtual void checkForgettable(const QString &path) = 0;
    // Puts the text into the editor when the path is the open script and answers true; false
    // for any other path. Throws when the user has unsaved edits there.
    virtual bool stage(const QString &text, const QString &path) = 0;
    // The values the inspector shows.
    virtual ParamValues currentValues() const = 0;
    // Throws for a name that is not a parameter of the open model, naming the parameters.
    // Answers, when the value could not be kept in the values file beside the script (it builds
    // all the same, but is gone after a restart), the sentence saying why, which the window
    // shows too; nothing when it is kept.
    virtual std::optional<QString> setParameter(const QString &name, const ParamValue &value) = 0;
    // Builds the open model with its current values and ends with the outcome; a caller that is
    // cancelled meanwhile is told so, while the build itself runs on.
    virtual QCoro::Task<BuildReport> build(ToolCaller caller) = 0;
    // The current build rendered from a view of views() as PNG data.
    virtual QCoro::Task<QByteArray> previewImage(QString view) = 0;
    // Runs the batch as the batch sheet would and ends with its outcome.
    virtual QCoro::Task<BatchOutcome> buildBatch(BatchPlan plan);
    virtual QCoro::Task<PaintSummary> paintSummary();
    // Paints, shows and keeps the paint; answers the new state.
    virtual QCoro::Task<PaintSummary> applyPaint(RGB colour, PaintTarget target);
    virtual PaintSummary erasePaintColours();
    virtual StatusReport statusReport() const = 0;
    // Exports the current build as "stl" or "3mf"; answers the written file's path.
    virtual QString exportBuild(const QString &format) = 0;
    // Exports the current build and opens it in the configured slicer.
    virtual SlicerReport sendToSlicer() = 0;
    // Scaffolds, adds and opens a new project; answers its script's path.
    virtual QCoro::Task<QString> createProject(QString name, QString parent) = 0;
    // Called before a tool writes a file; ends when the write may go ahead and throws when the
    // user says no. A host asks, on behalf of the caller, for every file of the open project
    // while that project is read only and for a script its own switch keeps read only; the body
    // here, which cannot ask, refuses those and allows every other write.
    virtual QCoro::Task<> allowWrite(QString file, QString text, ToolCaller caller);
    // Copies, adds and opens a project; answers the copy's script path.
    virtual QCoro::Task<QString> duplicateProject(QString source, QString name, QString parent) = 0;
    // Told after a tool wrote a file, so the window can refresh.
    virtual void didWrite(const QString &path);
    // The build history store the window uses.
    virtual RunStore runStore() const = 0;
    // Asks the user on behalf of the caller, then runs the command line in the folder until it
    // ends or the caller is cancelled; answers its output ("exit N" and what it printed). Throws
    // when the user refuses.
    virtual QCoro::Task<QString> runCommand(QString command, QString folder, ToolCaller caller) = 0;
    // Whether the user allowed web search.
    virtual bool webSearchEnabled() const = 0;
    // How a web search reaches the network: the live fetch unless a host serves pages itself.
    virtual WebSearch::Fetch webFetch() const;
    // What the agent is told about the open project; empty when there is none.
    virtual QString projectBrief() const;
    // The open project is read only: no tool writes into it unasked or opens another project.
    virtual bool openProjectLocked() const;
};
