#pragma once

#include "WexaCore/Scripts/Preset.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct ScriptSchema;

// Presets kept in the parameter-set file: each preset is one set, its note, pin and time of
// saving in one extra object inside the set, under extrasKey.
namespace PresetFile {

inline const QString extrasKey = QStringLiteral("tolvan");

// Every set of the file as a preset, in file-browser order of their names. A missing file
// gives none. Throws FileError when the file cannot be read and ParameterSets::Failure when it
// is not a JSON object.
QList<Preset> read(const QString &path, const ScriptSchema &schema);

// Saves one preset into the file, replacing a set of the same name and keeping everything else
// in the file: other sets, members of other tools, top-level members. Written atomically and
// never through a symbolic link. Throws as read() before anything is written, and FileError
// when the file cannot be written; the old file is then unchanged.
void save(const Preset &preset, const QString &path, const ScriptSchema &schema,
    const QDateTime &created);

} // namespace PresetFile
