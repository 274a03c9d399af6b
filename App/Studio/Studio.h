#pragma once

#include "App/Studio/AgentChatModel.h"
#include "App/Studio/Approvals.h"
#include "App/Studio/BatchModel.h"
#include "App/Studio/BatchRun.h"
#include "App/Studio/BuildDrag.h"
#include "App/Studio/BuildExport.h"
#include "App/Studio/BuildHistory.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/ChatFixRequest.h"
#include "App/Studio/ExportModel.h"
#include "App/Studio/ExportStatus.h"
#include "App/Studio/LibraryGroups.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/LibraryReceiver.h"
#include "App/Studio/NewModelForm.h"
#include "App/Studio/OpenSCADInstaller.h"
#include "App/Studio/OpenSCADLocation.h"
#include "App/Studio/PlatesExport.h"
#include "App/Studio/ProjectActions.h"
#include "App/Studio/QuickLook.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Studio/SetImport.h"
#include "App/Studio/SettingsWriter.h"
#include "App/Studio/SlicerHandOff.h"
#include "App/Studio/StagePaint.h"
#include "App/Studio/StageTools.h"
#include "App/Studio/StudioEnvironment.h"
#include "App/Studio/StudioTasks.h"
#include "App/Studio/UserPrompts.h"
#include "App/Studio/WindowHost.h"

#include "WexaCore/Agent/MCPServer.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Usage/Telemetry.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The window model: the one object behind the main window and its settings. Its state lives in
// member models, one per concern, each owning its properties and change signals: the library,
// its groups, the files it receives, the new model sheet, the actions on its projects, the open
// script's text and its parameters, the stage's tools and its paint, the builds, the batches, the
// history of the builds, Quick Look, the import of saved sets, builds dragged out, the exports,
// the services, where OpenSCAD is, the agent's requests for approval and the agent chat. Views
// bind to the member they show; each member is handed the members it uses when it is made, never
// a view. It owns the members and the task slots, and keeps what spans them: start-up, opening
// and leaving a script, and the guard asked before unsaved text would be left.
//
// Lives on the main thread: every property and operation is used there. Work that must not block
// the thread (listing the library, reading a script, preparing paint regions, OpenSCAD) runs on
// the thread pool or in a child process, and its result is applied back here only while the
// task that asked for it is still current.
//
// Settings kept in properties are written to the settings store on every assignment, also of an
// unchanged value (start-up holds the writes of its steps and writes them together at its end);
// a change signal is sent only for a real change. There is no save step; what waits for a pause
// (the values file) is written before a script is left and when this object goes.
class Studio : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> loadingScript READ loadingScript NOTIFY loadingScriptChanged)

public:
    using LeaveAnswer = UserPrompts::LeaveAnswer;
    static inline const QString noPrompts
        = QStringLiteral("Cannot finish the command: this window has no way to ask you.");

    // Starts up from the environment's settings store: reads every setting, installs and lists
    // the samples on a first start, lists the library off the main thread and reopens the last
    // script. Never fails: a setting that cannot be read takes its default.
    explicit Studio(StudioEnvironment environment, QObject *parent = nullptr);
    // Writes what waits for a pause, then cancels whatever still runs and waits for those tasks
    // to leave, so no late result reaches a destroyed object.
    ~Studio() override;

    LibraryModel &library() { return m_library; }
    const LibraryModel &library() const { return m_library; }
    LibraryGroups &libraryGroups() { return m_libraryGroups; }
    const LibraryGroups &libraryGroups() const { return m_libraryGroups; }
    // Scripts and folders handed to the library from outside it or chosen in its panels.
    LibraryReceiver &receiver() { return m_receiver; }
    NewModelForm &newModelForm() { return m_newModelForm; }
    const NewModelForm &newModelForm() const { return m_newModelForm; }
    // Rename, remove, locate and forget, on the library's projects.
    ProjectActions &projectActions() { return m_projectActions; }
    const ProjectActions &projectActions() const { return m_projectActions; }
    ScriptModel &scriptModel() { return m_script; }
    const ScriptModel &scriptModel() const { return m_script; }
    ScriptParameters &parameters() { return m_parameters; }
    const ScriptParameters &parameters() const { return m_parameters; }
    StageTools &stageTools() { return m_stage; }
    const StageTools &stageTools() const { return m_stage; }
    StagePaint &stagePaint() { return m_stagePaint; }
    const StagePaint &stagePaint() const { return m_stagePaint; }
    BuildsModel &builds() { return m_builds; }
    const BuildsModel &builds() const { return m_builds; }
    BatchModel &batches() { return m_batches; }
    const BatchModel &batches() const { return m_batches; }
    BatchRun &batchRun() { return m_batchRun; }
    BuildHistory &history() { return m_history; }
    const BuildHistory &history() const { return m_history; }
    QuickLook &quickLook() { return m_quickLook; }
    const QuickLook &quickLook() const { return m_quickLook; }
    SetImport &setImport() { return m_setImport; }
    const SetImport &setImport() const { return m_setImport; }
    BuildDrag &buildDrag() { return m_buildDrag; }
    ExportModel &exports() { return m_exports; }
    const ExportModel &exports() const { return m_exports; }
    BuildExport &buildExport() { return m_buildExport; }
    PlatesExport &platesExport() { return m_platesExport; }
    SlicerHandOff &slicerHandOff() { return m_slicerHandOff; }
    ServiceSettings &services() { return m_services; }
    const ServiceSettings &services() const { return m_services; }
    Approvals &approvals() { return m_approvals; }
    const Approvals &approvals() const { return m_approvals; }
    // The window as the agent's host, for the chat's tool calls and the MCP server.
    WindowHost &host() { return m_host; }
    AgentChatModel &chat() { return m_chat; }
    const AgentChatModel &chat() const { return m_chat; }
    // The request that the agent fix the open script's failing build.
    ChatFixRequest &chatFix() { return m_chatFix; }
    SettingsWriter &settings() { return m_settings; }
    // The one OpenSCAD installer of the settings pane and the set-up sheet.
    OpenSCADInstaller &openscadInstaller() { return m_openscadInstaller; }
    // The OpenSCAD the builds use: the "openscadPath" setting and the executable it names.
    OpenSCADLocation &openscad() { return m_openscad; }
    const OpenSCADLocation &openscad() const { return m_openscad; }
    StudioTasks &tasks() { return m_tasks; }
    const StudioEnvironment &environment() const { return m_environment; }
    const RunStore &store() const { return m_store; }
    // The recorder of usage counts, made with the window model whether or not counts are on.
    const Telemetry &telemetry() const { return m_telemetry; }
    // The local MCP server over the window's host, kept in line with the settings by
    // services().syncMCP(); started at start-up when it is switched on.
    MCPServer &mcp() { return m_mcp; }
    const MCPServer &mcp() const { return m_mcp; }

    // --- Opening and leaving a script
    // Asks to leave unsaved text, then loads the script; the load ends in loadSettled(). A file
    // that cannot be read while another script stays on screen is told to the user, as that
    // script's stage does not show the failure.
    void open(const QString &path);
    void closeScript();
    // The script being read, until its load has settled.
    const std::optional<QString> &loadingScript() const { return m_loadingScript; }
    // Resumes when no load is running any more.
    QCoro::Task<> waitForLoad();
    // Opens the script as open() does and resumes once the load has settled: at once, with
    // false, when the user kept the open script at the unsaved-text question, else with true.
    // A newer open settles this one's wait too; the caller compares the open script with what
    // it wanted, and a load that failed leaves its sentence in the builds' status, for the
    // caller to pass on: the user is not told.
    QCoro::Task<bool> openAndWait(QString path);
    // Asks the user before unsaved text is left; true when it may be left.
    QCoro::Task<bool> canLeaveOpenScript(QString action);
    // Stops the build and the batch of the open script; when either was under way, the stage
    // shows its last part as stale, since nothing finished it.
    void stopBuildsOfOpenScript();
    // The window's questions; none (then the status shows noPrompts, and debug builds stop)
    // for a model made without them.
    UserPrompts *prompts();
    // Tells the user, in the window, why a command could not be carried out.
    void tell(const QString &sentence);

    // Shows the file or folder selected in the desktop's file manager, and opens a web page in
    // the desktop's browser; tells the user, in the window, when the desktop's opener fails.
    void reveal(const QString &path);
    void openWebPage(const QUrl &url);

    // The executable openscad() locates, and why none was found: the questions the members'
    // models are handed.
    std::optional<QString> locateOpenSCAD() const;
    QString openscadNotFound() const;
    static bool same(const QString &a, const QString &b);
    // Forgets the "lastScript" setting, the script reopened at start-up, when it is this one.
    void forgetLastScript(const QString &path);

Q_SIGNALS:
    void loadingScriptChanged();
    // A load ended: installed, failed, or abandoned by closing the script.
    void loadSettled();
    // Start-up ended: the marks are keyed by identity, and the last script, when the library
    // holds it, is being opened.
    void started();

private:
    static inline const QString lastScriptKey = QStringLiteral("lastScript");

    struct Loaded
    {
        QString text;
        ScriptSchema schema;
        QList<Run> runs;
        QStringList missingIncludes;
        ScriptSettings::Loaded settings;
    };
    struct LoadFailure
    {
        QString message;
    };
    using ReadResult = std::variant<Loaded, LoadFailure>;

    // What start-up leaves to the pool: finding the last script among the imported ones and,
    // while the marks wait to be keyed by identity (`unmerged` holds the library as stored),
    // the spellings of every known script.
    QCoro::Task<> reopenTask(TaskSlot::Ticket ticket, QString last, QStringList imported,
        QStringList earlierFolders, std::optional<QStringList> unmerged);
    // True when the script was left and the load started. `userAsked`: a failure to read the
    // file is told to the user while another script stays open.
    QCoro::Task<bool> openWhenLeft(QString path, bool userAsked);
    // Writes what waits and stops the work of the script being left.
    void leaveScript();
    void startLoad(const QString &path, bool userAsked);
    // `libraries`: the folders the open script's includes are looked up in after edits, so a
    // script opens with the same verdict on its includes as it keeps after them.
    QCoro::Task<> loadTask(
        TaskSlot::Ticket ticket, QString path, QStringList libraries, bool userAsked);
    static ReadResult read(
        const QString &path, const RunStore &store, const QStringList &libraries);
    void install(const Loaded &loaded, const QString &path);
    void settleLoad();
    // Awaits a launch of the desktop's applications and tells its failure.
    QCoro::Task<> tellFailure(QCoro::Task<> launching);

    StudioEnvironment m_environment;
    RunStore m_store;
    Telemetry m_telemetry;
    MCPServer m_mcp;
    StudioTasks m_tasks;
    SettingsWriter m_settings;
    OpenSCADInstaller m_openscadInstaller;
    OpenSCADLocation m_openscad;
    LibraryGroups m_libraryGroups;
    LibraryModel m_library;
    NewModelForm m_newModelForm;
    // Before the script's text, which follows its failed writes of the values file.
    ScriptParameters m_parameters;
    ScriptModel m_script;
    LibraryReceiver m_receiver;
    StagePaint m_stagePaint;
    StageTools m_stage;
    BuildsModel m_builds;
    BatchModel m_batches;
    BatchRun m_batchRun;
    BuildHistory m_history;
    QuickLook m_quickLook;
    SetImport m_setImport;
    BuildDrag m_buildDrag;
    ExportModel m_exports;
    ExportStatus m_exportStatus;
    BuildExport m_buildExport;
    PlatesExport m_platesExport;
    SlicerHandOff m_slicerHandOff;
    ServiceSettings m_services;
    Approvals m_approvals;
    WindowHost m_host;
    AgentChatModel m_chat;
    ProjectActions m_projectActions;
    ChatFixRequest m_chatFix;
    std::optional<QString> m_loadingScript;
};
