// The MCP server over the fake host, for the interop test: it starts the real server on a
// loopback port, prints the port and the token on one line, and serves until it is stopped.

#include "AgentFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/MCPServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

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
    return app.exec();
}
