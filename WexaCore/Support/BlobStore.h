#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

// Files kept once by their content, in one folder: each named by the BLAKE2b-256 hash of its
// bytes in lower-case hexadecimal, 64 digits and nothing else. Two owners keep their long values
// this way, beside the small file that names them: the build history (a history folder's
// "values") and the values file beside a script (the script's "<base>.values").
//
// A file is written atomically (AtomicFile) and never through a symbolic link, nor into a folder
// that is one. A file already there that holds the bytes is not written again, only made new
// again (its time set to now), so a sweep, which spares files younger than its grace, never takes
// a file whose reference is being written. Files are read only as regular files up to a cap, and
// a file whose bytes do not hash to its name reads as damaged. Nothing but files named as this
// store names them is ever removed.
class BlobStore
{
public:
    explicit BlobStore(QString folder);

    const QString &folder() const { return m_folder; }

    // The name a file of these bytes has: their BLAKE2b-256 hash in lower-case hexadecimal (a
    // hash as strong as SHA-256 against two contents of one name, four times as fast here).
    static QString hashOf(const QByteArrayView &bytes);
    // Whether the text is such a name: 64 lower-case hexadecimal digits.
    static bool isHash(QStringView text);
    // The hash a file name of this store stands for, or an empty string.
    static QString hashOfName(const QString &fileName);
    // The file's path; it need not exist.
    QString path(const QString &hash) const;

    // Keeps the bytes under `hash`, which must be hashOf(bytes). Throws FileError with a sentence
    // naming the file when it cannot be written, when it or the folder is a symbolic link.
    void put(const QString &hash, const QByteArray &bytes) const;

    // Makes the file of the hash new again (its time set to now) when it is a regular file of
    // `size` bytes, in a folder that is no symbolic link; false, changing nothing, otherwise.
    // What a caller that knows the bytes are kept calls instead of put().
    bool renew(const QString &hash, qint64 size) const;

    struct Read
    {
        enum class Status { ok, missing, damaged, unreadable };
        Status status = Status::unreadable;
        QByteArray bytes;
        // Why it is not ok, as a sentence naming the file; empty when ok.
        QString problem;

        bool ok() const { return status == Status::ok; }
    };
    // The file's bytes when it is a regular file of at most `cap` bytes that hashes to its name.
    Read read(const QString &hash, qint64 cap) const;

    // The hashes of the files in the folder (links and other names left out), in folder order.
    QStringList hashes() const;
    // Removes the file of the hash; false when it was not there or could not be removed.
    bool remove(const QString &hash) const;
    // Removes every file whose hash `keep` lacks and that was last made more than `graceSeconds`
    // before `now`, with the temporary files of killed writes past the same grace. A folder that
    // is a symbolic link is left alone. The names of the files removed. Never throws.
    QStringList sweep(const QSet<QString> &keep, const QDateTime &now, qint64 graceSeconds) const;

private:
    QString m_folder;
};
