// The open script's parameter values and presets: the one door through which a value changes,
// and saving the current values as a named preset.

#include "App/Studio/Studio.h"

#include "WexaCore/Scripts/ParameterSets.h"
#include "WexaCore/Scripts/PresetFile.h"
#include "WexaCore/Support/Error.h"

void Studio::setValues(const ParamValues &values)
{
    change(m_values, values, &Studio::valuesChanged);
}

void Studio::set(
    const QString &name, const ParamValue &value, const std::optional<QString> &forScript)
{
    if (forScript && forScript != m_script)
        return;
    if (!m_schema.defaults().contains(name))
        return;
    const auto held = m_values.constFind(name);
    if (held != m_values.cend() && *held == value)
        return;
    ParamValues values = m_values;
    values.insert(name, value);
    setValues(values);
    markStale();
    scheduleSettingsWrite();
}

void Studio::reset(const QString &name)
{
    const ParamValues defaults = m_schema.defaults();
    const auto found = defaults.constFind(name);
    if (found != defaults.cend())
        set(name, *found);
}

void Studio::applyPreset(const Preset &preset)
{
    setValues(m_schema.values(preset.values));
    markStale();
    scheduleSettingsWrite();
}

void Studio::resetAll()
{
    setValues(m_schema.defaults());
    markStale();
    scheduleSettingsWrite();
}

void Studio::savePreset(const QString &name, const std::optional<QString> &note, bool pinned)
{
    if (!m_script)
        return;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    Preset preset;
    preset.name = trimmed;
    preset.note = note;
    preset.pinned = pinned;
    preset.values = Preset::changed(m_values, m_schema.defaults());
    try {
        PresetFile::save(
            preset, ParameterSets::url(*m_script), m_schema, QDateTime::currentDateTimeUtc());
    } catch (const TolvanError &error) {
        change(m_presetMessage, std::optional<QString>(error.message()),
            &Studio::presetMessageChanged);
        return;
    }
    readPresets(*m_script);
}
