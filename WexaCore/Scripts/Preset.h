#pragma once

#include "WexaCore/Scripts/ParamValue.h"

#include <QString>

#include <optional>

struct ScriptSchema;

// A named set of values the user saved, kept as one set of the script's parameter-set file.
// Its identity is its name.
struct Preset
{
    QString name;
    // Nothing when absent.
    std::optional<QString> note;
    // Shown first when true.
    bool pinned = false;
    // As the window saves them, only the values that differ from the defaults.
    ParamValues values;

    const QString &id() const { return name; }

    // All values when there are no defaults; otherwise those without a default or unequal to it.
    static ParamValues changed(const ParamValues &current, const ParamValues &defaults);
    // The complete values the preset stands for: the defaults with every preset value that
    // names a parameter and fits it laid over them. The current values play no part.
    static ParamValues apply(
        const Preset &preset, const ParamValues &current, const ScriptSchema &schema);
    // Whether the given values, completed like the preset's, equal the preset's.
    bool matches(const ParamValues &values, const ScriptSchema &schema) const;

    friend bool operator==(const Preset &, const Preset &) = default;
};

size_t qHash(const Preset &preset, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const Preset &preset);
