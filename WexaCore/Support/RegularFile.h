#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Reads files that users and scripts name, only when they are regular files and only up to a
// cap, so a FIFO, a device, a folder or a huge file never blocks the reader or fills memory.
// The file is opened without blocking and checked on the open descriptor, so nothing swapped in
// between a check and the read can slip past.
namespace RegularFile {

struct Read
{
    enum class Status { ok, missing, notRegular, tooLarge, failed };

    Status status = Status::failed;
    QByteArray bytes;
    // The size on disk when known (also for tooLarge), else -1.
    qint64 size = -1;
    // The system's description of a failure to open or read, and its error number (0 when
    // nothing failed or the failure has no number).
    QString reason;
    int error = 0;
    // Set with notRegular when what the path names is a folder.
    bool folder = false;
    // What keeps the bytes of map() readable; `bytes` and every copy of it are valid only while
    // this (or a copy of it) is held.
    std::shared_ptr<const void> mapping;

    bool ok() const { return status == Status::ok; }
};

// The whole file when it is a regular file of at most `cap` bytes.
Read read(const QString &path, qint64 cap);

// The same as read(), but the bytes are the file mapped read-only rather than copied into new
// memory, for large files that are read once. The caller must not hold `bytes` past `mapping`.
Read map(const QString &path, qint64 cap);

// Why a read that is not ok() gave nothing, as a sentence to follow "Cannot read “x”.": the
// file is a folder or not a regular file, a loop of symbolic links, one the user may not read,
// larger than the `cap` it was read with, or the system's reason.
QString problem(const Read &read, qint64 cap);

// Whether the path names a regular file (links followed).
bool isRegular(const QString &path);

// The SHA-256 of a regular file's bytes as lower-case hexadecimal, read in pieces so its size
// does not matter; nothing when it is not a regular file or cannot be read.
std::optional<QString> sha256(const QString &path);

} // namespace RegularFile
