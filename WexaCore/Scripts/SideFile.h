#pragma once

#include <QString>

// Where the files kept beside a script go.
namespace SideFile {

// The script's file name with its last extension replaced by `extension`, in the script's
// folder: main.scad and "json" give main.json; a name without extension gets it appended.
QString besideScript(const QString &scriptPath, const QString &extension);

} // namespace SideFile
