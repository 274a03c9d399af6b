#pragma once

#include <QStringList>

// The defines of one build ("name=literal" each), split by what OpenSCAD's command line can
// carry. Linux refuses an argument past 128 KiB and all of them together past about 2 MiB, the
// environment included, so a long list or text must reach OpenSCAD through a file it reads.
struct CommandDefines
{
    // The longest define, in UTF-8 bytes, passed as an argument of its own.
    static constexpr qsizetype argumentLimit = 16 * 1024;

    // Each one an argument after "-D", in the order given.
    QStringList arguments;
    // The longer ones, in the order given.
    QStringList carried;

    static CommandDefines split(const QStringList &defines);
};
