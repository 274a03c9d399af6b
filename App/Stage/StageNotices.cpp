/*
 * Turns the present state of the models into a fresh list of notice items and keeps nothing
 * between calls, so the caller can compare two lists to see whether the display must change.
 * Conditions are tested independently, so several items can stand together, and the order of the
 * appends is the order of the list.
 */
#include "App/Stage/StageNotices.h"

#include "App/Stage/IncludeWarning.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/ExportModel.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Studio/StageTools.h"

namespace StageNotices {

namespace {

// The order of the tests picks the text: an imported run gets the script's wording whatever its
// preview flag says, and previewing() matters only for a preview run that was not imported.
std::optional<QString> coarseText(const BuildsModel &builds)
{
    const std::optional<Run> &run = builds.currentRun();
    if (!run)
        return std::nullopt;
    if (run->imported)
        return QStringLiteral(
            "A set from the script: coarse, and export is off. Press Build for the final piece.");
    if (!run->preview)
        return std::nullopt;
    if (builds.previewing())
        return QStringLiteral(
            "Preview build: coarse, and export is off. Turn Preview off for the final piece.");
    return QStringLiteral(
        "A coarse card: cheap to make, and export is off. Press Build for the final piece.");
}

} // namespace

QList<Item> of(const BuildsModel &builds, const ScriptModel &script, const StageTools &tools,
    const ServiceSettings &services, const ExportModel &exports)
{
    using Level = Notice::Level;
    QList<Item> items;
    if (const std::optional<QString> coarse = coarseText(builds))
        items.append({Level::warning, QStringLiteral("bolt"), *coarse, {}});
    const QStringList &missing = script.missingIncludes();
    if (!missing.isEmpty())
        items.append({Level::warning, QStringLiteral("puzzlepiece.extension"),
            IncludeWarning::text(missing.size()), missing});
    // One fit can yield two items, since the message and the arrange limit are tested separately.
    const FitResult fit = tools.fit();
    if (fit.message) {
        // The printer may be unknown; the message then stands without the " on " and name.
        const std::optional<Printer> printer = services.printers().printer();
        items.append({Level::danger, QStringLiteral("rectangle.dashed"),
            printer ? *fit.message + QStringLiteral(" on ") + printer->name : *fit.message, {}});
    }
    if (fit.wexa)
        items.append({Level::warning, QStringLiteral("square.grid.3x3"), *fit.wexa, {}});
    if (const std::optional<QString> &notice = exports.exportNotice())
        items.append({Level::warning, QStringLiteral("exclamationmark.triangle"), *notice, {}});
    if (const std::optional<QString> &notKept = script.valuesNotKept())
        items.append({Level::danger, QStringLiteral("exclamationmark.triangle"),
            QStringLiteral("The values shown are not kept: ") + *notKept, {}});
    return items;
}

} // namespace StageNotices
