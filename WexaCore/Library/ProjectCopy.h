#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Copies a project under a new name, so the copy can change without touching the source: its
// sources, documents, agent files and top-level files come along, its exports, pictures and
// other folders do not, nor what our own writers left in it when they were killed (temporary
// files of atomic writes, the parse check's and plate builds' files beside the scripts), and
// every copied script (a .scad file of src that is not hidden) is made editable. The copy is
// assembled in a hidden staging folder beside its final place and moved there in one step; a
// failure removes the staging folder, so nothing half-made is left, and what a copy that was
// killed left is removed by sweep() at the next start.
//
// Symbolic links are copied as links, never followed, so nothing outside the project is read
// into the copy; FIFOs, sockets and devices are skipped.
namespace ProjectCopy {

// Copies the project of `source` (a script in its src, or the project folder) to
// <folder>/<name> and returns the copy's chosen script: "main.scad", else the first by name.
// Throws ModelError (refused) with a sentence, the name's own refusal, the values file's
// errors, or FileError when a folder cannot be listed or an item copied.
QString duplicate(const QString &source, const QString &name, const QString &folder);

// Removes from each folder the staging folders of copies that were killed midway: a hidden
// folder named exactly as duplicate() names one (".", a name ProjectName takes, "-copy-" and
// eight digits of lower-case hexadecimal), no link, in which nothing (links not followed) has
// changed for TemporarySweep's grace period, so a copy under way is never touched. Nothing else
// is. The folders it removed. Reads the folders: call off the main thread. Never throws.
QStringList sweep(const QStringList &folders, const QDateTime &now);

// The project folder a path belongs to: the parent of its "src" folder, or the path itself
// when it is a folder; nullopt for a loose script or a variant in dist.
std::optional<QString> projectRoot(const QString &path);

} // namespace ProjectCopy
