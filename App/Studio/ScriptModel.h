#pragma once

#include "App/Studio/ScriptChecks.h"

#include "WexaCore/Scripts/IncludedFile.h"
#include "WexaCore/Scripts/ScadFinding.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Scripts/ScriptSettings.h"
#include "WexaCore/Scripts/SourceAnswer.h"
#include "WexaCore/Scripts/SourceConflict.h"
#include "WexaCore/Scripts/SourceSession.h"
#include "WexaCore/Scripts/TextSplice.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class BuildsModel;
class FileWatcher;
class LibraryModel;
class ScriptParameters;
class SettingsWriter;
struct StudioTasks;

// The open script's text: the source document in the editor with its editing switch, saving it,
// the findings of its checks (run by ScriptChecks), the includes it misses, the source key, and
// the following of changes made on disk. Installing, reparsing and clearing the text drive the
// script's parameters (ScriptParameters), whose values file keeps the editing switch. Main thread
// only; what reads the disk at length (the include closure of the source key) runs on the pool.
class ScriptModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> script READ script NOTIFY scriptChanged)
    Q_PROPERTY(std::optional<SourceSession> session READ session NOTIFY sessionChanged)
    Q_PROPERTY(std::optional<QString> sourceError READ sourceError NOTIFY sourceErrorChanged)
    Q_PROPERTY(std::optional<SourceConflict> sourceConflict READ sourceConflict NOTIFY
            sourceConflictChanged)
    Q_PROPERTY(QList<ScadFinding> findings READ findings NOTIFY findingsChanged)
    Q_PROPERTY(bool editingAllowed READ editingAllowed NOTIFY editingAllowedChanged)
    Q_PROPERTY(QStringList missingIncludes READ missingIncludes NOTIFY missingIncludesChanged)
    Q_PROPERTY(std::optional<QString> sourceKey READ sourceKey NOTIFY sourceKeyChanged)
    Q_PROPERTY(std::optional<QString> valuesNotKept READ valuesNotKept NOTIFY valuesNotKeptChanged)

public:
    static constexpr qint64 scriptLimit = 2097152;
    static constexpr int pollMs = 500;

    // `home` is the user's home folder, among whose libraries includes are looked up;
    // `locateOpenSCAD` names the executable that checks the text and versions the source key.
    ScriptModel(ScriptParameters &parameters, BuildsModel &builds, LibraryModel &library,
        StudioTasks &tasks, SettingsWriter &settings, QString home,
        std::function<std::optional<QString>()> locateOpenSCAD, QObject *parent = nullptr);
    ~ScriptModel() override;

    // --- Opening and leaving, driven by Studio
    // Installs a script just read: text, schema and presets, missing includes, its values file's
    // switch and problem, watching and the source key. The values are set by the caller.
    void install(const QString &path, const QString &text, const ScriptSchema &schema,
        const QStringList &missingIncludes, const ScriptSettings::Loaded &settings);
    // Stops following the disk and the checks; the state stays.
    void stopScriptWork();
    // Empties every property of the open script.
    void clear();
    // Asks OpenSCAD its version off the main thread; the source key takes it in once known.
    void learnVersion();

    const std::optional<QString> &script() const { return m_script; }
    const std::optional<SourceSession> &session() const { return settled(); }
    const std::optional<QString> &sourceError() const { return m_sourceError; }
    const std::optional<SourceConflict> &sourceConflict() const { return m_sourceConflict; }
    const QList<ScadFinding> &findings() const { return m_findings; }
    bool editingAllowed() const { return m_editingAllowed; }
    const QStringList &missingIncludes() const { return m_missingIncludes; }
    // The key of the saved text, every file it reaches and the OpenSCAD version once known; none
    // while no script is open or the key is being made.
    const std::optional<QString> &sourceKey() const { return m_sourceKey; }
    // Why the values the inspector shows are not the ones kept beside the script: the sentence
    // of the values file's last write, when it failed. The stage shows it whatever panes are
    // shown, and set_parameter answers it; none once a write succeeds or the script is left.
    const std::optional<QString> &valuesNotKept() const { return m_valuesNotKept; }
    std::optional<QDateTime> scriptModified() const;
    // The folders OpenSCAD looks up includes in: OPENSCADPATH, the user's libraries and those
    // installed with the OpenSCAD that builds use. Opening a script, the checks after an edit
    // and the source key all take these.
    QStringList libraryPaths() const;

    // --- Upkeep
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
    // Follows a change of the open script on disk, as the poll does: a clean text takes the disk's
    // (its parameters, checks and source key then are those of the new text), an edited one
    // gets the conflict.
    void reloadFromDisk();
    // A file one of the agent's tools has just written: when it is the open script, its new text
    // is followed at once, as reloadFromDisk(), so the tool's next call finds it.
    void followWrite(const QString &path);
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
    void editingAllowedChanged();
    void missingIncludesChanged();
    void sourceKeyChanged();
    void valuesNotKeptChanged();
    void formatOnSaveChanged();

private:
    static inline const QString formatOnSaveKey = QStringLiteral("formatOnSave");

    // Whether `script` is the open script: the same file by identity, however it is spelled.
    bool isOpen(const QString &script) const;
    void setSourceError(const std::optional<QString> &error);
    // Every text that takes the editor's place other than by its keys comes through here (a
    // conflict answered, edits discarded, the disk's or the agent's text, a save's re-indent),
    // and its findings are those of the text it brings.
    void setSession(const std::optional<SourceSession> &session);
    void setSourceConflict(const std::optional<SourceConflict> &conflict);
    void setFindings(const QList<ScadFinding> &findings);
    void watch(const QString &path);
    void stopWatching();
    // Findings belong to the text they were made of: a text that takes the editor's place
    // without an edit (a script opened, edits discarded) drops them and is checked itself.
    void checkAfresh();
    void reparse(const QString &text);
    void checkIncludes();
    // A new source key, made off the main thread.
    void refreshKey();
    QCoro::Task<> keyTask(TaskSlot::Ticket ticket, QString path, QString saved,
        QStringList libraries, std::optional<QString> version);
    QCoro::Task<> versionTask(TaskSlot::Ticket ticket, QString program);
    // The session with the keys in m_unapplied made in its text.
    std::optional<SourceSession> &settled() const;

    ScriptParameters &m_parameters;
    BuildsModel &m_builds;
    LibraryModel &m_library;
    StudioTasks &m_tasks;
    SettingsWriter &m_settings;
    const QString m_home;
    const std::function<std::optional<QString>()> m_locateOpenSCAD;
    std::optional<QString> m_script;
    // The open script's session, but for the keys in m_unapplied: a run of keys at one place
    // changes its text once, when the text is next read, rather than moving all the text after
    // the caret on every key.
    mutable std::optional<SourceSession> m_session;
    mutable std::optional<TextSplice> m_unapplied;
    std::optional<QString> m_sourceError;
    std::optional<SourceConflict> m_sourceConflict;
    QList<ScadFinding> m_findings;
    bool m_editingAllowed = false;
    QStringList m_missingIncludes;
    std::optional<QString> m_sourceKey;
    std::optional<QString> m_valuesNotKept;
    ScriptChecks m_checks;
    std::unique_ptr<FileWatcher> m_watcher;
};
