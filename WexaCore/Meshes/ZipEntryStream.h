#pragma once

#include "WexaCore/Meshes/Inflater.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// One entry of a ZipArchive handed out piece by piece, from its first byte to its last, so a
// large entry is never held whole: a deflated entry goes through an Inflater (the whole-buffer
// inflate of ZipArchive::read cannot stop halfway), a stored one is copied out.
// Its length and CRC-32 are tested as its end comes out, so a damaged entry throws before read()
// says it ended. It views the archive's bytes and must not outlive them. Not shared: one reader
// on one thread at a time, and none after it threw.
class ZipEntryStream
{
public:
    // `method` is 0 (stored) or 8 (deflate); the archive has checked the rest beforehand.
    ZipEntryStream(QString name, QByteArrayView data, int method, qint64 size, quint32 crc);

    // The entry's uncompressed length, as its directory entry gives it.
    qint64 size() const { return m_size; }
    // Writes the next bytes into `out`, as many as `capacity` holds unless the entry ends
    // first, and gives their count: 0 only at the end. Throws ThreeMFError (brokenModel) for a
    // deflate stream that is damaged or ends short ("did not expand"), or bytes that are not
    // the entry's ("does not match its checksum").
    qsizetype read(char *out, qsizetype capacity);

private:
    qsizetype inflated(char *out, qsizetype capacity);
    void checkEnd();

    QString m_name;
    QByteArrayView m_data;
    qint64 m_size;
    quint32 m_crc;
    quint32 m_running = 0; // CRC-32 of what was handed out so far
    qint64 m_out = 0;
    bool m_checked = false;
    std::optional<Inflater> m_inflater;
};
