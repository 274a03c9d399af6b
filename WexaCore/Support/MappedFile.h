#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QFile;

// The bytes of an open file, mapped whole rather than read: a file just written or read lately
// is still in the page cache, and mapping it in one call costs far less than faulting in fresh
// memory to copy it into, which on some machines is most of reading a large mesh. Falls back to
// reading when the file cannot be mapped (an empty file, a file system without mapping).
class MappedFile
{
public:
    // Throws FileError when the file can be neither mapped nor read.
    explicit MappedFile(QFile &file);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // Valid while this object lives.
    QByteArrayView view() const;

private:
    void *m_mapped = nullptr;
    qint64 m_size = 0;
    QByteArray m_read;
};
