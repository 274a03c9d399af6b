#include "WexaCore/Meshes/ZipArchive.h"

#include "WexaCore/Meshes/LargeBuffer.h"
#include "WexaCore/Meshes/Zip.h"

#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <memory>

// Every position below is a qint64 between 0 and the data size, and every bound is tested as
// "what is asked for fits in what remains" (size - position), so no sum can overflow, whatever
// sizes and offsets an archive claims.

namespace {

constexpr qint64 endRecordSize = 22;
constexpr qint64 endSearchSpan = endRecordSize + 65'535 + 22; // record, longest comment, slack
constexpr qint64 locatorSize = 20;
constexpr qint64 zip64RecordSize = 56;
constexpr qint64 centralHeaderSize = 46;
constexpr qint64 maxNameLength = 1'024;
constexpr quint32 wide = 0xFFFFFFFF; // a 32-bit field whose value is in the ZIP64 extra field
// Deflate's most: a 258-byte match in two bits. An entry claiming more than its compressed bytes
// can give would have its whole buffer allocated for a few bytes of input.
constexpr qint64 maxDeflateRatio = 1032;

constexpr quint32 endSignature = 0x06054B50;
constexpr quint32 locatorSignature = 0x07064B50;
constexpr quint32 zip64Signature = 0x06064B50;
constexpr quint32 centralSignature = 0x02014B50;
constexpr quint32 localSignature = 0x04034B50;

// Readers of little-endian fields; the caller has made sure the bytes exist.
class Bytes
{
public:
    explicit Bytes(const QByteArray &data)
        : m_data(data.constData())
        , m_size(data.size())
    { }

    qint64 size() const { return m_size; }
    quint16 u16(qint64 at) const { return qFromLittleEndian<quint16>(m_data + at); }
    quint32 u32(qint64 at) const { return qFromLittleEndian<quint32>(m_data + at); }
    // 64-bit fields are taken as signed: a value of 2^63 or more turns negative and is refused.
    qint64 s64(qint64 at) const { return qint64(qFromLittleEndian<quint64>(m_data + at)); }
    const char *at(qint64 position) const { return m_data + position; }
    // Whether `count` bytes from `position` lie within the data.
    bool holds(qint64 position, qint64 count) const
    {
        return position >= 0 && count >= 0 && position <= m_size && count <= m_size - position;
    }

private:
    const char *m_data;
    qint64 m_size;
};

std::optional<qint64> findEndRecord(const Bytes &bytes)
{
    const qint64 lowest = std::max<qint64>(0, bytes.size() - endSearchSpan);
    for (qint64 position = bytes.size() - endRecordSize; position >= lowest; --position) {
        if (bytes.u32(position) == endSignature)
            return position;
    }
    return std::nullopt;
}

// The ZIP64 extended information field: each 32-bit value that holds 0xFFFFFFFF is replaced, in
// this order, by the next 64-bit value of the field when its 8 bytes are there.
void readZip64Extra(const Bytes &bytes, qint64 begin, qint64 end, ZipArchive::Entry &entry)
{
    qint64 position = begin;
    while (end - position >= 4) {
        const quint16 id = bytes.u16(position);
        const qint64 size = bytes.u16(position + 2);
        position += 4;
        if (size > end - position)
            return;
        if (id == 1) {
            qint64 value = position;
            const qint64 fieldEnd = position + size;
            for (qint64 *field : {&entry.uncompressed, &entry.compressed, &entry.offset}) {
                if (*field != wide)
                    continue;
                if (fieldEnd - value < 8)
                    break;
                *field = bytes.s64(value);
                value += 8;
            }
        }
        position += size;
    }
}

QByteArray inflate(QByteArrayView compressed, qint64 expected, const QString &name)
{
    if (expected < 1)
        return {};
    QByteArray out(expected, Qt::Uninitialized);
    LargeBuffer::adviseHugePages(out.data(), size_t(out.size()));
    const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>
        decompressor(libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!decompressor)
        throw std::bad_alloc();
    size_t written = 0;
    const libdeflate_result result = libdeflate_deflate_decompress(decompressor.get(),
        compressed.data(), size_t(compressed.size()), out.data(), size_t(expected), &written);
    // A stream that holds more than the entry says fills the buffer and is cut off there; its
    // bytes are then not the entry's.
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE)
        throw ThreeMFError::wrongChecksum(name);
    if (result != LIBDEFLATE_SUCCESS || qint64(written) != expected)
        throw ThreeMFError::notExpanded(name);
    return out;
}

// The local header repeats the name, method, CRC and sizes of the directory entry. A copy that
// disagrees means the archive was damaged or spliced, and which copy is right cannot be known.
// CRC and sizes may be left out of the local header (with a data descriptor, or 0xFFFFFFFF with
// ZIP64), so only copies that are there are compared.
bool localHeaderAgrees(const Bytes &bytes, qint64 offset, const ZipArchive::Entry &entry)
{
    const qint64 nameLength = bytes.u16(offset + 26);
    if (bytes.u16(offset + 8) != entry.method
        || !bytes.holds(offset + Zip::localHeaderSize, nameLength)
        || QString::fromUtf8(bytes.at(offset + Zip::localHeaderSize), nameLength) != entry.name) {
        return false;
    }
    const bool descriptor = bytes.u16(offset + 6) & 0x8;
    if (descriptor)
        return true;
    const auto same
        = [](quint32 local, qint64 central) { return local == wide || local == central; };
    return bytes.u32(offset + 14) == entry.crc && same(bytes.u32(offset + 18), entry.compressed)
        && same(bytes.u32(offset + 22), entry.uncompressed);
}

} // namespace

ZipArchive::ZipArchive(QByteArray data)
    : m_data(std::move(data))
{
    const Bytes bytes(m_data);
    if (bytes.size() < endRecordSize)
        throw ThreeMFError::notAZip(QStringLiteral("it is shorter than an archive header."));
    const std::optional<qint64> end = findEndRecord(bytes);
    if (!end)
        throw ThreeMFError::notAZip(QStringLiteral("it has no end of central directory."));
    qint64 count = bytes.u16(*end + 10);
    qint64 directory = bytes.u32(*end + 16);
    if (*end >= locatorSize && bytes.u32(*end - locatorSize) == locatorSignature) {
        const qint64 record = bytes.s64(*end - 12);
        if (!bytes.holds(record, zip64RecordSize) || bytes.u32(record) != zip64Signature)
            throw ThreeMFError::notAZip(QStringLiteral("its ZIP64 directory is missing."));
        count = bytes.s64(record + 32);
        directory = bytes.s64(record + 48);
    }
    if (count > maxEntries)
        throw ThreeMFError::tooManyEntries(count);
    if (count < 0 || directory < 0 || directory > bytes.size())
        throw ThreeMFError::notAZip(QStringLiteral("its directory starts outside the file."));

    m_entries.reserve(count);
    qint64 cursor = directory;
    for (qint64 i = 0; i < count; ++i) {
        if (!bytes.holds(cursor, centralHeaderSize) || bytes.u32(cursor) != centralSignature)
            throw ThreeMFError::notAZip(QStringLiteral("its directory is truncated."));
        const qint64 nameLength = bytes.u16(cursor + 28);
        const qint64 extraLength = bytes.u16(cursor + 30);
        const qint64 commentLength = bytes.u16(cursor + 32);
        const qint64 headerLength = centralHeaderSize + nameLength + extraLength + commentLength;
        if (nameLength > maxNameLength || !bytes.holds(cursor, headerLength)) {
            throw ThreeMFError::notAZip(
                QStringLiteral("an entry name or comment runs past the file."));
        }
        Entry entry;
        entry.name = QString::fromUtf8(bytes.at(cursor + centralHeaderSize), nameLength);
        entry.flags = bytes.u16(cursor + 8);
        entry.method = bytes.u16(cursor + 10);
        entry.crc = bytes.u32(cursor + 16);
        entry.compressed = bytes.u32(cursor + 20);
        entry.uncompressed = bytes.u32(cursor + 24);
        entry.offset = bytes.u32(cursor + 42);
        if (extraLength != 0) {
            const qint64 extra = cursor + centralHeaderSize + nameLength;
            readZip64Extra(bytes, extra, extra + extraLength, entry);
            if (entry.compressed < 0 || entry.uncompressed < 0 || entry.offset < 0)
                throw ThreeMFError::notAZip(QStringLiteral("an entry has a negative size."));
        }
        if (entry.compressed > maxEntry || entry.uncompressed > maxEntry)
            throw ThreeMFError::entryTooLarge(std::max(entry.compressed, entry.uncompressed));
        if (m_entries.contains(entry.name)) {
            throw ThreeMFError::unsupported(
                QStringLiteral("it holds two files called ") + entry.name + QStringLiteral("."));
        }
        m_entries.insert(entry.name, entry);
        cursor += headerLength;
    }
}

QStringList ZipArchive::names() const
{
    QStringList names = m_entries.keys();
    std::sort(names.begin(), names.end());
    return names;
}

ZipArchive::Located ZipArchive::locate(const QString &name) const
{
    const auto found = m_entries.constFind(name);
    if (found == m_entries.cend())
        throw ThreeMFError::entryMissing(name);
    const Entry &entry = *found;
    if (entry.flags & 0x1)
        throw ThreeMFError::unsupported(name + QStringLiteral(" is encrypted."));
    const Bytes bytes(m_data);
    const qint64 offset = entry.offset;
    if (!bytes.holds(offset, Zip::localHeaderSize) || bytes.u32(offset) != localSignature)
        throw ThreeMFError::notAZip(name + QStringLiteral(" starts with no local header."));
    if (!localHeaderAgrees(bytes, offset, entry)) {
        throw ThreeMFError::notAZip(name
            + QStringLiteral(" has a local header that differs from its "
                             "directory entry."));
    }
    const qint64 start
        = offset + Zip::localHeaderSize + bytes.u16(offset + 26) + bytes.u16(offset + 28);
    if (!bytes.holds(start, entry.compressed))
        throw ThreeMFError::notAZip(name + QStringLiteral(" runs past the file."));
    if (entry.method == 8 && entry.uncompressed > entry.compressed * maxDeflateRatio) {
        throw ThreeMFError::brokenModel(
            QStringLiteral("%1 claims %2 bytes, more than its %3 compressed bytes can expand to.")
                .arg(name, QString::number(entry.uncompressed), QString::number(entry.compressed)));
    }
    if (entry.method != 8 && entry.method != 0) {
        throw ThreeMFError::unsupported(QStringLiteral("%1 uses compression method %2.")
                                            .arg(name, QString::number(entry.method)));
    }
    if (entry.method == 0 && entry.compressed != entry.uncompressed) {
        throw ThreeMFError::brokenModel(
            QStringLiteral("%1 expanded to %2 bytes, not %3.")
                .arg(name, QString::number(entry.compressed), QString::number(entry.uncompressed)));
    }
    return {entry, QByteArrayView(bytes.at(start), entry.compressed)};
}

QByteArray ZipArchive::read(const QString &name) const
{
    const Located located = locate(name);
    const QByteArray result = located.entry.method == 8
        ? inflate(located.data, located.entry.uncompressed, name)
        : located.data.toByteArray();
    if (Zip::crc32(result) != located.entry.crc)
        throw ThreeMFError::wrongChecksum(name);
    return result;
}

ZipEntryStream ZipArchive::stream(const QString &name) const
{
    const Located located = locate(name);
    const Entry &entry = located.entry;
    return ZipEntryStream(name, located.data, entry.method, entry.uncompressed, entry.crc);
}
