#include "WexaCore/Agent/BuildTools.h"

#include "WexaCore/Agent/AgentHost.h"
#include "WexaCore/Agent/ToolArguments.h"
#include "WexaCore/Agent/ToolResults.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Support/Json.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/OffThread.h"

#include <QJsonArray>

#include <algorithm>

namespace {

QJsonObject displayValues(const ParamValues &values)
{
    QJsonObject result;
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        result.insert(value.key(), value->display());
    return result;
}

// A kept build's values; a long one kept apart is described rather than read back and spelled
// out in full.
QJsonObject displayValues(const Run &run)
{
    QJsonObject result = displayValues(run.values);
    for (auto value = run.storedValues.cbegin(); value != run.storedValues.cend(); ++value)
        result.insert(value.key(), value->display());
    return result;
}

QJsonArray doubles(const QList<double> &values)
{
    QJsonArray result;
    for (double value : values)
        result.append(value);
    return result;
}

QJsonObject reportJSON(const BuildReport &report)
{
    return QJsonObject {
        {QStringLiteral("status"), report.status},
        {QStringLiteral("duration"), report.duration},
        {QStringLiteral("size"), doubles(report.size)},
        {QStringLiteral("triangles"), report.triangles},
        {QStringLiteral("log"), AgentTools::logTail(report.log)},
    };
}

QJsonObject keptBuild(const Run &run, const RunStore &store)
{
    QJsonArray exports;
    for (const ExportRecord &record : run.exports) {
        exports.append(QJsonObject {
            {QStringLiteral("format"), record.format},
            {QStringLiteral("date"), AgentTools::iso(record.date)},
            {QStringLiteral("path"), record.path},
        });
    }
    return QJsonObject {
        {QStringLiteral("id"), Json::uuidText(run.id)},
        {QStringLiteral("date"), AgentTools::iso(run.date)},
        {QStringLiteral("seconds"), run.duration},
        {QStringLiteral("size"), doubles(run.size)},
        {QStringLiteral("triangles"), run.triangleCount},
        {QStringLiteral("note"), AgentTools::orNull(run.note)},
        {QStringLiteral("values"), displayValues(run)},
        {QStringLiteral("mesh"), store.stlURL(run)},
        {QStringLiteral("thumbnail"), store.thumbnailURL(run)},
        {QStringLiteral("exports"), exports},
    };
}

std::optional<Run> runWithId(const RunStore &store, const QString &script, const QString &id)
{
    for (const Run &run : store.list(script)) {
        if (Json::uuidText(run.id) == id)
            return run;
    }
    return std::nullopt;
}

BatchPlan batchPlan(const QJsonObject &arguments, const AgentHost &host)
{
    const QJsonValue values = arguments.value(QStringLiteral("values"));
    if (!values.isObject() || values.toObject().isEmpty())
        throw ModelError::refused(QStringLiteral(
            "batch_build needs values: a parameter name mapped to an array of values."));
    const QJsonObject byName = values.toObject();
    // QJsonObject keeps its keys sorted, so the first name varies slowest.
    QList<BatchPlan::Axis> axes;
    for (auto axis = byName.constBegin(); axis != byName.constEnd(); ++axis) {
        if (!axis->isArray() || axis->toArray().isEmpty())
            throw ModelError::refused(QStringLiteral("batch_build: ") + axis.key()
                + QStringLiteral(" needs at least one value."));
        QList<ParamValue> list;
        for (const QJsonValue &value : axis->toArray())
            list.append(AgentTools::paramValue(value));
        axes.append(BatchPlan::Axis {axis.key(), list});
    }
    return BatchPlan(axes, host.currentValues());
}

} // namespace

namespace AgentTools {

QCoro::Task<QString> listBuilds(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller)
{
    const QString path
        = optionalText(arguments, QStringLiteral("path")).value_or(QString()).trimmed();
    const qint64 limit = count(arguments, QStringLiteral("limit"), 20, 1, 100);
    auto listing = OffThread::run([service] { return service.list(); });
    QList<ModelSummary> summaries = co_await std::move(listing);
    if (!path.isEmpty()) {
        summaries.removeIf([&path](const ModelSummary &summary) {
            return summary.path != path && summary.project != path && summary.name != path;
        });
        if (summaries.isEmpty())
            throw ModelError::refused(QStringLiteral("No model matches ") + path
                + QStringLiteral(". Call list_models for the paths."));
    }
    const RunStore store = host->runStore();
    QJsonArray projects;
    for (const ModelSummary &summary : summaries) {
        const QList<Run> runs = store.list(summary.path);
        if (runs.isEmpty())
            continue;
        QJsonArray builds;
        for (const Run &run : runs.first(std::min<qsizetype>(limit, runs.size())))
            builds.append(keptBuild(run, store));
        const Library::Place place = Library::project(summary.path);
        projects.append(QJsonObject {
            {QStringLiteral("project"), summary.project},
            {QStringLiteral("folder"), place.id},
            {QStringLiteral("library"), place.folder},
            {QStringLiteral("script"), summary.path},
            {QStringLiteral("exists"), summary.exists},
            {QStringLiteral("builds_total"), runs.size()},
            {QStringLiteral("builds"), builds},
        });
    }
    co_return json(QJsonObject {{QStringLiteral("projects"), projects}});
}

QCoro::Task<QString> setNote(QJsonObject arguments, AgentHost *host, ModelService, ToolCaller)
{
    const QString path = string(arguments, QStringLiteral("path"));
    const QString id = string(arguments, QStringLiteral("id"));
    const QString text = optionalText(arguments, QStringLiteral("text")).value_or(QString());
    const RunStore store = host->runStore();
    const std::optional<Run> run = runWithId(store, path, id);
    if (!run)
        throw ModelError::refused(QStringLiteral("No build ") + id + QStringLiteral(" for ") + path
            + QStringLiteral(". Call list_builds for the ids."));
    store.setNote(*run, text);
    const std::optional<Run> stored = runWithId(store, path, id);
    co_return json(QJsonObject {
        {QStringLiteral("id"), id},
        {QStringLiteral("note"), orNull(stored ? stored->note : std::nullopt)},
    });
}

QCoro::Task<QString> setParameter(
    QJsonObject arguments, AgentHost *host, ModelService, ToolCaller caller)
{
    const QString name = string(arguments, QStringLiteral("name"));
    if (!arguments.contains(QStringLiteral("value")))
        throw ModelError::refused(QStringLiteral("set_parameter needs a value."));
    const std::optional<QString> notKept
        = host->setParameter(name, paramValue(arguments.value(QStringLiteral("value"))));
    QCoro::Task<BuildReport> building = host->build(std::move(caller));
    const BuildReport report = co_await std::move(building);
    QJsonObject result = reportJSON(report);
    result.insert(QStringLiteral("name"), name);
    // The value builds but is not kept beside the script, so it is gone after a restart.
    if (notKept)
        result.insert(QStringLiteral("not_kept"), *notKept);
    co_return json(result);
}

QCoro::Task<QString> build(QJsonObject, AgentHost *host, ModelService, ToolCaller caller)
{
    QCoro::Task<BuildReport> building = host->build(std::move(caller));
    const BuildReport report = co_await std::move(building);
    co_return json(reportJSON(report));
}

QCoro::Task<QString> batchBuild(QJsonObject arguments, AgentHost *host, ModelService, ToolCaller)
{
    const BatchPlan plan = batchPlan(arguments, *host);
    QCoro::Task<BatchOutcome> running = host->buildBatch(plan);
    const BatchOutcome outcome = co_await std::move(running);
    const RunStore store = host->runStore();
    QJsonArray builds;
    for (const Run &run : outcome.runs) {
        builds.append(QJsonObject {
            {QStringLiteral("id"), Json::uuidText(run.id)},
            {QStringLiteral("name"), run.name.value_or(QString())},
            {QStringLiteral("values"), displayValues(run.values)},
            {QStringLiteral("triangles"), run.triangleCount},
            {QStringLiteral("mesh"), store.stlURL(run)},
        });
    }
    co_return json(QJsonObject {
        {QStringLiteral("stack"), plan.name()},
        {QStringLiteral("asked"), plan.count()},
        {QStringLiteral("built"), outcome.runs.size()},
        {QStringLiteral("values"), QJsonArray::fromStringList(plan.labels())},
        {QStringLiteral("builds"), builds},
        {QStringLiteral("failure"), orNull(outcome.failure)},
        {QStringLiteral("cancelled"), outcome.cancelled},
        {QStringLiteral("log"), logTail(outcome.log)},
    });
}

QCoro::Task<QString> status(QJsonObject, AgentHost *host, ModelService, ToolCaller)
{
    const AgentHost::StatusReport report = host->statusReport();
    co_return json(QJsonObject {
        {QStringLiteral("status"), report.status},
        {QStringLiteral("log"), logTail(report.log)},
    });
}

} // namespace AgentTools
