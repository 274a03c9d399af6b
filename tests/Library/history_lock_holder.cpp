// Takes the history lock named on the command line, says so on its output, and holds the lock
// until it is killed: a writer that dies while it holds the lock.

#include "WexaCore/Library/HistoryLock.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const HistoryLock lock(QString::fromLocal8Bit(argv[1]));
    std::puts("locked");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
