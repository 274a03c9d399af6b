#pragma once

#include "WexaCore/Meshes/ThreeMFError.h"
#include "WexaCore/Meshes/ZipEntryStream.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// A ZIP archive held whole in memory (ZIP64 included), opened as a 3MF package: its central
// directory is indexed on opening and single entries, stored or deflated, are handed out after
// their length and CRC-32 are tested, whole or as a stream. Nothing is ever written to disk. Large
// or odd archives are refused early. The value does not change after opening, so it may be read
// from any thread.
class ZipArchive
{
public:
    static constexpr qint64 maxEntries = 64;
    static constexpr qint64 maxEntry = 536'870'912;

    struct Entry
    {
        QString name;
        int method = 0; // 0 stored, 8 deflate; anything else is refused when read
        quint32 crc = 0;
        qint64 compressed = 0;
        qint64 uncompressed = 0;
        qint64 offset = 0; // of the local header
        quint16 flags = 0; // bit 0: encrypted

        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // Throws ThreeMFError.
    explicit ZipArchive(QByteArray data);

    // All entry names, in ascending order.
    QStringList names() const;
    bool contains(const QString &name) const { return m_entries.contains(name); }
    const QHash<QString, Entry> &entries() const { return m_entries; }
    // The entry's uncompressed bytes; throws ThreeMFError. A failure leaves the archive usable.
    QByteArray read(const QString &name) const;
    // The same entry handed out piece by piece, for one too large to hold whole; throws
    // ThreeMFError for what read() finds before the first byte, and the stream throws the rest.
    // The stream views this archive's bytes, so it must not outlive the archive.
    ZipEntryStream stream(const QString &name) const;

private:
    // An entry whose headers were checked, and its stored or deflated bytes.
    struct Located
    {
        const Entry &entry;
        QByteArrayView data;
    };

    // Throws ThreeMFError for an entry that cannot be read: missing, encrypted, its local header
    // missing or different, past the file, of another method, or with impossible sizes.
    Located locate(const QString &name) const;

    QByteArray m_data;
    QHash<QString, Entry> m_entries;
};
