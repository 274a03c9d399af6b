// The MCP server over the fake host, for the interop test: it starts the real server on a
// loopback port, prints the port and the token on one line, and serves until its standard input
// closes, then ends normally, so its temporary home goes with it.

#include "AgentFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/MCPServer.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    TolvanTest::useTemporaryHome(home);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1-interop"));
    AgentFixture::World world;
    MCPServer server;
    QCoro::connect(server.start(world.host.get(), 47600), &app, [&server] {
        if (!server.running()) {
            std::fprintf(stderr, "%s\n", qPrintable(server.lastError().value_or(QString())));
            QCoreApplication::exit(1);
            return;
        }
        std::printf("%u %s\n", unsigned(server.port()), qPrintable(server.token()));
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return app.exec();
}
