#pragma once

#include <QString>
#include <QStringList>

// What a start's command line asks for: the files to open, or an answer printed at once (the
// usage, the version, or why the line was refused) and the process's end.
struct CommandLine
{
    enum class Ask { open, help, version, refused };

    Ask ask = Ask::open;
    // The usage, the version line or the refusal's sentence; empty when files are to be opened.
    QString text;
    // Absolute paths, in the order given.
    QStringList files;

    // Reads a whole command line, the program first, as QCoreApplication::arguments() gives it.
    static CommandLine read(const QStringList &arguments);
    // "Tolvan" and the project's version: what --version prints.
    static QString versionText();
};
