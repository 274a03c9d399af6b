#pragma once

#include "WexaCore/Support/AtomicFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace AtomicFile {

// A file written in pieces and then put in place whole, with write()'s guarantees, for content
// too large to hold at once: the pieces go to a new temporary file beside the target, named as
// isTemporaryFor() knows, and commit() renames it over the target, so a reader sees the old or the
// new file and never half of one. A writer destroyed before commit() (a failure on the way)
// removes its temporary file, and the earlier file stays as it was. A target that is a symbolic
// link is refused; linkEnd() gives the file to write through it. The constructor and commit()
// throw FileError naming the target. Not shared between threads.
class Writer
{
public:
    Writer(const QString &path, Access access, Durability durability);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // The temporary file, open for writing; it seeks, so a header may be filled in afterwards.
    QFile &file() { return m_file; }
    void commit();

private:
    // Closes and removes the temporary file, unless it is in place.
    void discard();

    QString m_path;
    QByteArray m_temporary;
    Durability m_durability;
    int m_fd = -1;
    QFile m_file;
};

} // namespace AtomicFile
