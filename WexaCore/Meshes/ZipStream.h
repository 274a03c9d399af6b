#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;

// Writes a stored (uncompressed) ZIP package straight into a device, entry by entry, so a large
// package is never held in memory as a whole: each entry's bytes go out as they are added and
// only the small directory waits for finish(). Entries carry fixed dates, so the same entries
// always give the same bytes.
// Past the limits of a ZIP without ZIP64 (65,535 entries, 4 GiB for an entry, an offset or the
// directory) it throws ZipWriteError before writing a field that would be truncated. A failed
// device write throws FileError naming `fileName`. One writer per package; not shared.
class ZipStream
{
public:
    // Takes an entry's content in order, a piece at a time; each piece is written before the call
    // returns, so its bytes may be reused afterwards.
    using Writer = std::function<void(QByteArrayView)>;

    ZipStream(QIODevice *device, QString fileName);

    void add(const QString &name, QByteArrayView content);
    // One entry whose content `produce` hands to the writer it is given, so no more of it than a
    // piece is ever held. Its checksum and size are known only at the end and are then written
    // into the entry's header, so the device must be random access (a file, not a pipe).
    void addStreamed(const QString &name, const std::function<void(const Writer &)> &produce);
    // Writes the directory and the end record.
    void finish();

private:
    [[noreturn]] void failed() const;
    void put(QByteArrayView bytes);
    // The entry's name as stored, once the entry, its name and where it starts fit the fields.
    QByteArray admit(const QString &entryName, qint64 size) const;
    // Adds the entry that starts at `offset` to the directory.
    void record(const QByteArray &name, quint32 crc, qint64 size, qint64 offset);

    QIODevice *m_device;
    QString m_fileName;
    QByteArray m_directory;
    qint64 m_offset = 0;
    qint64 m_count = 0;
};
