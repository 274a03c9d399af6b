#pragma once

#include "WexaCore/Scripts/IncludedFile.h"
#include "WexaCore/Scripts/ParamValue.h"
#include "WexaCore/Scripts/ParameterSets.h"
#include "WexaCore/Scripts/Preset.h"
#include "WexaCore/Scripts/ScadFinding.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Scripts/ScriptSettings.h"
#include "WexaCore/Scripts/SourceAnswer.h"
#include "WexaCore/Scripts/SourceConflict.h"
#include "WexaCore/Scripts/SourceSession.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class FileWatcher;
class Studio;

// The open script: its text in the editor, its schema, parameter values and their file beside the
// script, presets, the checks' findings, the source key, and the following of changes made on
// disk. Main thread only; what reads the disk at length (the include closure of the source key)
// runs on the pool. Reaches the builds and the library through its Studio.
class ScriptModel : public QObject
{
    Q_OBJECT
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
    Q_PROPERTY(std::optional<QString> sourceKey READ sourceKey NOTIFY sourceKeyChanged)

public:
    static constexpr qint64 scriptLimit = 2097152;
    static constexpr int settingsDelayMs = 400;
    static constexpr int checkDelayMs = 600;
    // The local check waits for a pause as short as the editor's before it paints its marks: a
    // check of the whole text on every key would keep a thread busy through a burst of typing,
    // and each key's work would share the machine with it.
    static constexpr int localCheckDelayMs = 120;
    static constexpr int pollMs = 500;

    explicit ScriptModel(Studio &studio);
    ~ScriptModel() override;

    // --- Opening and leaving, driven by Studio
    // Installs a script just read: text, schema, missing includes, its values file's switch and
    // problem, presets, watching and the source key. The values are set by the caller.
    void install(const QString &path, const QString &text, const ScriptSchema &schema,
        const QStringList &missingIncludes, const ScriptSettings::Loaded &settings);
    // Writes what waits for its pause (the values file) at once; nothing when nothing waits.
    void writePending();
    // Stops following the disk and the checks; the state stays.
    void stopScriptWork();
    // Empties every property of the open script.
    void clear();
    // Asks OpenSCAD its version off the main thread; the source key takes it in once known.
    void learnVersion();

    const std::optional<QString> &script() const { return m_script; }
    const std::optional<SourceSession> &session() const { return m_session; }
    const std::optional<QString> &sourceError() const { return m_sourceError; }
    const std::optional<SourceConflict> &sourceConflict() const { return m_sourceConflict; }
    const QList<ScadFinding> &findings() const { return m_findings; }
    bool editingAllowed() const { return m_editingAllowed; }
    const QStringList &missingIncludes() const { return m_missingIncludes; }
    // The key of the saved text, every file it reaches and the OpenSCAD version once known; none
    // while no script is open or the key is being made.
    const std::optional<QString> &sourceKey() const { return m_sourceKey; }
    std::optional<QDateTime> scriptModified() const;
    // The folders OpenSCAD looks up includes in: OPENSCADPATH, the user's libraries and those
    // installed with the OpenSCAD that builds use. Opening a script, the checks after an edit
    // and the source key all take these.
    QStringList libraryPaths() const;

    // --- Parameters and presets
    const ScriptSchema &schema() const { return m_schema; }
    const ParamValues &values() const { return m_values; }
    void setValues(const ParamValues &values);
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
    // The values that differ from the script's defaults.
    int changedCount() const;

    // --- Upkeep
    // The values file is written after a pause, once for a burst of changes.
    void scheduleSettingsWrite();
    void writeSettings();
    void setEditingAllowed(bool allowed);
    // The editing switch of any script: the open one's as shown, another's as its values file
    // holds it.
    bool editable(const QString &script) const;
    // Turns the switch of any script on: the open one's through setEditingAllowed, another's in
    // its own values file, keeping the values there. A failed write goes to the source error line.
    void allowEditing(const QString &script);
    void editSource(const QString &text);
    // The editor's change of the `removed` characters at `position` into `inserted`: the same as
    // editSource() with the text it leaves, made in the text itself, so a keystroke in a long
    // script neither copies nor compares the whole text.
    void replaceSource(int position, int removed, const QString &inserted);
    void saveSource();
    void discardSourceChanges();
    void resolveSourceConflict(SourceAnswer answer);
    // The agent's text for the open script: false when `path` is not the open script; throws
    // ModelError while the user has unsaved edits of their own.
    bool stageAgentText(const QString &text, const QString &path);
    void reloadFromDisk();
    QString source() const;
    std::optional<int> failedLine() const;
    bool sourceDirty() const;

    // The "formatOnSave" setting: whether saving re-indents the text first. Its one home: the
    // window reads and writes it here only, and is told of every change, whoever made it, by
    // formatOnSaveChanged.
    bool formatOnSave() const;
    void setFormatOnSave(bool on);

Q_SIGNALS:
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
    void sourceKeyChanged();
    // The values file beside the open script was written.
    void settingsWritten();
    void formatOnSaveChanged();

private:
    static inline const QString formatOnSaveKey = QStringLiteral("formatOnSave");

    void setSourceError(const std::optional<QString> &error);
    void setSession(const std::optional<SourceSession> &session);
    void setSourceConflict(const std::optional<SourceConflict> &conflict);
    void setFindings(const QList<ScadFinding> &findings);
    void readPresets(const QString &path);
    void watch(const QString &path);
    void stopWatching();
    // The local check of the text off the main thread after a short pause in the edits,
    // OpenSCAD's check after a longer one.
    void scheduleCheck();
    // Findings belong to the text they were made of: a text that takes the editor's place
    // without an edit (a script opened, edits discarded) drops them and is checked itself.
    void checkAfresh();
    void startLocalCheck();
    QCoro::Task<> localCheckTask(TaskSlot::Ticket ticket);
    // Not in the coroutine above: GCC 12 mangles what a lambda inside a coroutine copies.
    void scheduleParseCheck(
        const QString &text, const QString &path, const QList<ScadFinding> &local);
    QCoro::Task<> checkTask(TaskSlot::Ticket ticket, QString program, QString text, QString path,
        QList<ScadFinding> local);
    void reparse(const QString &text);
    void checkIncludes();
    // A new source key, made off the main thread.
    void refreshKey();
    QCoro::Task<> keyTask(TaskSlot::Ticket ticket, QString path, QString saved,
        QStringList libraries, std::optional<QString> version);
    QCoro::Task<> versionTask(TaskSlot::Ticket ticket, QString program);

    Studio &m_studio;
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
    std::optional<QString> m_sourceKey;
    QTimer m_settingsTick;
    QTimer m_checkTick;
    QTimer m_localCheckTick;
    std::unique_ptr<FileWatcher> m_watcher;
};
