#include "WexaCore/Meshes/ZipStream.h"

#include "WexaCore/Meshes/Zip.h"
#include "WexaCore/Meshes/ZipWriteError.h"
#include "WexaCore/Support/FileError.h"

#include <QDir>
#include <QIODevice>
#include <QLocale>
#include <QtEndian>

#include <limits>

namespace {

// Where the checksum and the two sizes start in a local header.
constexpr qint64 crcAt = 14;
constexpr qint64 maxCount = std::numeric_limits<quint16>::max();
constexpr qint64 maxBytes = std::numeric_limits<quint32>::max();
constexpr quint16 version = 20;
constexpr quint16 dosDate = 0x0021; // 1 January 1980, so equal entries give equal bytes

void u16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void u32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

[[noreturn]] void refuse(const QString &reason)
{
    throw ZipWriteError(QStringLiteral("Cannot write the package. ") + reason);
}

QString grouped(qint64 value)
{
    return QLocale().toString(value);
}

void refuseLarge(const QString &entryName, qint64 size)
{
    if (size > maxBytes) {
        refuse(QStringLiteral("The entry “%1” is %2 bytes and a ZIP package without ZIP64 holds "
                              "at most %3.")
                   .arg(entryName, grouped(size), grouped(maxBytes)));
    }
}

QByteArray localHeader(const QByteArray &name, quint32 crc, qint64 size)
{
    QByteArray header;
    header.reserve(Zip::localHeaderSize + name.size());
    u32(header, 0x04034B50);
    u16(header, version);
    u16(header, 0); // flags
    u16(header, 0); // stored
    u16(header, 0); // time
    u16(header, dosDate);
    u32(header, crc);
    u32(header, quint32(size));
    u32(header, quint32(size));
    u16(header, quint16(name.size()));
    u16(header, 0); // extra field
    header.append(name);
    return header;
}

} // namespace

ZipStream::ZipStream(QIODevice *device, QString fileName)
    : m_device(device)
    , m_fileName(std::move(fileName))
{ }

void ZipStream::failed() const
{
    throw FileError(QStringLiteral("Cannot write “%1”. %2.")
                        .arg(QDir::toNativeSeparators(m_fileName), m_device->errorString()));
}

void ZipStream::put(QByteArrayView bytes)
{
    if (m_device->write(bytes.data(), bytes.size()) != bytes.size())
        failed();
    m_offset += bytes.size();
}

QByteArray ZipStream::admit(const QString &entryName, qint64 size) const
{
    const QByteArray name = entryName.toUtf8();
    if (m_count + 1 > maxCount) {
        refuse(QStringLiteral("It would hold more than %1 files, the most a ZIP package holds.")
                   .arg(grouped(maxCount)));
    }
    if (name.size() > maxCount) {
        refuse(QStringLiteral("An entry name is %1 bytes long and a ZIP package allows at most %2.")
                   .arg(grouped(name.size()), grouped(maxCount)));
    }
    refuseLarge(entryName, size);
    if (m_offset > maxBytes) {
        refuse(QStringLiteral("The entry “%1” would start past 4 GiB, which a ZIP package without "
                              "ZIP64 cannot point to.")
                   .arg(entryName));
    }
    return name;
}

void ZipStream::record(const QByteArray &name, quint32 crc, qint64 size, qint64 offset)
{
    u32(m_directory, 0x02014B50);
    u16(m_directory, version); // made by, MS-DOS attributes
    u16(m_directory, version);
    u16(m_directory, 0);
    u16(m_directory, 0);
    u16(m_directory, 0);
    u16(m_directory, dosDate);
    u32(m_directory, crc);
    u32(m_directory, quint32(size));
    u32(m_directory, quint32(size));
    u16(m_directory, quint16(name.size()));
    u16(m_directory, 0); // extra field
    u16(m_directory, 0); // comment
    u16(m_directory, 0); // disk
    u16(m_directory, 0); // internal attributes
    u32(m_directory, 0); // external attributes
    u32(m_directory, quint32(offset));
    m_directory.append(name);
    ++m_count;
}

void ZipStream::add(const QString &entryName, QByteArrayView content)
{
    const QByteArray name = admit(entryName, content.size());
    const quint32 crc = Zip::crc32(content);
    const qint64 offset = m_offset;
    put(localHeader(name, crc, content.size()));
    put(content);
    record(name, crc, content.size(), offset);
}

void ZipStream::addStreamed(
    const QString &entryName, const std::function<void(const Writer &)> &produce)
{
    const QByteArray name = admit(entryName, 0);
    const qint64 offset = m_offset;
    put(localHeader(name, 0, 0));
    quint32 crc = 0;
    qint64 size = 0;
    produce([&](QByteArrayView piece) {
        crc = Zip::crc32(crc, piece);
        size += piece.size();
        put(piece);
    });
    refuseLarge(entryName, size);
    QByteArray fields;
    u32(fields, crc);
    u32(fields, quint32(size));
    u32(fields, quint32(size));
    const qint64 end = m_offset;
    if (!m_device->seek(offset + crcAt)
        || m_device->write(fields.data(), fields.size()) != fields.size() || !m_device->seek(end))
        failed();
    record(name, crc, size, offset);
}

void ZipStream::finish()
{
    const qint64 start = m_offset;
    if (start > maxBytes || m_directory.size() > maxBytes) {
        refuse(QStringLiteral("Its directory would start past 4 GiB, which a ZIP package without "
                              "ZIP64 cannot point to."));
    }
    QByteArray end;
    u32(end, 0x06054B50);
    u16(end, 0);
    u16(end, 0);
    u16(end, quint16(m_count));
    u16(end, quint16(m_count));
    u32(end, quint32(m_directory.size()));
    u32(end, quint32(start));
    u16(end, 0); // comment
    put(m_directory);
    put(end);
}
