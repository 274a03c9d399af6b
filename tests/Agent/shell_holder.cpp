// One shell command line run as the agent's run_command runs it, in a process of its own that a
// test kills: the command is the first argument and its folder the second. It ends with the
// command's status once the command has ended, 2 for wrong arguments and 3 for a refusal.

#include "WexaCore/Agent/ShellCommand.h"
#include "WexaCore/Support/Error.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    try {
        const ShellCommand::Result result = QCoro::waitFor(ShellCommand::run(
            QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), 600));
        return result.status;
    } catch (const TolvanError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 3;
    }
}
