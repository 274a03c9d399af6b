#pragma once

// Runs the real peer programs the interop tests compare against (openscad, prusa-slicer, …).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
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

// What `prusa-slicer --info` says of a 3MF or STL file: one block of values by key for each
// object. Empty with `error` set when it fails.
inline QList<QHash<QString, QString>> prusaInfo(const QString &file, QString *error)
{
    QProcess process;
    process.start(QStringLiteral("prusa-slicer"), {QStringLiteral("--info"), file});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        *error
            = QStringLiteral("prusa-slicer failed: ") + QString::fromLocal8Bit(process.readAll());
        return {};
    }
    QList<QHash<QString, QString>> objects;
    static const QRegularExpression pair(QStringLiteral("^(\\w+) = +(.*)$"));
    for (const QString &line :
        QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n')) {
        if (line == QLatin1Char('[') + QFileInfo(file).fileName() + QLatin1Char(']'))
            objects.append(QHash<QString, QString>());
        const QRegularExpressionMatch m = pair.match(line);
        if (m.hasMatch() && !objects.isEmpty())
            objects.last().insert(m.captured(1), m.captured(2).trimmed());
    }
    return objects;
}

// The build items the lib3mf peer reader (`checker`, the lib3mf_check program) finds in a 3MF:
// triangles, vertices and how many triangles lib3mf gives each colour, base material or nothing.
// Empty with `error` set when lib3mf refuses the file or reports any warning.
inline QStringList lib3mfItems(const QString &checker, const QString &file, QString *error)
{
    QProcess process;
    process.start(checker, {file});
    process.waitForFinished(120000);
    const QStringList lines
        = QString::fromLocal8Bit(process.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (process.exitCode() != 0 || lines.value(0) != QStringLiteral("warnings 0")) {
        *error = QStringLiteral("lib3mf: ") + lines.join(QLatin1Char('\n'));
        return {};
    }
    return lines.mid(1);
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace PeerPrograms
