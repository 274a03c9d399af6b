#include "WexaCore/Meshes/ZipEntryStream.h"

#include "WexaCore/Meshes/ThreeMFError.h"
#include "WexaCore/Meshes/Zip.h"

#include <algorithm>
#include <cstring>

ZipEntryStream::ZipEntryStream(
    QString name, QByteArrayView data, int method, qint64 size, quint32 crc)
    : m_name(std::move(name))
    , m_data(data)
    , m_size(size)
    , m_crc(crc)
{
    // An empty entry is taken as it is, with nothing decoded, as ZipArchive::read does.
    if (method == 8 && m_size != 0)
        m_inflater.emplace(m_data);
}

qsizetype ZipEntryStream::read(char *out, qsizetype capacity)
{
    const qsizetype count = qsizetype(std::min<qint64>(capacity, m_size - m_out));
    qsizetype written = 0;
    if (count > 0 && m_inflater) {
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
    qsizetype written = 0;
    if (!m_inflater->read(out, capacity, &written))
        throw ThreeMFError::notExpanded(m_name);
    // The inflater fills what is asked unless the stream ends first.
    if (written < capacity)
        throw ThreeMFError::notExpanded(m_name);
    return written;
}

void ZipEntryStream::checkEnd()
{
    // A stream that holds more than the entry says gives a byte past its length; the bytes are
    // then not the entry's, as the whole-buffer read finds by filling its buffer.
    if (m_inflater) {
        char past = 0;
        qsizetype written = 0;
        if (!m_inflater->read(&past, 1, &written))
            throw ThreeMFError::notExpanded(m_name);
        if (written != 0)
            throw ThreeMFError::wrongChecksum(m_name);
    }
    if (m_running != m_crc)
        throw ThreeMFError::wrongChecksum(m_name);
    m_checked = true;
}
