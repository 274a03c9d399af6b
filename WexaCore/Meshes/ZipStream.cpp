#include "ZipStream.h"

#include "WexaCore/Meshes/Zip.h"
#include "WexaCore/Meshes/ZipWriteError.h"
#include "WexaCore/Support/FileError.h"

#include <QDir>
#include <QIODevice>
#include <QLocale>
#include <QtEndian>

#include <limits>
#include <vector>

namespace {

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

} // namespace

ZipStream::ZipStream(QIODevice *device, QString fileName)
    : m_device(device)
    , m_fileName(std::move(fileName))
{ }

void ZipStream::put(QByteArrayView bytes)
{
    if (m_device->write(bytes.data(), bytes.size()) != bytes.size()) {
        throw FileError(QStringLiteral("Cannot write “%1”. %2.")
                            .arg(QDir::toNativeSeparators(m_fileName), m_device->errorString()));
    }
    m_offset += bytes.size();
}

void ZipStream::add(const QString &name, QByteArrayView content)
{
    addEntry(name, &content, 1);
}

void ZipStream::addPieces(const QString &name, const QList<QByteArray> &pieces)
{
    const std::vector<QByteArrayView> views(pieces.cbegin(), pieces.cend());
    addEntry(name, views.data(), qsizetype(views.size()));
}

void ZipStream::addEntry(const QString &entryName, const QByteArrayView *pieces, qsizetype count)
{
    qint64 size = 0;
    for (qsizetype i = 0; i < count; ++i)
        size += pieces[i].size();
    const QByteArray name = entryName.toUtf8();
    if (m_count + 1 > maxCount) {
        refuse(QStringLiteral("It would hold more than %1 files, the most a ZIP package holds.")
                   .arg(grouped(maxCount)));
    }
    if (name.size() > maxCount) {
        refuse(QStringLiteral("An entry name is %1 bytes long and a ZIP package allows at most %2.")
                   .arg(grouped(name.size()), grouped(maxCount)));
    }
    if (size > maxBytes) {
        refuse(QStringLiteral("The entry “%1” is %2 bytes and a ZIP package without ZIP64 holds "
                              "at most %3.")
                   .arg(entryName, grouped(size), grouped(maxBytes)));
    }
    if (m_offset > maxBytes) {
        refuse(QStringLiteral("The entry “%1” would start past 4 GiB, which a ZIP package without "
                              "ZIP64 cannot point to.")
                   .arg(entryName));
    }
    quint32 crc = 0;
    for (qsizetype i = 0; i < count; ++i)
        crc = Zip::crc32(crc, pieces[i]);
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
    u32(m_directory, quint32(m_offset));
    m_directory.append(name);

    put(header);
    for (qsizetype i = 0; i < count; ++i)
        put(pieces[i]);
    ++m_count;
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
