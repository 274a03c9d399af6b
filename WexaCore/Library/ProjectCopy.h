#pragma once

#include <QString>

#include <optional>

// Copies a project under a new name, so the copy can change without touching the source: its
// sources, documents, agent files and top-level files come along, its exports, pictures and
// other folders do not, and every copied script is made editable. The copy is assembled in a
// hidden staging folder beside its final place and moved there in one step; a failure removes
// the staging folder, so nothing half-made is left.
//
// Symbolic links are copied as links, never followed, so nothing outside the project is read
// into the copy; FIFOs, sockets and devices are skipped.
namespace ProjectCopy {

// Copies the project of `source` (a script in its src, or the project folder) to
// <folder>/<name> and returns the copy's chosen script: "main.scad", else the first by name.
// Throws ModelError (refused) with a sentence, the name's own refusal, the values file's
// errors, or FileError when a folder cannot be listed or an item copied.
QString duplicate(const QString &source, const QString &name, const QString &folder);

// The project folder a path belongs to: the parent of its "src" folder, or the path itself
// when it is a folder; nullopt for a loose script or a variant in dist.
std::optional<QString> projectRoot(const QString &path);

} // namespace ProjectCopy
