#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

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
    ZipStream(QIODevice *device, QString fileName);

    void add(const QString &name, QByteArrayView content);
    // One entry whose content is the pieces joined in order, written without joining them.
    void addPieces(const QString &name, const QList<QByteArray> &pieces);
    // Writes the directory and the end record.
    void finish();

private:
    void put(QByteArrayView bytes);
    void addEntry(const QString &name, const QByteArrayView *pieces, qsizetype count);

    QIODevice *m_device;
    QString m_fileName;
    QByteArray m_directory;
    qint64 m_offset = 0;
    qint64 m_count = 0;
};
