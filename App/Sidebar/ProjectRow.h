#pragma once

#include "WexaCore/Library/Project.h"

#include <QString>

class LibraryModel;

// What one project row of the library sidebar shows and says, derived afresh from the library
// and the project at every paint: nothing here is kept.
namespace ProjectRow {

// The mark at the row's trailing end, the first that applies.
enum class Status { none, loading, missing, sourceMissing };

// The folder the row stands for: the project folder, or the folder holding a loose script.
QString folderPath(const Project &project);
// That folder, with the home folder shortened to "~".
QString folderText(const Project &project, const QString &home);
// "Missing", "No src/main.scad" or the folder text.
QString subtitle(const Project &project, const QString &home);
// The subtitle is a warning (drawn in the danger colour).
bool subtitleWarns(const Project &project);
// The folder text, with a line on what is gone when files are missing.
QString subtitleHelp(const Project &project, const QString &home);
Status status(const LibraryModel &library, const Project &project);
QString statusHelp(Status status, const Project &project);
// The number of scripts shown beside the name; 0 when it is not shown (one script, or loading).
int shownCount(const LibraryModel &library, const Project &project);
QString countHelp(int count);
QString hiddenHelp();
QString favouriteHelp(bool favourite);
QString removeHelp();
// 0.6 for a missing project, else 0.5 for a hidden one, else 1.
qreal opacity(const LibraryModel &library, const Project &project);
// The paths of the project's scripts, one a line.
QString help(const Project &project);

} // namespace ProjectRow
