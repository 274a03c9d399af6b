#include "WexaCore/Scripts/Preset.h"

#include "WexaCore/Scripts/ScriptSchema.h"

ParamValues Preset::changed(const ParamValues &current, const ParamValues &defaults)
{
    if (defaults.isEmpty())
        return current;
    ParamValues changed;
    for (auto it = current.begin(); it != current.end(); ++it) {
        const auto standard = defaults.constFind(it.key());
        if (standard == defaults.constEnd() || !(*standard == it.value()))
            changed.insert(it.key(), it.value());
    }
    return changed;
}

ParamValues Preset::apply(const Preset &preset, const ParamValues &, const ScriptSchema &schema)
{
    return schema.values(preset.values);
}

bool Preset::matches(const ParamValues &values, const ScriptSchema &schema) const
{
    return schema.values(this->values) == schema.values(values);
}

size_t qHash(const Preset &preset, size_t seed) noexcept
{
    seed = qHashMulti(
        seed, preset.name, preset.note.value_or(QString()), preset.note.has_value(), preset.pinned);
    for (auto it = preset.values.begin(); it != preset.values.end(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    return seed;
}

QDebug operator<<(QDebug debug, const Preset &preset)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Preset(" << preset.name << ", note " << preset.note.value_or(QString())
                    << ", pinned " << preset.pinned << ", " << preset.values << ')';
    return debug;
}
