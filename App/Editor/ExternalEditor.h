#pragma once

#include "WexaCore/Launch/DesktopEntry.h"

#include <optional>

// "Open in your editor": the installed application that opens a script, never this application
// itself, which a desktop may list for scripts too and which would only show the file again.
namespace ExternalEditor {

// The first of the applications that open the file, the user's default first, that is not this
// program; none when there is no other.
std::optional<DesktopEntry> choose(const QString &file);
// Whether an entry starts this program: its desktop file ID is ours, or its program is our own
// executable.
bool isThisApplication(const DesktopEntry &entry);
// Opens the file with the application `choose` gave; throws LaunchError when there is none or
// it cannot be started. Choosing reads every desktop entry, so it belongs off the main thread;
// starting is quick.
void open(const std::optional<DesktopEntry> &entry, const QString &file);

} // namespace ExternalEditor
