#include "ZipEntryStream.h"

#include "WexaCore/Meshes/ThreeMFError.h"
#include "WexaCore/Meshes/Zip.h"

// The input is only read, and says so.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

ZipEntryStream::ZipEntryStream(
    QString name, QByteArrayView data, int method, qint64 size, quint32 crc)
    : m_name(std::move(name))
    , m_data(data)
    , m_deflated(method == 8)
    , m_size(size)
    , m_crc(crc)
{
    // An empty entry is taken as it is, with nothing decoded, as ZipArchive::read does.
    if (!m_deflated || m_size == 0)
        return;
    m_zlib = std::make_unique<z_stream>();
    // Raw deflate: a ZIP entry has neither zlib's header nor its checksum.
    if (inflateInit2(m_zlib.get(), -MAX_WBITS) != Z_OK) {
        m_zlib.reset();
        throw std::bad_alloc();
    }
    // The archive's limits keep an entry far below the 4 GiB that zlib's counts hold.
    m_zlib->next_in = reinterpret_cast<const Bytef *>(m_data.data());
    m_zlib->avail_in = uInt(m_data.size());
}

ZipEntryStream::ZipEntryStream(ZipEntryStream &&) noexcept = default;

ZipEntryStream::~ZipEntryStream()
{
    if (m_zlib)
        inflateEnd(m_zlib.get());
}

qsizetype ZipEntryStream::read(char *out, qsizetype capacity)
{
    const qsizetype count = qsizetype(std::min<qint64>(capacity, m_size - m_out));
    qsizetype written = 0;
    if (count > 0 && m_deflated) {
        written = inflated(out, count);
    } else if (count > 0) {
        std::memcpy(out, m_data.data() + m_out, size_t(count));
        written = count;
    }
    m_running = Zip::crc32(m_running, QByteArrayView(out, written));
    m_out += written;
    if (m_out == m_size && !m_checked)
        checkEnd();
    return written;
}

qsizetype ZipEntryStream::inflated(char *out, qsizetype capacity)
{
    z_stream &zlib = *m_zlib;
    zlib.next_out = reinterpret_cast<Bytef *>(out);
    zlib.avail_out = uInt(std::min<qsizetype>(capacity, UINT_MAX));
    const uInt asked = zlib.avail_out;
    while (zlib.avail_out > 0 && !m_ended) {
        const int result = inflate(&zlib, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            m_ended = true;
        else if (result == Z_MEM_ERROR)
            throw std::bad_alloc();
        else if (result != Z_OK) // damaged, or the input ran out before the stream's end
            throw ThreeMFError::notExpanded(m_name);
    }
    const qsizetype written = qsizetype(asked - zlib.avail_out);
    if (m_ended && m_out + written < m_size)
        throw ThreeMFError::notExpanded(m_name);
    return written;
}

void ZipEntryStream::checkEnd()
{
    // A stream that holds more than the entry says gives a byte past its length; the bytes are
    // then not the entry's, as the whole-buffer read finds by filling its buffer.
    while (m_zlib && !m_ended) {
        char past = 0;
        m_zlib->next_out = reinterpret_cast<Bytef *>(&past);
        m_zlib->avail_out = 1;
        const int result = inflate(m_zlib.get(), Z_NO_FLUSH);
        if (m_zlib->avail_out == 0)
            throw ThreeMFError::wrongChecksum(m_name);
        if (result == Z_STREAM_END)
            m_ended = true;
        else if (result == Z_MEM_ERROR)
            throw std::bad_alloc();
        else if (result != Z_OK)
            throw ThreeMFError::notExpanded(m_name);
    }
    if (m_running != m_crc)
        throw ThreeMFError::wrongChecksum(m_name);
    m_checked = true;
}
