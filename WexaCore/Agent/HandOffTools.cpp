#include "WexaCore/Agent/HandOffTools.h"

#include "WexaCore/Agent/AgentHost.h"
#include "WexaCore/Agent/ToolArguments.h"
#include "WexaCore/Agent/ToolResults.h"
#include "WexaCore/Agent/ToolSandbox.h"
#include "WexaCore/Support/ModelError.h"

#include <QJsonArray>

namespace AgentTools {

QCoro::Task<QString> exportModel(QJsonObject arguments, AgentHost *host, ModelService, ToolCaller)
{
    const QString format
        = optionalText(arguments, QStringLiteral("format")).value_or(QStringLiteral("stl"));
    if (format != QLatin1String("stl") && format != QLatin1String("3mf"))
        throw ModelError::refused(
            QStringLiteral("format is stl or 3mf, not ") + format + QLatin1Char('.'));
    co_return json(QJsonObject {{QStringLiteral("file"), host->exportBuild(format)}});
}

QCoro::Task<QString> sendToSlicer(QJsonObject, AgentHost *host, ModelService, ToolCaller)
{
    const AgentHost::SlicerReport sent = host->sendToSlicer();
    co_return json(QJsonObject {
        {QStringLiteral("slicer"), sent.slicer},
        {QStringLiteral("printer"), sent.printer},
        {QStringLiteral("file"), sent.file},
    });
}

QCoro::Task<QString> runCommand(
    QJsonObject arguments, AgentHost *host, ModelService, ToolCaller caller)
{
    const QString command = string(arguments, QStringLiteral("command"));
    const QString folder = projectRoot(arguments, *host);
    QCoro::Task<QString> running = host->runCommand(command, folder, std::move(caller));
    const QString output = co_await std::move(running);
    co_return json(QJsonObject {
        {QStringLiteral("folder"), folder},
        {QStringLiteral("output"), output},
    });
}

QCoro::Task<QString> webSearch(QJsonObject arguments, AgentHost *host, ModelService, ToolCaller)
{
    if (!host->webSearchEnabled())
        throw ModelError::refused(QStringLiteral("Web search is off. Turn on “Let an agent "
                                                 "search the web” in Settings, External MCP, and "
                                                 "ask again."));
    const QString query = string(arguments, QStringLiteral("query"));
    const qint64 wanted = count(arguments, QStringLiteral("count"), 5, 1, 8);
    QCoro::Task<QList<SearchHit>> searching
        = WebSearch::search(query, int(wanted), host->webFetch());
    const QList<SearchHit> hits = co_await std::move(searching);
    QJsonArray results;
    for (const SearchHit &hit : hits)
        results.append(hit.toJson());
    co_return json(QJsonObject {
        {QStringLiteral("query"), query},
        {QStringLiteral("engine"), QStringLiteral("DuckDuckGo")},
        {QStringLiteral("results"), results},
    });
}

} // namespace AgentTools
