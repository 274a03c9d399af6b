/*
 * Reads, applies and erases paint on the current build through the host, and answers each time
 * with the same JSON summary. Arguments are checked in full before the host is asked to paint, so
 * a refused call changes nothing. The solid indices in the summary are the ones a later paint call
 * names as its target.
 */
#include "WexaCore/Agent/PaintTools.h"

#include "WexaCore/Agent/AgentHost.h"
#include "WexaCore/Agent/ToolResults.h"
#include "WexaCore/Support/ModelError.h"

#include <QJsonArray>

#include <cmath>

namespace {

QJsonArray triple(const std::array<double, 3> &values)
{
    return QJsonArray {values[0], values[1], values[2]};
}

QJsonObject paintJSON(const PaintSummary &summary)
{
    QJsonArray palette;
    for (const RGB &colour : summary.palette)
        palette.append(colour.hex());
    QJsonArray solids;
    for (const PaintSolid &solid : summary.solids) {
        solids.append(QJsonObject {
            {QStringLiteral("index"), solid.index},
            {QStringLiteral("triangles"), solid.triangles},
            {QStringLiteral("size"), triple(solid.size)},
            {QStringLiteral("centre"), triple(solid.centre)},
            {QStringLiteral("colour"),
                solid.colour ? QJsonValue(solid.colour->hex()) : QJsonValue(QJsonValue::Null)},
        });
    }
    return QJsonObject {
        {QStringLiteral("triangles"), summary.triangleCount},
        {QStringLiteral("palette"), palette},
        {QStringLiteral("has_paint"), summary.hasPaint},
        {QStringLiteral("solids"), solids},
    };
}

// A missing value, one that is not a string and text that fromHex does not take all give nullopt,
// and the caller decides what that means.
std::optional<RGB> colourText(const QJsonValue &value)
{
    return value.isString() ? RGB::fromHex(value.toString()) : std::nullopt;
}

// The one target of a paint call: solids first, then scope, then replace.
PaintTarget target(const QJsonObject &arguments)
{
    const QJsonValue solids = arguments.value(QStringLiteral("solids"));
    // A value that is not an array is passed over and the search goes on with scope. An array
    // decides the call: a bad element throws even when a scope is given as well.
    if (solids.isArray()) {
        std::vector<qint64> indices;
        for (const QJsonValue &element : solids.toArray()) {
            // Fractions are cut off, so 2.7 becomes 2, and anything but a number becomes -1. The
            // upper limit lies below 2^53, where a double still holds every whole number exactly,
            // and keeps the cast to qint64 in range. Whether a solid with that index exists is not
            // checked here.
            const double whole = element.isDouble() ? std::trunc(element.toDouble()) : -1;
            if (!element.isDouble() || !std::isfinite(whole) || whole < 0 || whole > 9e15)
                throw ModelError::refused(
                    QStringLiteral("paint: solids are index numbers from paint_report."));
            indices.push_back(qint64(whole));
        }
        // Refused here so that an empty list is never taken to mean everything.
        if (indices.empty())
            throw ModelError::refused(
                QStringLiteral("paint: solids is empty. Omit it to paint everything."));
        return PaintTargets::Solids {indices};
    }
    const QJsonValue scope = arguments.value(QStringLiteral("scope"));
    if (scope.isString()) {
        // Letter case does not matter: "All" works like "all". Any other word throws, even when
        // replace is given too.
        const QString word = scope.toString().toLower();
        if (word == QLatin1String("all"))
            return PaintTargets::All {};
        if (word == QLatin1String("unpainted"))
            return PaintTargets::Unpainted {};
        throw ModelError::refused(QStringLiteral("paint: scope is all or unpainted."));
    }
    // A replace value that is not a colour ends in the same refusal as having no target.
    if (const std::optional<RGB> colour = colourText(arguments.value(QStringLiteral("replace"))))
        return PaintTargets::Replace {*colour};
    throw ModelError::refused(
        QStringLiteral("paint needs one target: solids, scope all/unpainted, or replace."));
}

} // namespace

namespace AgentTools {

QCoro::Task<QString> paintReport(QJsonObject, AgentHost *host, ModelService, ToolCaller)
{
    QCoro::Task<PaintSummary> reading = host->paintSummary();
    const PaintSummary summary = co_await std::move(reading);
    co_return json(paintJSON(summary));
}

QCoro::Task<QString> paint(QJsonObject arguments, AgentHost *host, ModelService, ToolCaller)
{
    const std::optional<RGB> colour = colourText(arguments.value(QStringLiteral("colour")));
    if (!colour)
        throw ModelError::refused(QStringLiteral("paint needs a colour like #RRGGBB."));
    // The target is worked out before applyPaint is entered, so its refusals come before any
    // painting.
    QCoro::Task<PaintSummary> painting = host->applyPaint(*colour, target(arguments));
    const PaintSummary summary = co_await std::move(painting);
    QJsonObject result = paintJSON(summary);
    // Adds the colour as parsed and written out again, which may be spelled differently from the
    // argument.
    result.insert(QStringLiteral("colour"), colour->hex());
    co_return json(result);
}

QCoro::Task<QString> erasePaint(QJsonObject, AgentHost *host, ModelService, ToolCaller)
{
    co_return json(paintJSON(host->erasePaintColours()));
}

} // namespace AgentTools
