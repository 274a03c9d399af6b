// The open script's parameters: the schema and values, the presets beside the script, and the
// values file written after a pause.

#include "App/Studio/ScriptParameters.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/ChangeField.h"
#include "App/Studio/ScriptModel.h"

#include "WexaCore/Scripts/PresetFile.h"
#include "WexaCore/Scripts/ScriptSettings.h"
#include "WexaCore/Support/Error.h"

#include <QDateTime>
#include <QFileInfo>

// The timer is single-shot and each scheduleSettingsWrite() starts it again, so a burst of changes
// ends in one writeSettings().
ScriptParameters::ScriptParameters(const ScriptModel &script, BuildsModel &builds, QObject *parent)
    : QObject(parent)
    , m_script(script)
    , m_builds(builds)
{
    m_settingsTick.setSingleShot(true);
    m_settingsTick.setInterval(settingsDelayMs);
    connect(&m_settingsTick, &QTimer::timeout, this, &ScriptParameters::writeSettings);
}

void ScriptParameters::install(const QString &path, const ScriptSchema &schema)
{
    changeField(this, m_schema, schema, &ScriptParameters::schemaChanged);
    // The schema is set first because readPresets() reads the preset list against m_schema.
    readPresets(path);
}

bool ScriptParameters::adopt(const ScriptSchema &schema)
{
    if (schema == m_schema)
        return false;
    changeField(this, m_schema, schema, &ScriptParameters::schemaChanged);
    // The held values are fitted to the schema just stored, so this has to follow the change of
    // m_schema. Listeners of schemaChanged still see the old values.
    setValues(m_schema.values(m_values));
    return true;
}

void ScriptParameters::clear()
{
    // A write still waiting for its pause is dropped here, since it would otherwise run with the
    // emptied values. Whoever wants it kept calls writePending() before clearing.
    m_settingsTick.stop();
    changeField(this, m_schema, ScriptSchema::empty(), &ScriptParameters::schemaChanged);
    setValues({});
    changeField(this, m_presets, ParameterSets::empty(), &ScriptParameters::presetsChanged);
    changeField(this, m_presetList, QList<Preset>(), &ScriptParameters::presetListChanged);
    changeField(this, m_presetMessage, std::nullopt, &ScriptParameters::presetMessageChanged);
}

// Only replaces the values and tells the inspector. Nothing is marked stale or written, so values
// loaded with a script do not cause a write of their own file; changes by the user call
// valuesEdited() as well.
void ScriptParameters::setValues(const ParamValues &values)
{
    changeField(this, m_values, values, &ScriptParameters::valuesChanged);
}

void ScriptParameters::valuesEdited()
{
    m_builds.markStale();
    m_builds.scheduleLivePreview();
    scheduleSettingsWrite();
}

void ScriptParameters::set(
    const QString &name, const ParamValue &value, const std::optional<QString> &forScript)
{
    // The paths are compared as text, so another spelling of the same file is refused. With no
    // script open, any given `forScript` differs and the change is dropped.
    if (forScript && forScript != m_script.script())
        return;
    // A name the schema has no default for is ignored, so a late change cannot add a parameter
    // that the script no longer has.
    if (!m_schema.defaults().contains(name))
        return;
    const auto held = m_values.constFind(name);
    // Setting the value already held costs neither a stale build nor a write of the values file.
    if (held != m_values.cend() && *held == value)
        return;
    ParamValues values = m_values;
    values.insert(name, value);
    setValues(values);
    valuesEdited();
}

void ScriptParameters::reset(const QString &name)
{
    const ParamValues defaults = m_schema.defaults();
    const auto found = defaults.constFind(name);
    if (found != defaults.cend())
        set(name, *found);
}

void ScriptParameters::applyPreset(const Preset &preset)
{
    // The preset is laid over the schema, not over the current values: what was changed before and
    // is not in the preset does not carry over.
    setValues(m_schema.values(preset.values));
    valuesEdited();
}

void ScriptParameters::resetAll()
{
    setValues(m_schema.defaults());
    valuesEdited();
}

// Counts over the held values, and one without a default counts as changed. With defaults width 10
// and height 5, the values width 12, height 5 and depth 3 give 2: width differs and depth has no
// default.
int ScriptParameters::changedCount() const
{
    const ParamValues defaults = m_schema.defaults();
    int count = 0;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        const auto found = defaults.constFind(it.key());
        count += (found == defaults.cend() || !(*found == it.value())) ? 1 : 0;
    }
    return count;
}

void ScriptParameters::savePreset(
    const QString &name, const std::optional<QString> &note, bool pinned)
{
    const std::optional<QString> &script = m_script.script();
    if (!script)
        return;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    Preset preset;
    preset.name = trimmed;
    preset.note = note;
    preset.pinned = pinned;
    // The preset is made from the values compared with the defaults, not from a plain copy of
    // m_values.
    preset.values = Preset::changed(m_values, m_schema.defaults());
    try {
        PresetFile::save(
            preset, ParameterSets::url(*script), m_schema, QDateTime::currentDateTimeUtc());
    } catch (const TolvanError &error) {
        changeField(this, m_presetMessage, std::optional<QString>(error.message()),
            &ScriptParameters::presetMessageChanged);
        return;
    }
    // Reading the file back puts the new preset in its sorted place and clears the message of an
    // earlier failure.
    readPresets(*script);
}

void ScriptParameters::readPresets(const QString &path)
{
    changeField(this, m_presetMessage, std::nullopt, &ScriptParameters::presetMessageChanged);
    changeField(this, m_presetList, QList<Preset>(), &ScriptParameters::presetListChanged);
    const QString file = ParameterSets::url(path);
    try {
        // Both reads fill locals before any field changes, so when the second one throws, the
        // presets of the first are not shown without their list.
        ParameterSets sets = ParameterSets::read(file);
        QList<Preset> list = PresetFile::read(file, m_schema);
        // Pinned presets come first, then names without regard to case: a pinned "Zip" with
        // unpinned "Box" and "apple" gives Zip, apple, Box. The stable sort keeps the read order
        // of names that differ only in case.
        std::stable_sort(list.begin(), list.end(), [](const Preset &a, const Preset &b) {
            if (a.pinned != b.pinned)
                return a.pinned;
            return a.name.toLower() < b.name.toLower();
        });
        changeField(this, m_presets, sets, &ScriptParameters::presetsChanged);
        changeField(this, m_presetList, list, &ScriptParameters::presetListChanged);
    } catch (const TolvanError &error) {
        changeField(this, m_presets, ParameterSets::empty(), &ScriptParameters::presetsChanged);
        changeField(this, m_presetMessage, std::optional<QString>(error.message()),
            &ScriptParameters::presetMessageChanged);
    }
}

void ScriptParameters::scheduleSettingsWrite()
{
    // Starting a running timer begins its pause again: changes at 0, 100 and 300 ms are written
    // once, at about 700 ms.
    m_settingsTick.start();
}

void ScriptParameters::writePending()
{
    if (m_settingsTick.isActive())
        writeSettings();
}

void ScriptParameters::writeSettings()
{
    // A direct call also takes the place of a waiting write, which would only repeat it.
    m_settingsTick.stop();
    const std::optional<QString> &script = m_script.script();
    if (!script)
        return;
    ScriptSettings settings;
    settings.editable = m_script.editingAllowed();
    settings.values = m_values;
    const ParamValues defaults = m_schema.defaults();
    const QStringList names = defaults.keys();
    QStringList leftOut;
    try {
        leftOut = settings.write(
            *script, QSet<QString>(names.cbegin(), names.cend()), nullptr, defaults);
    } catch (const TolvanError &error) {
        // The values stay as they are in memory and no retry is scheduled; the next change starts
        // the pause again.
        Q_EMIT settingsWriteFailed(error.message());
        return;
    }
    if (!leftOut.isEmpty()) {
        m_builds.setLog(QStringLiteral("Left out of %1: %2 no longer exist in the script.")
                            .arg(QFileInfo(ScriptSettings::url(*script)).fileName(),
                                leftOut.join(QStringLiteral(", "))));
    }
    Q_EMIT settingsWritten();
}
