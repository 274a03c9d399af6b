#include "Zip.h"

#include "WexaCore/Meshes/ZipWriteError.h"

#include <QLocale>
#include <QtEndian>

#include <libdeflate.h>

#include <cstring>
#include <limits>

namespace {

constexpr qint64 localHeaderSize = 30;
constexpr qint64 centralHeaderSize = 46;
constexpr qint64 endRecordSize = 22;
constexpr qint64 maxCount = std::numeric_limits<quint16>::max();
constexpr qint64 maxBytes = std::numeric_limits<quint32>::max();
constexpr quint16 version = 20;
constexpr quint16 dosDate = 0x0021; // 1 January 1980, so equal entries give equal bytes

class Writer
{
public:
    explicit Writer(char *out)
        : m_out(out)
    { }
    void u16(quint16 value) { qToLittleEndian(value, advance(2)); }
    void u32(quint32 value) { qToLittleEndian(value, advance(4)); }
    void bytes(QByteArrayView data) { std::memcpy(advance(data.size()), data.data(), data.size()); }

private:
    char *advance(qint64 count)
    {
        char *at = m_out;
        m_out += count;
        return at;
    }
    char *m_out;
};

QString grouped(qint64 value)
{
    return QLocale().toString(value);
}

[[noreturn]] void refuse(const QString &reason)
{
    throw ZipWriteError(QStringLiteral("Cannot write the package. ") + reason);
}

} // namespace

namespace Zip {

quint32 crc32(QByteArrayView bytes)
{
    return crc32(0, bytes);
}

quint32 crc32(quint32 previous, QByteArrayView bytes)
{
    return quint32(libdeflate_crc32(previous, bytes.data(), size_t(bytes.size())));
}

QByteArray stored(const QList<Entry> &entries)
{
    if (entries.size() > maxCount) {
        refuse(QStringLiteral("It would hold %1 files and a ZIP package holds at most %2.")
                   .arg(grouped(entries.size()), grouped(maxCount)));
    }
    // Measure first, so the archive is allocated once and no field can be written truncated.
    QList<QByteArray> names;
    names.reserve(entries.size());
    qint64 localSize = 0;
    qint64 centralSize = 0;
    for (const Entry &entry : entries) {
        const QByteArray name = entry.first.toUtf8();
        if (name.size() > maxCount) {
            refuse(QStringLiteral("An entry name is %1 bytes long and a ZIP package allows at "
                                  "most %2.")
                       .arg(grouped(name.size()), grouped(maxCount)));
        }
        if (entry.second.size() > maxBytes) {
            refuse(QStringLiteral("The entry “%1” is %2 bytes and a ZIP package without ZIP64 "
                                  "holds at most %3.")
                       .arg(entry.first, grouped(entry.second.size()), grouped(maxBytes)));
        }
        if (localSize > maxBytes) {
            refuse(QStringLiteral("The entry “%1” would start past 4 GiB, which a ZIP package "
                                  "without ZIP64 cannot point to.")
                       .arg(entry.first));
        }
        localSize += localHeaderSize + name.size() + entry.second.size();
        centralSize += centralHeaderSize + name.size();
        names.append(name);
    }
    if (localSize > maxBytes || centralSize > maxBytes) {
        refuse(QStringLiteral("Its directory would start past 4 GiB, which a ZIP package without "
                              "ZIP64 cannot point to."));
    }

    QByteArray archive(localSize + centralSize + endRecordSize, Qt::Uninitialized);
    Writer local(archive.data());
    Writer central(archive.data() + localSize);
    qint64 offset = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray &name = names[i];
        const QByteArray &content = entries[i].second;
        const quint32 crc = crc32(content);
        local.u32(0x04034B50);
        local.u16(version);
        local.u16(0); // flags
        local.u16(0); // stored
        local.u16(0); // time
        local.u16(dosDate);
        local.u32(crc);
        local.u32(quint32(content.size()));
        local.u32(quint32(content.size()));
        local.u16(quint16(name.size()));
        local.u16(0); // extra field
        local.bytes(name);
        local.bytes(content);

        central.u32(0x02014B50);
        central.u16(version); // made by, MS-DOS attributes
        central.u16(version);
        central.u16(0);
        central.u16(0);
        central.u16(0);
        central.u16(dosDate);
        central.u32(crc);
        central.u32(quint32(content.size()));
        central.u32(quint32(content.size()));
        central.u16(quint16(name.size()));
        central.u16(0); // extra field
        central.u16(0); // comment
        central.u16(0); // disk
        central.u16(0); // internal attributes
        central.u32(0); // external attributes
        central.u32(quint32(offset));
        central.bytes(name);
        offset += localHeaderSize + name.size() + content.size();
    }
    central.u32(0x06054B50);
    central.u16(0);
    central.u16(0);
    central.u16(quint16(entries.size()));
    central.u16(quint16(entries.size()));
    central.u32(quint32(centralSize));
    central.u32(quint32(localSize));
    central.u16(0); // comment
    return archive;
}

} // namespace Zip
