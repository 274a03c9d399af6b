#include "WexaCore/Agent/LibraryTools.h"

#include "WexaCore/Agent/AgentHost.h"
#include "WexaCore/Agent/ToolArguments.h"
#include "WexaCore/Agent/ToolResults.h"
#include "WexaCore/Agent/ToolSandbox.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/OffThread.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {

const QString lockedProject = QStringLiteral(
    "The open project is read only, so I did not open another one. Stop, tell the user the "
    "project is locked, and ask the user whether to unlock it and work there, or to create a new "
    "project.");

QJsonObject changed(const ReplaceResult &result, bool staged, const QJsonValue &backup)
{
    return QJsonObject {
        {QStringLiteral("path"), result.path},
        {QStringLiteral("applied"), result.applied},
        {QStringLiteral("staged"), staged},
        {QStringLiteral("diff"), result.diff},
        {QStringLiteral("backup"), backup},
    };
}

QJsonObject opened(const QString &path, const AgentHost &host)
{
    return QJsonObject {
        {QStringLiteral("path"), path},
        {QStringLiteral("open"), host.openPath().value_or(path)},
    };
}

} // namespace

namespace AgentTools {

QCoro::Task<QString> listModels(QJsonObject, AgentHost *, ModelService service, ToolCaller)
{
    auto listing = OffThread::run([service] { return service.list(); });
    const QList<ModelSummary> summaries = co_await std::move(listing);
    QJsonArray models;
    for (const ModelSummary &summary : summaries) {
        models.append(QJsonObject {
            {QStringLiteral("path"), summary.path},
            {QStringLiteral("name"), summary.name},
            {QStringLiteral("project"), summary.project},
            {QStringLiteral("folder"), Library::project(summary.path).id},
            {QStringLiteral("exists"), summary.exists},
            {QStringLiteral("parameters"), summary.parameters},
        });
    }
    co_return json(models);
}

QCoro::Task<QString> inspectModel(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller)
{
    const QString path = string(arguments, QStringLiteral("path"));
    // Only the host is asked on the main thread; reading, parsing and writing the answer run on
    // the pool, since a default can hold a list of a million numbers.
    const ParamValues current = host->currentValues();
    const QString status = host->statusReport().status;
    auto inspecting = OffThread::run([service, path, current, status] {
        const ModelDetail detail = service.inspect(path);
        QJsonArray parameters;
        for (const Parameter &parameter : detail.parameters) {
            QJsonObject entry {
                {QStringLiteral("name"), parameter.name},
                {QStringLiteral("label"), parameter.label()},
                {QStringLiteral("tab"), parameter.tab},
                {QStringLiteral("default"), parameter.defaultValue.display()},
                {QStringLiteral("description"), parameter.desc},
            };
            const auto value = current.constFind(parameter.name);
            if (value != current.cend())
                entry.insert(QStringLiteral("value"), value->display());
            parameters.append(entry);
        }
        return json(QJsonObject {
            {QStringLiteral("path"), detail.summary.path},
            {QStringLiteral("name"), detail.summary.name},
            {QStringLiteral("project"), detail.summary.project},
            {QStringLiteral("folder"), Library::project(detail.summary.path).id},
            {QStringLiteral("tabs"), QJsonArray::fromStringList(detail.tabs)},
            {QStringLiteral("parameters"), parameters},
            {QStringLiteral("status"), status},
        });
    });
    QString answer = co_await std::move(inspecting);
    co_return answer;
}

QCoro::Task<QString> loadModel(QJsonObject arguments, AgentHost *host, ModelService, ToolCaller)
{
    const QString path = string(arguments, QStringLiteral("path"));
    QCoro::Task<> loading = host->load(path);
    co_await std::move(loading);
    co_return json(QJsonObject {{QStringLiteral("open"), host->openPath().value_or(path)}});
}

QCoro::Task<QString> unloadModel(QJsonObject, AgentHost *host, ModelService, ToolCaller)
{
    host->unload();
    co_return json(QJsonObject {{QStringLiteral("open"), QJsonValue::Null}});
}

QCoro::Task<QString> hideModel(QJsonObject arguments, AgentHost *host, ModelService, ToolCaller)
{
    const QString path = string(arguments, QStringLiteral("path"));
    host->hide(path);
    co_return json(QJsonObject {{QStringLiteral("hidden"), path}});
}

QCoro::Task<QString> showModel(QJsonObject arguments, AgentHost *host, ModelService, ToolCaller)
{
    const QString path = string(arguments, QStringLiteral("path"));
    host->show(path);
    co_return json(QJsonObject {{QStringLiteral("shown"), path}});
}

QCoro::Task<QString> replaceModel(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller)
{
    const QString path = string(arguments, QStringLiteral("path"));
    const QString text = string(arguments, QStringLiteral("text"));
    const bool apply = flag(arguments, QStringLiteral("apply"));
    auto trying
        = OffThread::run([service, path, text] { return service.replace(path, text, false); });
    const ReplaceResult dry = co_await std::move(trying);
    if (!apply || dry.diff.isEmpty())
        co_return json(changed(dry, false, QJsonValue::Null));
    if (host->stage(text, path)) {
        auto keeping = OffThread::run([service, path]() -> std::optional<QString> {
            try {
                return service.snapshot(path);
            } catch (const TolvanError &) {
                return std::nullopt;
            }
        });
        const std::optional<QString> backup = co_await std::move(keeping);
        co_return json(changed(dry, true, orNull(backup)));
    }
    // A script the window does not show is asked about as write_file asks: the host knows its
    // editing switch and puts the question to the user for the caller.
    QCoro::Task<> asking = host->allowWrite(dry.path, text, std::move(caller));
    co_await std::move(asking);
    auto writing
        = OffThread::run([service, path, text] { return service.replace(path, text, true); });
    const ReplaceResult written = co_await std::move(writing);
    co_return json(changed(written, false, orNull(written.backup)));
}

QCoro::Task<QString> deleteModel(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller)
{
    const QString path = string(arguments, QStringLiteral("path"));
    host->checkForgettable(path);
    auto trashing = OffThread::run([service, path] { return service.trash(path); });
    const QString trashed = co_await std::move(trashing);
    try {
        host->forget(path);
    } catch (const TolvanError &) {
        // The file is in the trash already; a row that stays is the window's to tidy.
    }
    co_return json(QJsonObject {{QStringLiteral("trashed"), trashed}});
}

QCoro::Task<QString> duplicateProject(
    QJsonObject arguments, AgentHost *host, ModelService, ToolCaller)
{
    if (host->openProjectLocked())
        throw ModelError::refused(lockedProject);
    const QString source = string(arguments, QStringLiteral("source"));
    const QString name = string(arguments, QStringLiteral("name"));
    const QString folder = string(arguments, QStringLiteral("folder"));
    QString from;
    try {
        from = host->modelService().resolve(source);
    } catch (const ModelError &) {
        // Anything but a script of the library must be the folder of one of its projects, as
        // for the file tools: the copy's files become readable to the agent.
        if (!QFileInfo(source).isDir())
            throw;
        from = AgentTools::knownProject(source, *host);
    }
    QCoro::Task<QString> copying = host->duplicateProject(from, name, folder);
    const QString path = co_await std::move(copying);
    QJsonObject result = opened(path, *host);
    result.insert(QStringLiteral("editable"), true);
    co_return json(result);
}

QCoro::Task<QString> createProject(QJsonObject arguments, AgentHost *host, ModelService, ToolCaller)
{
    if (host->openProjectLocked())
        throw ModelError::refused(lockedProject);
    const QString name = string(arguments, QStringLiteral("name"));
    const QString folder = string(arguments, QStringLiteral("folder"));
    QCoro::Task<QString> creating = host->createProject(name, folder);
    const QString path = co_await std::move(creating);
    co_return json(opened(path, *host));
}

} // namespace AgentTools
