#include "WexaCore/Support/MappedFile.h"

#include "WexaCore/Support/FileError.h"

#include <QDir>
#include <QFile>

#include <sys/mman.h>

MappedFile::MappedFile(QFile &file)
{
    const qint64 size = file.size();
    void *mapped = size > 0
        ? ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.handle(), 0)
        : MAP_FAILED;
    if (mapped != MAP_FAILED) {
        m_mapped = mapped;
        m_size = size;
        return;
    }
    m_read = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot read \u201C%1\u201D.")
                            .arg(QDir::toNativeSeparators(file.fileName())));
}

MappedFile::~MappedFile()
{
    if (m_mapped)
        ::munmap(m_mapped, size_t(m_size));
}

QByteArrayView MappedFile::view() const
{
    return m_mapped ? QByteArrayView(static_cast<const char *>(m_mapped), m_size)
                    : QByteArrayView(m_read);
}
