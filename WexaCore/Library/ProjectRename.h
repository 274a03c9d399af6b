#pragma once

#include "WexaCore/Library/Project.h"
#include "WexaCore/Library/RenamedProject.h"

#include <QList>
#include <QString>

class RunStore;

namespace Library {

// Whether the path is a folder (links followed); false when it cannot be told.
bool isDirectory(const QString &path);

// Only a project folder can be renamed here, not a loose script.
bool canRename(const Project &project);

// Renames the project folder to the checked name, and each script's build history follows it
// (RunStore::moveWithFolder), so a rename killed at any step is completed at the next start.
// Throws ModelError (refused): a loose script or gone folder, a bad name, a name already taken
// (also when it is taken between the check and the move), a move that cannot be recorded, or a
// failed move.
RenamedProject rename(const Project &project, const QString &typed, const RunStore &store);

} // namespace Library
