#pragma once

#include "App/Studio/GroupNaming.h"
#include "App/Studio/GroupSection.h"
#include "App/Studio/StageTool.h"
#include "App/Studio/StudioEnvironment.h"
#include "App/Studio/StudioKey.h"
#include "App/Studio/StudioStatus.h"

#include "WexaCore/Library/Project.h"
#include "WexaCore/Library/ProjectGroups.h"
#include "WexaCore/Library/ProjectRename.h"
#include "WexaCore/Library/ProjectSort.h"
#include "WexaCore/Library/Run.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Library/ScriptEntry.h"
#include "WexaCore/Meshes/Measure.h"
#include "WexaCore/Meshes/MeasurePoint.h"
#include "WexaCore/Meshes/MeasureUnit.h"
#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/PaintRegions.h"
#include "WexaCore/Meshes/Placement.h"
#include "WexaCore/Meshes/RGB.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Scripts/ParamValue.h"
#include "WexaCore/Scripts/ParameterSets.h"
#include "WexaCore/Scripts/Preset.h"
#include "WexaCore/Scripts/ScadFinding.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Scripts/SourceAnswer.h"
#include "WexaCore/Scripts/SourceConflict.h"
#include "WexaCore/Scripts/SourceSession.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUndoStack>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class UserDefaults;

// The window model: the one observable object behind the main window and its settings. It holds
// the library list, the open script with its schema, values, presets and source, the state the
// stage reads, and the handles of the work it starts. Views read its properties, follow their
// change signals and call its operations; they hold no state of their own beyond their looks.
//
// Lives on the main thread: every property and operation is used there. Work that must not block
// the thread (reading a script, listing the library, preparing paint regions, OpenSCAD) runs on
// the thread pool or in a child process, and its result is applied back here only while the
// task that asked for it is still current.
//
// Settings kept in properties are written to the settings store on every assignment, also of an
// unchanged value; a change signal is sent only for a real change. There is no save step.
//
// The builds, history and export half of the window model lives in files of its own beside
// these and shares this declaration.
class Studio : public QObject
{
    Q_OBJECT

    // Library and sidebar
    Q_PROPERTY(QStringList imported READ imported WRITE setImported NOTIFY importedChanged)
    Q_PROPERTY(
        QString libraryFolder READ libraryFolder WRITE setLibraryFolder NOTIFY libraryFolderChanged)
    Q_PROPERTY(
        QSet<QString> favourites READ favourites WRITE setFavourites NOTIFY favouritesChanged)
    Q_PROPERTY(QSet<QString> hidden READ hidden WRITE setHidden NOTIFY hiddenChanged)
    Q_PROPERTY(bool showHidden READ showHidden WRITE setShowHidden NOTIFY showHiddenChanged)
    Q_PROPERTY(
        ProjectSort projectSort READ projectSort WRITE setProjectSort NOTIFY projectSortChanged)
    Q_PROPERTY(bool webSearchEnabled READ webSearchEnabled WRITE setWebSearchEnabled NOTIFY
            webSearchEnabledChanged)
    Q_PROPERTY(ProjectGroups groups READ groups WRITE setGroups NOTIFY groupsChanged)
    Q_PROPERTY(QSet<QString> collapsedGroups READ collapsedGroups WRITE setCollapsedGroups NOTIFY
            collapsedGroupsChanged)
    Q_PROPERTY(std::optional<GroupNaming> namingGroup READ namingGroup WRITE setNamingGroup NOTIFY
            namingGroupChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QList<ScriptEntry> entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(QHash<QString, QString> thumbs READ thumbs NOTIFY thumbsChanged)
    Q_PROPERTY(std::optional<QString> loadingScript READ loadingScript NOTIFY loadingScriptChanged)

    // Open script, source and parameters
    Q_PROPERTY(std::optional<QString> script READ script NOTIFY scriptChanged)
    Q_PROPERTY(std::optional<SourceSession> session READ session NOTIFY sessionChanged)
    Q_PROPERTY(std::optional<QString> sourceError READ sourceError NOTIFY sourceErrorChanged)
    Q_PROPERTY(std::optional<SourceConflict> sourceConflict READ sourceConflict NOTIFY
            sourceConflictChanged)
    Q_PROPERTY(QList<ScadFinding> findings READ findings NOTIFY findingsChanged)
    Q_PROPERTY(ScriptSchema schema READ schema NOTIFY schemaChanged)
    Q_PROPERTY(ParamValues values READ values NOTIFY valuesChanged)
    Q_PROPERTY(bool editingAllowed READ editingAllowed NOTIFY editingAllowedChanged)
    Q_PROPERTY(QStringList missingIncludes READ missingIncludes NOTIFY missingIncludesChanged)
    Q_PROPERTY(ParameterSets presets READ presets NOTIFY presetsChanged)
    Q_PROPERTY(QList<Preset> presetList READ presetList NOTIFY presetListChanged)
    Q_PROPERTY(std::optional<QString> presetMessage READ presetMessage NOTIFY presetMessageChanged)

    // Builds and stage
    Q_PROPERTY(QList<Run> runs READ runs NOTIFY runsChanged)
    Q_PROPERTY(std::optional<Run> currentRun READ currentRun NOTIFY currentRunChanged)
    Q_PROPERTY(std::optional<QUuid> quickLook READ quickLook NOTIFY quickLookChanged)
    Q_PROPERTY(bool quickLookLoading READ quickLookLoading NOTIFY quickLookChanged)
    Q_PROPERTY(qint64 meshRevision READ meshRevision NOTIFY meshRevisionChanged)
    Q_PROPERTY(qint64 coloursRevision READ coloursRevision NOTIFY coloursRevisionChanged)
    Q_PROPERTY(qint64 framingRevision READ framingRevision NOTIFY framingRevisionChanged)
    Q_PROPERTY(PaintMode paintMode READ paintMode WRITE setPaintMode NOTIFY paintModeChanged)
    Q_PROPERTY(RGB paintColour READ paintColour WRITE setPaintColour NOTIFY paintColourChanged)
    Q_PROPERTY(bool paintPreparing READ paintPreparing NOTIFY paintPreparingChanged)
    Q_PROPERTY(StudioStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString log READ log NOTIFY logChanged)
    Q_PROPERTY(bool previewing READ previewing NOTIFY previewingChanged)
    Q_PROPERTY(std::optional<StageTool> stageTool READ stageTool NOTIFY stageToolChanged)
    Q_PROPERTY(QList<MeasurePoint> picks READ picks WRITE setPicks NOTIFY picksChanged)
    Q_PROPERTY(
        MeasureUnit measureUnit READ measureUnit WRITE setMeasureUnit NOTIFY measureUnitChanged)
    Q_PROPERTY(Placement placement READ placement WRITE setPlacement NOTIFY placementChanged)

    // Services and their settings
    Q_PROPERTY(bool shareUsage READ shareUsage WRITE setShareUsage NOTIFY shareUsageChanged)
    Q_PROPERTY(bool wexaLimit READ wexaLimit WRITE setWexaLimit NOTIFY wexaLimitChanged)
    Q_PROPERTY(bool mcpEnabled READ mcpEnabled WRITE setMcpEnabled NOTIFY mcpEnabledChanged)
    Q_PROPERTY(qint64 mcpPort READ mcpPort WRITE setMcpPort NOTIFY mcpPortChanged)

    // Sheets
    Q_PROPERTY(bool showNewModel READ showNewModel WRITE setShowNewModel NOTIFY showNewModelChanged)
    Q_PROPERTY(
        QString newModelName READ newModelName WRITE setNewModelName NOTIFY newModelNameChanged)
    Q_PROPERTY(std::optional<QString> newModelError READ newModelError NOTIFY newModelErrorChanged)
    Q_PROPERTY(
        std::optional<Project> renaming READ renaming WRITE setRenaming NOTIFY renamingChanged)
    Q_PROPERTY(QString renameName READ renameName WRITE setRenameName NOTIFY renameNameChanged)
    Q_PROPERTY(std::optional<QString> renameError READ renameError NOTIFY renameErrorChanged)
    Q_PROPERTY(std::optional<QString> settingsError READ settingsError NOTIFY settingsErrorChanged)

public:
    using Status = StudioStatus;

    // The answer to the question asked before unsaved text would be left.
    enum class LeaveAnswer { save, discard, cancel };
    // Asks the user "Save changes to <file>?" for an action ("switch models", "quit", …) and
    // answers when they chose. Installed by the window; without one, unsaved text is never left.
    using LeaveQuestion = std::function<QCoro::Task<LeaveAnswer>(QString fileName, QString action)>;

    // The paint bucket's built-in colours, the first being the default paint colour.
    static const QList<RGB> &builtInPalette();
    static constexpr qint64 scriptLimit = 2097152;
    static constexpr int settingsDelayMs = 400;
    static constexpr int checkDelayMs = 600;
    static constexpr int pollMs = 500;
    static constexpr quint16 defaultMcpPort = 8765;

    // Starts up from the environment's settings store: reads every setting, installs and lists
    // the samples on a first start, lists the library and reopens the last script. Never fails:
    // a setting that cannot be read takes its default.
    explicit Studio(StudioEnvironment environment, QObject *parent = nullptr);
    ~Studio() override;

    // --- Library (stored; every assignment writes its key)
    const QStringList &imported() const { return m_imported; }
    // Also starts a new listing of the library.
    void setImported(const QStringList &paths);
    const QString &libraryFolder() const { return m_libraryFolder; }
    void setLibraryFolder(const QString &folder);
    const QSet<QString> &favourites() const { return m_favourites; }
    void setFavourites(const QSet<QString> &paths);
    const QSet<QString> &hidden() const { return m_hidden; }
    void setHidden(const QSet<QString> &paths);
    bool showHidden() const { return m_showHidden; }
    void setShowHidden(bool on);
    ProjectSort projectSort() const { return m_projectSort; }
    void setProjectSort(ProjectSort sort);
    bool webSearchEnabled() const { return m_webSearchEnabled; }
    void setWebSearchEnabled(bool on);
    const ProjectGroups &groups() const { return m_groups; }
    void setGroups(const ProjectGroups &groups);
    const QSet<QString> &collapsedGroups() const { return m_collapsedGroups; }
    void setCollapsedGroups(const QSet<QString> &names);
    const std::optional<GroupNaming> &namingGroup() const { return m_namingGroup; }
    void setNamingGroup(const std::optional<GroupNaming> &naming);
    const QString &search() const { return m_search; }
    void setSearch(const QString &text);
    const QList<ScriptEntry> &entries() const { return m_entries; }
    const QHash<QString, QString> &thumbs() const { return m_thumbs; }
    const std::optional<QString> &loadingScript() const { return m_loadingScript; }

    // Derived lists of the sidebar, computed on every read.
    QList<Project> visibleProjects() const;
    QList<Project> favouriteProjects() const;
    QList<Project> otherProjects() const;
    int hiddenProjects() const;
    QList<GroupSection> groupSections() const;
    bool isFavourite(const Project &project) const;
    bool isHidden(const Project &project) const;
    bool isOpen(const Project &project) const;
    bool isLoading(const Project &project) const;
    bool isImported(const Project &project) const;
    bool isImported(const QString &path) const;
    std::optional<QString> thumb(const Project &project) const;
    int changedCount() const;

    // --- Library actions
    // A new listing of `imported` off the main thread; a later one supersedes it.
    void rescan();
    // Dropped or handed-over files and folders: folders are imported, scripts added, and the
    // first script among them opened by the path the library holds for it.
    void add(const QStringList &paths);
    void importFolders(const QStringList &folders);
    // Adds the scripts of a folder (a new project) to the library.
    void include(const QString &folder);
    void closeScript();
    void startNewModel();
    void createModel();
    void renameProject();
    void deleteProject(const Project &project);
    // Find the File…: `chosen` replaces the project's missing scripts and is opened.
    void locate(const Project &project, const QString &chosen);
    void toggleFavourite(const Project &project);
    void hide(const Project &project);
    void unhide(const Project &project);
    void forget(const QString &path);
    void forgetRows(const Project &project);
    void followRename(const RenamedProject &renamed, const QString &oldProjectId);

    // --- Groups
    // Throw ModelError with the sentence for the sheet.
    QString createGroup(const QString &typed);
    void renameGroup(const QString &oldName, const QString &typed);
    void toggleCollapsed(const QString &name);
    void deleteGroup(const QString &name);
    void assign(const Project &project, const std::optional<QString> &groupName);
    void groupSamplesIfNeeded();

    // --- Opening a script
    // Asks to leave unsaved text, then loads the script; the load ends in loadSettled().
    void open(const QString &path);
    // Resumes when no load is running any more.
    QCoro::Task<> waitForLoad();
    const std::optional<QString> &script() const { return m_script; }
    // The source key of the saved text, its includes and the OpenSCAD version.
    std::optional<QString> sourceKey() const;
    std::optional<QDateTime> scriptModified() const;
    static bool same(const QString &a, const QString &b);

    // --- Parameters and presets
    const ScriptSchema &schema() const { return m_schema; }
    const ParamValues &values() const { return m_values; }
    // Changes one value of the open script; `forScript`, when given, must be the open script.
    void set(const QString &name, const ParamValue &value,
        const std::optional<QString> &forScript = std::nullopt);
    void reset(const QString &name);
    // The inspector's Apply of a preset and Reset All.
    void applyPreset(const Preset &preset);
    void resetAll();
    void savePreset(const QString &name, const std::optional<QString> &note, bool pinned);
    const ParameterSets &presets() const { return m_presets; }
    const QList<Preset> &presetList() const { return m_presetList; }
    const std::optional<QString> &presetMessage() const { return m_presetMessage; }

    // --- Script upkeep
    const std::optional<SourceSession> &session() const { return m_session; }
    const std::optional<QString> &sourceError() const { return m_sourceError; }
    const std::optional<SourceConflict> &sourceConflict() const { return m_sourceConflict; }
    const QList<ScadFinding> &findings() const { return m_findings; }
    bool editingAllowed() const { return m_editingAllowed; }
    const QStringList &missingIncludes() const { return m_missingIncludes; }
    void scheduleSettingsWrite();
    void writeSettings();
    void setEditingAllowed(bool allowed);
    void editSource(const QString &text);
    void saveSource();
    // Installs the question asked before unsaved text is left.
    void setLeaveQuestion(LeaveQuestion question) { m_leaveQuestion = std::move(question); }
    QCoro::Task<bool> canLeaveOpenScript(QString action);
    void discardSourceChanges();
    void resolveSourceConflict(SourceAnswer answer);
    // The agent's text for the open script: false when `path` is not the open script; throws
    // ModelError while the user has unsaved edits of their own.
    bool stageAgentText(const QString &text, const QString &path);
    void reloadFromDisk();
    QString source() const;
    std::optional<int> failedLine() const;
    QList<ScriptEntry> projectScripts() const;
    bool sourceDirty() const;

    // --- Builds as far as this half needs them
    const QList<Run> &runs() const { return m_runs; }
    const std::optional<Run> &currentRun() const { return m_currentRun; }
    const Status &status() const { return m_status; }
    const QString &log() const { return m_log; }
    void markStale();
    // Shows a kept build: its values, its mesh and colours.
    void restore(const Run &run);
    const RunStore &store() const { return m_store; }
    // The executable that the "openscadPath" setting, or else the environment, names.
    std::optional<QString> locateOpenSCAD() const;

    // --- Usage counts, MCP and keys
    bool shareUsage() const { return m_shareUsage; }
    void setShareUsage(bool on);
    bool wexaLimit() const { return m_wexaLimit; }
    void setWexaLimit(bool on);
    bool mcpEnabled() const { return m_mcpEnabled; }
    void setMcpEnabled(bool on);
    qint64 mcpPort() const { return m_mcpPort; }
    void setMcpPort(qint64 port);
    void track(const QString &kind);
    void syncMCP();
    // The window's own keys: Space opens and closes Quick Look, Esc closes it. True when used.
    bool handleKey(const StudioKey &key);

    // --- Quick Look
    const std::optional<QUuid> &quickLook() const { return m_quickLook; }
    bool quickLookLoading() const { return m_quickLookLoading; }
    const std::shared_ptr<const StlMesh> &quickLookMesh() const { return m_quickLookMesh; }
    const std::optional<MeshColours> &quickLookColours() const { return m_quickLookColours; }
    std::optional<Run> quickLookRun() const;
    void openQuickLook(const Run &run);
    void closeQuickLook();

    // --- Stage
    const std::shared_ptr<const StlMesh> &mesh() const { return m_mesh; }
    const std::optional<MeshColours> &colours() const { return m_colours; }
    qint64 meshRevision() const { return m_meshRevision; }
    qint64 coloursRevision() const { return m_coloursRevision; }
    qint64 framingRevision() const { return m_framingRevision; }
    void frame();
    PaintMode paintMode() const { return m_paintMode; }
    void setPaintMode(PaintMode mode);
    RGB paintColour() const { return m_paintColour; }
    void setPaintColour(RGB colour);
    const std::shared_ptr<const PaintRegions> &paintRegions() const { return m_paintRegions; }
    const std::optional<QUuid> &paintRegionsFor() const { return m_paintRegionsFor; }
    bool paintPreparing() const { return m_paintPreparing; }
    QList<RGB> paintPalette() const;
    bool previewing() const { return m_previewing; }
    void setPreviewing(bool on);
    const std::optional<StageTool> &stageTool() const { return m_stageTool; }
    void toggle(StageTool tool);
    const QList<MeasurePoint> &picks() const { return m_picks; }
    void setPicks(const QList<MeasurePoint> &picks);
    void pick(const MeasurePoint &point);
    std::optional<MeasureResult> measurement() const;
    MeasureUnit measureUnit() const { return m_measureUnit; }
    void setMeasureUnit(MeasureUnit unit);
    const Placement &placement() const { return m_placement; }
    void setPlacement(const Placement &placement);
    void layOnPlate();
    // The window's undo stack for placement steps; none leaves moves without undo.
    void setUndoStack(QUndoStack *stack) { m_undoStack = stack; }
    void registerPlacementUndo(const Placement &start);
    void showMesh(std::shared_ptr<const StlMesh> mesh, std::optional<MeshColours> colours);
    void paint(qint64 triangle);
    void fillAllPaint();
    void erasePaint();
    void preparePaint();
    void commitPaint(const MeshColours &colours);
    bool openscadMissing() const;

    // --- Sheets
    bool showNewModel() const { return m_showNewModel; }
    void setShowNewModel(bool shown);
    const QString &newModelName() const { return m_newModelName; }
    void setNewModelName(const QString &name);
    const std::optional<QString> &newModelError() const { return m_newModelError; }
    const std::optional<Project> &renaming() const { return m_renaming; }
    void setRenaming(const std::optional<Project> &project);
    const QString &renameName() const { return m_renameName; }
    void setRenameName(const QString &name);
    const std::optional<QString> &renameError() const { return m_renameError; }
    // The last setting that could not be written to the settings store, as a sentence.
    const std::optional<QString> &settingsError() const { return m_settingsError; }

Q_SIGNALS:
    void importedChanged();
    void libraryFolderChanged();
    void favouritesChanged();
    void hiddenChanged();
    void showHiddenChanged();
    void projectSortChanged();
    void webSearchEnabledChanged();
    void groupsChanged();
    void collapsedGroupsChanged();
    void namingGroupChanged();
    void searchChanged();
    void entriesChanged();
    void thumbsChanged();
    void loadingScriptChanged();
    void scriptChanged();
    void sessionChanged();
    void sourceErrorChanged();
    void sourceConflictChanged();
    void findingsChanged();
    void schemaChanged();
    void valuesChanged();
    void editingAllowedChanged();
    void missingIncludesChanged();
    void presetsChanged();
    void presetListChanged();
    void presetMessageChanged();
    void runsChanged();
    void currentRunChanged();
    void quickLookChanged();
    void meshRevisionChanged();
    void coloursRevisionChanged();
    void framingRevisionChanged();
    void paintModeChanged();
    void paintColourChanged();
    void paintPreparingChanged();
    void paintRegionsChanged();
    void statusChanged();
    void logChanged();
    void previewingChanged();
    void stageToolChanged();
    void picksChanged();
    void measureUnitChanged();
    void placementChanged();
    void shareUsageChanged();
    void wexaLimitChanged();
    void mcpEnabledChanged();
    void mcpPortChanged();
    void showNewModelChanged();
    void newModelNameChanged();
    void newModelErrorChanged();
    void renamingChanged();
    void renameNameChanged();
    void renameErrorChanged();
    void settingsErrorChanged();
    // A load ended: installed, failed, or abandoned by closing the script.
    void loadSettled();
    // The values file beside the open script was written.
    void settingsWritten();
    // A library listing was applied (also when nothing in it changed).
    void rescanned();

private:
    struct Loaded
    {
        QString text;
        ScriptSchema schema;
        QList<Run> runs;
        QStringList missingIncludes;
    };
    struct LoadFailure
    {
        QString message;
    };
    using ReadResult = std::variant<Loaded, LoadFailure>;

    // Stores the value and sends the signal when it differs; true when it did.
    template <typename T> bool change(T &field, const T &value, void (Studio::*signal)())
    {
        if (field == value)
            return false;
        field = value;
        Q_EMIT(this->*signal)();
        return true;
    }

    // Start-up steps.
    void readSettings(const QStringList &earlierFolders);
    void mergeIdentities(const QStringList &earlierFolders);
    void foldEarlierFolders(const QStringList &earlierFolders);
    void installSamples();
    void settleLibraryFolder();
    void readServiceSwitches();
    void warmOpenSCADVersion();
    void primeEntries();
    void reopenLastScript();
    void sendOrClearUsage();

    // Writes to the settings store; a failed write is kept in settingsError.
    void writeBool(const QString &key, bool value);
    void writeInt(const QString &key, qint64 value);
    void writeString(const QString &key, const QString &value);
    void writeStringList(const QString &key, const QStringList &value);
    void writeJson(const QString &key, const QJsonValue &value);
    void removeKey(const QString &key);
    void writeSetting(const std::function<void()> &write);
    void storeGroups();
    void storeCollapsedGroups();
    QString placementKey() const;

    void scanTask(TaskSlot::Ticket ticket, QStringList files);
    void applyListing(const TaskSlot::Ticket &ticket,
        const std::pair<QList<ScriptEntry>, QHash<QString, QString>> &listing);
    QCoro::Task<> openWhenLeft(QString path);
    void startLoad(const QString &path);
    void loadTask(TaskSlot::Ticket ticket, QString path);
    static ReadResult read(const QString &path, const RunStore &store, const QString &home);
    void install(const Loaded &loaded, const QString &path);
    void settleLoad();
    void readPresets(const QString &path);
    void watch(const QString &path);
    void stopWatching();
    void pollScript();
    void setValues(const ParamValues &values);
    void setStatus(const Status &status);
    void setLog(const QString &log);
    void setSourceError(const std::optional<QString> &error);
    void setSession(const std::optional<SourceSession> &session);
    void setSourceConflict(const std::optional<SourceConflict> &conflict);
    void setFindings(const QList<ScadFinding> &findings);
    void scheduleCheck(const QString &text, const QString &path);
    QCoro::Task<> checkTask(TaskSlot::Ticket ticket, QString program, QString text, QString path,
        QList<ScadFinding> local);
    void reparse(const QString &text);
    void checkIncludes();
    QStringList libraryPaths() const;
    void cancelScriptWork();
    // Each reads on the thread pool and applies its result here while its ticket is current.
    void meshTask(TaskSlot::Ticket ticket, Run run);
    void quickLookTask(TaskSlot::Ticket ticket, Run run);
    void paintTask(TaskSlot::Ticket ticket, std::shared_ptr<const StlMesh> mesh, QUuid run);
    QCoro::Task<> mcpStartTask(quint16 port);
    void setStageTool(const std::optional<StageTool> &tool);
    void setPaintPreparing(bool preparing);
    std::optional<MeshColours> paintableColours(quint16 *slot);

    StudioEnvironment m_environment;
    UserDefaults *m_defaults;
    RunStore m_store;

    // Library and sidebar
    QStringList m_imported;
    QString m_libraryFolder;
    QSet<QString> m_favourites;
    QSet<QString> m_hidden;
    bool m_showHidden = false;
    ProjectSort m_projectSort;
    bool m_webSearchEnabled = false;
    ProjectGroups m_groups;
    QSet<QString> m_collapsedGroups;
    std::optional<GroupNaming> m_namingGroup;
    QString m_search;
    QList<ScriptEntry> m_entries;
    QHash<QString, QString> m_thumbs;
    std::optional<QString> m_loadingScript;

    // Open script, source and parameters
    std::optional<QString> m_script;
    std::optional<SourceSession> m_session;
    std::optional<QString> m_sourceError;
    std::optional<SourceConflict> m_sourceConflict;
    QList<ScadFinding> m_findings;
    ScriptSchema m_schema;
    ParamValues m_values;
    bool m_editingAllowed = false;
    QStringList m_missingIncludes;
    ParameterSets m_presets;
    QList<Preset> m_presetList;
    std::optional<QString> m_presetMessage;

    // Builds and stage
    QList<Run> m_runs;
    std::optional<Run> m_currentRun;
    std::optional<QUuid> m_quickLook;
    std::shared_ptr<const StlMesh> m_quickLookMesh;
    std::optional<MeshColours> m_quickLookColours;
    bool m_quickLookLoading = false;
    qint64 m_meshRevision = 0;
    std::shared_ptr<const StlMesh> m_mesh;
    std::optional<MeshColours> m_colours;
    qint64 m_coloursRevision = 0;
    qint64 m_framingRevision = 0;
    PaintMode m_paintMode = PaintMode::solid;
    RGB m_paintColour {217, 43, 43};
    std::shared_ptr<const PaintRegions> m_paintRegions;
    bool m_paintPreparing = false;
    std::optional<QUuid> m_paintRegionsFor;
    Status m_status;
    QString m_log;
    bool m_previewing = false;
    std::optional<StageTool> m_stageTool;
    QList<MeasurePoint> m_picks;
    MeasureUnit m_measureUnit = MeasureUnit::millimetres;
    Placement m_placement;
    QPointer<QUndoStack> m_undoStack;

    // Services and their settings
    bool m_shareUsage = true;
    bool m_wexaLimit = true;
    bool m_mcpEnabled = false;
    qint64 m_mcpPort = defaultMcpPort;
    bool m_mcpSyncing = false;
    bool m_mcpResync = false;

    // Sheets
    bool m_showNewModel = false;
    QString m_newModelName;
    std::optional<QString> m_newModelError;
    std::optional<Project> m_renaming;
    QString m_renameName;
    std::optional<QString> m_renameError;
    std::optional<QString> m_settingsError;

    // Work in flight
    TaskSlot m_scanSlot;
    TaskSlot m_openSlot;
    TaskSlot m_checkSlot;
    TaskSlot m_meshSlot;
    TaskSlot m_quickLookSlot;
    TaskSlot m_paintSlot;
    QTimer m_settingsTick;
    QTimer m_checkTick;
    QTimer m_watchTimer;
    // What the poll last saw of the open script: its modification time and size.
    std::optional<std::pair<QDateTime, qint64>> m_watchStamp;
    QString m_checkText;
    LeaveQuestion m_leaveQuestion;
};
