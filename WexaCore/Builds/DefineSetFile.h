#pragma once

#include <QStringList>
#include <QTemporaryFile>

// Defines too long for OpenSCAD's command line, written as one set of a parameter-set file in
// the temporary folder, which OpenSCAD applies with -p and -P to the script's own assignments of
// those names. The file goes with this value. One per build; not shared between threads.
class DefineSetFile
{
public:
    // The file's text for "name=literal" defines as ParamValue::scadLiteral() writes them. A
    // long list takes tens of milliseconds, so it is made on any thread, apart from the file.
    static QByteArray contents(const QStringList &defines);
    // Writes the text contents() made. Throws FileError when the file cannot be written.
    explicit DefineSetFile(const QByteArray &contents);

    // "-p", the file's path, "-P" and the set's name.
    QStringList arguments() const;

    // Whether a file of the temporary folder has a name this class gives its files: what a build
    // killed before it could remove its own leaves there.
    static bool isOwnName(const QString &fileName);

private:
    QTemporaryFile m_file;
};
