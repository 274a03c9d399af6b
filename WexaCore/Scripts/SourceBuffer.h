#pragma once

#include "WexaCore/Scripts/SourceFile.h"
#include "WexaCore/Support/Error.h"

#include <QString>

#include <optional>

struct DiskChange;

// The open script's text: as last read or saved, as edited now, and the line ending its file
// uses on disk. Both texts are held with LF breaks for a CR LF file; an LF file's text is held
// exactly as read (a CR LF after an earlier lone LF stays, and is written back unchanged).
// A plain value; only save() touches the disk.
struct SourceBuffer
{
    enum class LineEnding { lf, crlf };
    class Failure;

    // The script file (an absolute path).
    QString path;
    LineEnding lineEnding = LineEnding::lf;
    // The text as last read from disk or saved.
    QString saved;
    // The text in the editor; the only field callers set directly.
    QString text;

    // The text as read from path; a CR LF file is held with LF breaks.
    SourceBuffer(const QString &path, const QString &diskText);

    // The first line break that ends in LF decides; a lone CR is never a line ending.
    static LineEnding lineEndingOf(const QString &text);
    // "lf" or "crlf".
    static QString name(LineEnding lineEnding);

    bool isDirty() const { return text != saved; }
    // The texts in their disk form: every LF becomes CR LF for a CR LF file.
    QString diskText() const;
    QString savedDiskText() const;

    void revert() { text = saved; }

    // Writes diskText() to path atomically; then saved = text. A script that is a symbolic link
    // is saved through it: the file the link leads to is replaced beside itself and the link
    // stays. Throws Failure, changing nothing: tooLarge when the UTF-8 form exceeds limit
    // bytes, diskUnreadable when the file on disk can no longer be read back within that limit
    // (it holds text the editor never showed, so it is not replaced), linkUnwritable when the
    // file a link leads to cannot be written, unwritable when the write fails otherwise or the
    // file's folder is gone.
    void save(qint64 limit);

    // How the file's new disk text relates to this buffer: unchanged (equal to saved once its
    // breaks are taken in), adopt (clean buffer), or a conflict with the unsaved edits.
    DiskChange changed(const QString &diskText) const;

    // Takes a new text from disk as both saved and current text.
    void take(const QString &diskText, LineEnding newLineEnding);
    // Takes a new text from disk as saved, keeping the edits (the next save writes them over it).
    void keepMine(const QString &diskText, LineEnding newLineEnding);

    // The sentence shown when a save of the file at path fails.
    static QString message(const Failure &failure, const QString &path);

    bool operator==(const SourceBuffer &) const = default;

private:
    QString inBufferForm(const QString &diskText) const;
};

// Why a save failed; what() is the sentence for the file it was raised for. Equality is over the
// kind and its payloads, not the file.
class SourceBuffer::Failure : public TolvanError
{
public:
    enum class Kind { tooLarge, unwritable, diskUnreadable, linkUnwritable };

    static Failure tooLarge(qint64 size, qint64 limit, const QString &path);
    static Failure unwritable(const QString &path);
    // The script is a symbolic link to `target`, which cannot be written.
    static Failure linkUnwritable(const QString &target, const QString &path);
    // The file on disk could not be read back, for the reason given.
    static Failure diskUnreadable(const SourceFile::Failure &reason, const QString &path);

    Kind kind() const { return m_kind; }
    // The disk form's UTF-8 size and the save's limit, for tooLarge.
    qint64 size() const { return m_size; }
    qint64 limit() const { return m_limit; }
    // Why the file on disk could not be read back, for diskUnreadable.
    const std::optional<SourceFile::Failure> &diskReason() const { return m_diskReason; }
    // The file the script's link leads to, for linkUnwritable.
    const QString &target() const { return m_target; }

    bool operator==(const Failure &other) const
    {
        return m_kind == other.m_kind && m_size == other.m_size && m_limit == other.m_limit
            && m_diskReason == other.m_diskReason && m_target == other.m_target;
    }

private:
    Failure(Kind kind, qint64 size, qint64 limit, std::optional<SourceFile::Failure> diskReason,
        const QString &target, const QString &path);

    Kind m_kind;
    qint64 m_size;
    qint64 m_limit;
    std::optional<SourceFile::Failure> m_diskReason;
    QString m_target;
};

QDebug operator<<(QDebug debug, SourceBuffer::LineEnding lineEnding);
QDebug operator<<(QDebug debug, const SourceBuffer &buffer);
QDebug operator<<(QDebug debug, const SourceBuffer::Failure &failure);
