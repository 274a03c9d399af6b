#include "App/Stage/StageNotices.h"

#include "App/Stage/IncludeWarning.h"
#include "App/Studio/Studio.h"

namespace StageNotices {

namespace {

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

QList<Item> of(const Studio &studio)
{
    using Level = Notice::Level;
    QList<Item> items;
    if (const std::optional<QString> coarse = coarseText(studio.builds()))
        items.append({Level::warning, QStringLiteral("bolt"), *coarse, {}});
    const QStringList &missing = studio.scriptModel().missingIncludes();
    if (!missing.isEmpty())
        items.append({Level::warning, QStringLiteral("puzzlepiece.extension"),
            IncludeWarning::text(missing.size()), missing});
    const FitResult fit = studio.stageTools().fit();
    if (fit.message) {
        const std::optional<Printer> printer = studio.services().printers().printer();
        items.append({Level::danger, QStringLiteral("rectangle.dashed"),
            printer ? *fit.message + QStringLiteral(" on ") + printer->name : *fit.message, {}});
    }
    if (fit.wexa)
        items.append({Level::warning, QStringLiteral("square.grid.3x3"), *fit.wexa, {}});
    if (const std::optional<QString> &notice = studio.exports().exportNotice())
        items.append({Level::warning, QStringLiteral("exclamationmark.triangle"), *notice, {}});
    return items;
}

} // namespace StageNotices
