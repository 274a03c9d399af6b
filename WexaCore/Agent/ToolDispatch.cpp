/*
 * Runs a tool call by name. call() looks the name up in a fixed table and awaits the matching
 * function, which gives text only. callWithImage() sits above it: it handles the two picture tools
 * itself, so that their image is kept, and passes other names on to call(). Refusals and tool
 * failures travel as exceptions and reach the caller when it awaits the task.
 */
#include "WexaCore/Agent/ToolDispatch.h"

#include "WexaCore/Agent/AgentHost.h"
#include "WexaCore/Agent/BuildTools.h"
#include "WexaCore/Agent/FileTools.h"
#include "WexaCore/Agent/HandOffTools.h"
#include "WexaCore/Agent/LibraryTools.h"
#include "WexaCore/Agent/PaintTools.h"
#include "WexaCore/Agent/PictureTools.h"
#include "WexaCore/Agent/ToolCatalogue.h"
#include "WexaCore/Meshes/ImageFile.h"
#include "WexaCore/Support/ModelError.h"

#include <array>
#include <utility>

namespace {

// The table's length is fixed at 28. Removing a row without lowering it leaves a blank entry with
// a null function, which an empty tool name would match and call.
struct Entry
{
    QLatin1StringView name;
    AgentTools::Tool tool;
};

// Every tool of the catalogue, in its order.
constexpr std::array<Entry, 28> tools {{
    {QLatin1StringView("list_models"), AgentTools::listModels},
    {QLatin1StringView("list_builds"), AgentTools::listBuilds},
    {QLatin1StringView("set_note"), AgentTools::setNote},
    {QLatin1StringView("inspect_model"), AgentTools::inspectModel},
    {QLatin1StringView("load_model"), AgentTools::loadModel},
    {QLatin1StringView("unload_model"), AgentTools::unloadModel},
    {QLatin1StringView("set_parameter"), AgentTools::setParameter},
    {QLatin1StringView("build"), AgentTools::build},
    {QLatin1StringView("batch_build"), AgentTools::batchBuild},
    {QLatin1StringView("paint_report"), AgentTools::paintReport},
    {QLatin1StringView("paint"), AgentTools::paint},
    {QLatin1StringView("erase_paint"), AgentTools::erasePaint},
    {QLatin1StringView("status"), AgentTools::status},
    {QLatin1StringView("hide_model"), AgentTools::hideModel},
    {QLatin1StringView("show_model"), AgentTools::showModel},
    {QLatin1StringView("replace_model"), AgentTools::replaceModel},
    {QLatin1StringView("delete_model"), AgentTools::deleteModel},
    {QLatin1StringView("export_model"), AgentTools::exportModel},
    {QLatin1StringView("send_to_slicer"), AgentTools::sendToSlicer},
    {QLatin1StringView("run_command"), AgentTools::runCommand},
    {QLatin1StringView("list_files"), AgentTools::listFilesTool},
    {QLatin1StringView("read_file"), AgentTools::readFile},
    {QLatin1StringView("write_file"), AgentTools::writeFile},
    {QLatin1StringView("read_image"), AgentTools::readImage},
    {QLatin1StringView("screenshot"), AgentTools::screenshotTool},
    {QLatin1StringView("web_search"), AgentTools::webSearch},
    {QLatin1StringView("duplicate_project"), AgentTools::duplicateProject},
    {QLatin1StringView("create_project"), AgentTools::createProject},
}};

} // namespace

namespace AgentTools {

QCoro::Task<QString> call(QString name, QJsonObject arguments, AgentHost *host, ToolCaller caller)
{
    // Fetched before the lookup, so the host must not be null even when the name turns out to be
    // unknown.
    const ModelService service = host->modelService();
    for (const Entry &entry : tools) {
        // The match is exact, including case. The moves below happen only in the branch that
        // returns, so nothing moved from is read again.
        if (entry.name == name) {
            QCoro::Task<QString> running
                = entry.tool(std::move(arguments), host, service, std::move(caller));
            const QString text = co_await std::move(running);
            co_return text;
        }
    }
    throw ModelError::refused(QStringLiteral("No tool called ") + name + QStringLiteral(". Tools: ")
        + names().join(QStringLiteral(", ")));
}

QCoro::Task<ToolAnswer> callWithImage(
    QString name, QJsonObject arguments, AgentHost *host, ToolCaller caller)
{
    // These two names must be caught before call(), whose plain text result has no place for a
    // picture.
    if (name == QLatin1String("read_image"))
        co_return loadImage(arguments, *host);
    if (name == QLatin1String("screenshot")) {
        QCoro::Task<Screenshot> rendering = screenshot(std::move(arguments), host);
        const Screenshot shot = co_await std::move(rendering);
        // Only the image is taken from the encoding; the text is the one that screenshot() gave.
        co_return ToolAnswer {
            shot.text, ImageFile::encode(shot.png, QStringLiteral("preview")).image};
    }
    QCoro::Task<QString> calling
        = call(std::move(name), std::move(arguments), host, std::move(caller));
    const QString text = co_await std::move(calling);
    // No image here, even for a tool whose text mentions a picture file.
    co_return ToolAnswer {text, std::nullopt};
}

} // namespace AgentTools
