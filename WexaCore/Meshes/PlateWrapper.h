#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryFile>

// The wrapper script of one plate build, written beside the script as a new hidden file with a
// unique name (created exclusively, so never through a planted link) and deleted when this value
// goes. One per build; not shared between threads.
class PlateWrapper
{
public:
    // Throws PlateWrapperError for a script path the wrapper cannot name, FileError when the
    // file cannot be written.
    // With assignments ("name=literal", as defines), the wrapper uses a hidden copy of the
    // script that ends in them, deleted with the wrapper.
    PlateWrapper(const QString &script, qint64 plate, const QStringList &assignments = {});

    QString path() const { return m_file.fileName(); }

private:
    QTemporaryFile m_copy;
    QTemporaryFile m_file;
};
