#pragma once

// Runs the real peer programs the interop tests compare against (openscad, prusa-slicer, …).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace PeerPrograms {

// Runs a program to its end; returns an empty text on success, else what went wrong with its
// output, for the test's failure message.
inline QString run(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return program + QStringLiteral(" did not start: ") + process.errorString();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return program + QStringLiteral(" timed out");
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + output;
    return {};
}

// Builds a script with the real OpenSCAD into `out`; `format` is an --export-format value or
// empty to let the file name decide.
inline QString openscad(const QString &script, const QString &out, const QString &format = {})
{
    const QString source = out + QStringLiteral(".scad");
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
        return QStringLiteral("cannot write ") + source;
    file.close();
    QStringList arguments {QStringLiteral("-o"), out};
    if (!format.isEmpty())
        arguments << QStringLiteral("--export-format") << format;
    arguments << source;
    return run(QStringLiteral("openscad"), arguments);
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace PeerPrograms
