#pragma once

#include <QString>

#include <optional>

// Names and upkeep of the files kept beside a script.
namespace SideFile {

// The script's file name with its last extension replaced by `extension`, in the script's
// folder: main.scad and "json" give main.json; a name without extension gets it appended.
QString besideScript(const QString &scriptPath, const QString &extension);

// Moves a file that cannot be used out of the way under a new name beside it
// ("main.values.json.unreadable", then "….unreadable-2", …) so it can be looked at later.
// The new path, or nothing when it could not be moved.
std::optional<QString> keepAside(const QString &path);

} // namespace SideFile
