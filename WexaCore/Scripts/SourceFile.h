#pragma once

#include "WexaCore/Support/Error.h"

#include <QString>

// Reading a script from disk as UTF-8 within a byte limit, and the short size texts of the
// messages about script files. Safe on any thread.
namespace SourceFile {

// The largest script Tolvan reads or saves, in bytes (2 MiB).
inline constexpr qint64 limit = 2097152;

// Why a script could not be read; what() is the message for the file it was raised for.
// Equality is over the kind, the two byte counts and the reason, not the file.
class Failure : public TolvanError
{
public:
    enum class Kind { tooLarge, missing, unreadable };

    static Failure tooLarge(qint64 size, qint64 limit, const QString &path);
    static Failure missing(const QString &path);
    // `reason` says what is wrong with the file, as a sentence to follow "Cannot read x.".
    static Failure unreadable(const QString &reason, const QString &path);

    Kind kind() const { return m_kind; }
    // Both are 0 unless the kind is tooLarge.
    qint64 size() const { return m_size; }
    qint64 limit() const { return m_limit; }
    // What is wrong with the file, as a sentence to follow "Cannot read x.": that it is larger
    // than the limit, a folder, not a regular file, not UTF-8 text, …; empty when it is missing.
    const QString &reason() const { return m_reason; }

    bool operator==(const Failure &other) const
    {
        return m_kind == other.m_kind && m_size == other.m_size && m_limit == other.m_limit
            && m_reason == other.m_reason;
    }

private:
    Failure(Kind kind, qint64 size, qint64 limit, QString reason, const QString &path);

    Kind m_kind;
    qint64 m_size;
    qint64 m_limit;
    QString m_reason;
};

// The file's text exactly as decoded (line endings and a byte-order mark kept).
// Opened without blocking and read only when it is a regular file, so a FIFO or a device never
// holds the caller. Throws Failure: missing when nothing is at the path, tooLarge past `limit`
// bytes, unreadable when it is no regular file, cannot be read or is not valid UTF-8.
QString read(const QString &path, qint64 limit);

// "1 byte", "512 bytes", "1 KB" (whole KiB, rounded down), "1.5 MB" / "2 MB" (one decimal).
QString size(qint64 bytes);

// The sentence for a failure to read the file at path.
QString message(const Failure &failure, const QString &path);

} // namespace SourceFile

QDebug operator<<(QDebug debug, const SourceFile::Failure &failure);
