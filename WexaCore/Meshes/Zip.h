#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <utility>

// Writing ZIP packages (every entry stored, no compression) and the CRC-32 they carry.
namespace Zip {

// One entry: its path inside the archive ("3D/3dmodel.model") and its bytes.
using Entry = std::pair<QString, QByteArray>;

// The archive of the entries, in the order given, with fixed dates so the same entries always
// give the same bytes. Throws ZipWriteError when an entry, the entry count, a name or the archive
// exceeds what the 16- and 32-bit fields hold; it never writes a truncated size or offset.
QByteArray stored(const QList<Entry> &entries);

// The fixed part of an entry's local header, before its name and extra field.
inline constexpr qint64 localHeaderSize = 30;

// The ZIP (ISO-HDLC) CRC-32 of the bytes; 0 for none.
quint32 crc32(QByteArrayView bytes);
quint32 crc32(quint32 previous, QByteArrayView bytes);

} // namespace Zip
