#pragma once

#include "TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Helpers shared by the script text tests: real files and the real OpenSCAD.
namespace ScadTestSupport {

inline QString fixture(const QString &name)
{
    return QStringLiteral(TOLVAN_FIXTURES "/Scripts/text/") + name;
}

// What OpenSCAD's echo export writes for the script (its echoes and its log, also when the
// script fails), or a text starting with "<" that says why there is none.
inline QByteArray openscadEcho(const QString &script, const QString &workFolder)
{
    const QString openscad = QStandardPaths::findExecutable(QStringLiteral("openscad"));
    if (openscad.isEmpty())
        return QByteArrayLiteral("<openscad is not installed>");
    const QString output = QDir(workFolder).filePath(QStringLiteral("out.echo"));
    QFile::remove(output);
    QProcess process;
    process.start(openscad,
        {QStringLiteral("-o"), output, QStringLiteral("--export-format"), QStringLiteral("echo"),
            script});
    if (!process.waitForFinished(30000) || !QFile::exists(output))
        return "<openscad failed: " + process.readAllStandardError() + ">";
    return TestFiles::read(output);
}

} // namespace ScadTestSupport
