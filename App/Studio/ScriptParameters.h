#pragma once

#include "WexaCore/Scripts/ParamValue.h"
#include "WexaCore/Scripts/ParameterSets.h"
#include "WexaCore/Scripts/Preset.h"
#include "WexaCore/Scripts/ScriptSchema.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class BuildsModel;
class ScriptModel;

// The parameters of the open script: its schema, the values the inspector shows, the presets
// kept beside it and the values file that holds the values with the script's editing switch.
// Installed, reparsed and emptied with the open script's text (ScriptModel); a change of a value
// makes the shown build stale and asks the builds for a live preview. Main thread only.
class ScriptParameters : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ScriptSchema schema READ schema NOTIFY schemaChanged)
    Q_PROPERTY(ParamValues values READ values NOTIFY valuesChanged)
    Q_PROPERTY(ParameterSets presets READ presets NOTIFY presetsChanged)
    Q_PROPERTY(QList<Preset> presetList READ presetList NOTIFY presetListChanged)
    Q_PROPERTY(std::optional<QString> presetMessage READ presetMessage NOTIFY presetMessageChanged)

public:
    static constexpr int settingsDelayMs = 400;

    // `script` is the open script's text, whose path the values and presets belong to and whose
    // editing switch the values file keeps.
    ScriptParameters(const ScriptModel &script, BuildsModel &builds, QObject *parent = nullptr);

    // --- Driven by the open script's text
    // The schema of a script just read, and the presets beside it; the values are set by the
    // caller.
    void install(const QString &path, const ScriptSchema &schema);
    // The schema of the text as saved or reloaded, keeping the values it still has; false when
    // it is the schema already held.
    bool adopt(const ScriptSchema &schema);
    // Empties the schema, the values and the presets.
    void clear();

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

    // --- The values file
    // Written after a pause, once for a burst of changes.
    void scheduleSettingsWrite();
    void writeSettings();
    // Writes what waits for its pause at once; nothing when nothing waits.
    void writePending();

Q_SIGNALS:
    void schemaChanged();
    void valuesChanged();
    void presetsChanged();
    void presetListChanged();
    void presetMessageChanged();
    // The values file beside the open script was written.
    void settingsWritten();
    // The values file could not be written; the sentence says why.
    void settingsWriteFailed(const QString &sentence);

private:
    void readPresets(const QString &path);
    // The values changed by the user: the shown build is stale, a preview may follow, and the
    // values file is written after its pause.
    void valuesEdited();

    const ScriptModel &m_script;
    BuildsModel &m_builds;
    ScriptSchema m_schema;
    ParamValues m_values;
    ParameterSets m_presets;
    QList<Preset> m_presetList;
    std::optional<QString> m_presetMessage;
    QTimer m_settingsTick;
};
