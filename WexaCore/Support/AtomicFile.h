#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Atomic, link-safe file replacement: the bytes go to a new temporary file in the target's
// folder, are flushed to disk, and the temporary file is renamed over the target in one step, so
// a reader sees the old or the new file and never half of one. A target that is a symbolic link
// is refused rather than written through, so a file written beside a user's script can never be
// redirected elsewhere. Missing parent folders are created.
namespace AtomicFile {

// How many bytes the name of the temporary file that write() makes beside its target adds to the
// target's name: ".", ".tolvan-" and six random letters or digits.
inline constexpr qsizetype temporaryNameExtra = 1 + 8 + 6;
// The longest name, in bytes of UTF-8, of a file that write() can replace: its temporary file's
// name must fit the 255 bytes a name takes on Linux file systems too.
inline constexpr qsizetype longestName = 255 - temporaryNameExtra;

// Who may read the written file. ownerOnly (0600) holds from the file's creation on, so a secret
// is never readable by others, not even for a moment.
enum class Access { shared, ownerOnly };

// Whether the bytes reach the disk before the rename. `cached` skips the flush: after a power
// loss the file may come back empty. Only for files that can be made again (a stored build's
// mesh) and whose large size makes the flush the slowest step of writing them. Such a file is
// exchanged with an earlier regular file rather than renamed over it, as ext4 flushes a file
// renamed over another; a reader still sees the old or the new file.
enum class Durability { flushed, cached };

// Throws FileError with a sentence naming the file when it cannot be written.
void write(const QString &path, const QByteArray &bytes, Access access = Access::shared,
    Durability durability = Durability::flushed);

// The file `path` names once the symbolic links of its last component are followed: `path`
// itself when it is no link, else the absolute path at the end of the chain, which need not exist.
// Nothing for a chain that loops or runs past 40 links. Saving a user's own file through its
// link is write() to this path: the target is replaced and the link stays.
std::optional<QString> linkEnd(const QString &path);

// The file a user's own file (an export to a place they chose) is written to: linkEnd() of the
// path, so the file a link names is replaced and the link stays, as a script save does. Throws
// FileError naming the path when its links lead round in a loop.
QString throughLinks(const QString &path);

// Whether `fileName` is a name write() gives the temporary file it writes before it replaces a
// file named `targetName` (".", the target's name, ".tolvan-" and six random letters or digits,
// a shape no other program gives a file): what a write that was killed leaves behind.
bool isTemporaryFor(const QString &fileName, const QString &targetName);
// The name of the file a temporary file of that name was written for, or nothing when
// `fileName` is no name write() gives its temporary files.
std::optional<QString> temporaryTarget(const QString &fileName);

// Moves a file that cannot be used out of the way under a new name beside it, never replacing
// anything ("d.json" becomes "d.json.unreadable", then "d.json.unreadable-2", …), so it can
// be looked at later. The new path, or nothing when it could not be moved.
std::optional<QString> keepAside(const QString &path);

// Creates the folder and any missing parents; an existing folder is no error.
// Throws FileError when it cannot be created.
void makeFolder(const QString &path);

} // namespace AtomicFile
