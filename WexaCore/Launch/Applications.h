#pragma once

#include "WexaCore/Launch/DesktopEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The applications installed for the user: the desktop entries in the applications folder of
// every XDG data folder.
namespace Applications {

// The data folders, highest precedence first: XDG_DATA_HOME, then XDG_DATA_DIRS, then Flatpak's
// exported folders (the user's, then the system's) when the session did not already list them,
// so Flatpak slicers are found in sessions that never sourced Flatpak's profile script.
QStringList dataFolders();

// Every entry the launcher can start, ordered by folder precedence and then by desktop file ID.
// An ID found in an earlier folder hides the same ID in later ones, a Hidden entry hides its ID
// and is left out itself, and these are left out too: files that are not usable entries, entries
// whose TryExec program is missing, and entries that must run in a terminal, which nothing here
// can give them.
QList<DesktopEntry> installed();

// The installed entry of that desktop file ID.
std::optional<DesktopEntry> find(const QString &id);

} // namespace Applications
