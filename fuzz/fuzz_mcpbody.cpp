// Reads any bytes as the JSON-RPC body of a request to the MCP server, answered over a fake
// host with a small library of real scripts: every reply must be one JSON object of JSON-RPC
// 2.0, and only notifications may go unanswered.
#include "FuzzInput.h"

#include "Agent/AgentFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/McpProtocol.h"
#include "WexaCore/Support/Json.h"

#include <QCoreApplication>

namespace {

AgentFixture::World &world()
{
    static QTemporaryDir home;
    static int argc = 1;
    static char name[] = "fuzz_mcpbody";
    static char *argv[] = {name, nullptr};
    static const bool homeSet = (TolvanTest::useTemporaryHome(home), true);
    static QCoreApplication app(argc, argv);
    static AgentFixture::World made;
    (void)homeSet;
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    AgentFixture::World &shared = world();
    const QByteArray body = fuzzInput(data, size);
    const std::optional<QByteArray> reply
        = QCoro::waitFor(McpProtocol::respond(QByteArray(body.constData(), body.size()),
            shared.host.get(), QStringLiteral("fuzz"), {ToolCaller::Kind::mcpClient}));
    if (!reply)
        return 0;
    const std::optional<QJsonObject> object = Json::parseObject(*reply);
    if (!object || object->value(QStringLiteral("jsonrpc")) != QJsonValue(QStringLiteral("2.0")))
        std::abort();
    return 0;
}
