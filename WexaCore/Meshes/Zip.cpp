#include "WexaCore/Meshes/Zip.h"

#include "WexaCore/Meshes/ZipStream.h"

#include <QBuffer>

#include <libdeflate.h>

namespace Zip {

quint32 crc32(QByteArrayView bytes)
{
    return crc32(0, bytes);
}

quint32 crc32(quint32 previous, QByteArrayView bytes)
{
    // libdeflate takes a null buffer as a request for the starting value and forgets `previous`.
    if (bytes.isEmpty())
        return previous;
    return quint32(libdeflate_crc32(previous, bytes.data(), size_t(bytes.size())));
}

QByteArray stored(const QList<Entry> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ZipStream zip(&buffer, QStringLiteral("the package"));
    for (const auto &[name, content] : entries)
        zip.add(name, content);
    zip.finish();
    return buffer.data();
}

} // namespace Zip
