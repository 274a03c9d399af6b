#pragma once

#include "WexaCore/Meshes/ThreeMFError.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// A ZIP archive held whole in memory (ZIP64 included), opened as a 3MF package: its central
// directory is indexed on opening and single entries, stored or deflated, are handed out after
// their length and CRC-32 are tested. Nothing is ever written to disk. Large or odd archives are
// refused early. The value does not change after opening, so it may be read from any thread.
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

private:
    QByteArray m_data;
    QHash<QString, Entry> m_entries;
};
