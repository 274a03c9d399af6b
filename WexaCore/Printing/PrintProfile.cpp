#include "WexaCore/Printing/PrintProfile.h"

#include "WexaCore/Meshes/RGB.h"
#include "WexaCore/Support/Json.h"

#include <QJsonArray>

#include <array>
#include <charconv>
#include <cmath>

namespace {

// Three decimals, then no trailing zeros and no bare point: 0.2, 0.08, 1, 0.123.
QString number(double value)
{
    std::array<char, 400> buffer {};
    const auto result = std::to_chars(
        buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 3);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString decimal(qint64 value)
{
    return QString::number(value);
}

// As many copies of the text as the profile has filament slots under the key, at least one.
void fillSlots(QJsonObject &object, const QString &key, const QString &text)
{
    const QJsonValue held = object.value(key);
    const qsizetype slots = held.isArray() && !held.toArray().isEmpty() ? held.toArray().size() : 1;
    QJsonArray values;
    for (qsizetype i = 0; i < slots; ++i)
        values.append(text);
    object.insert(key, values);
}

} // namespace

namespace PrintProfile {

BambuProfile applying(const BambuProfile &profile, const ExportSettings &s)
{
    std::optional<QJsonObject> object = Json::parseObject(profile.settings.toUtf8());
    if (!object)
        return profile;
    const auto set = [&object](const char *key, const QString &value) {
        object->insert(QLatin1String(key), value);
    };
    if (std::isfinite(s.layerHeight))
        set("layer_height", number(s.layerHeight));
    set("sparse_infill_density", decimal(s.infill) + QLatin1Char('%'));
    set("sparse_infill_pattern", ExportSettings::rawValue(s.pattern));
    set("seam_position", ExportSettings::rawValue(s.seam));
    set("brim_type", s.brim ? QStringLiteral("auto_brim") : QStringLiteral("no_brim"));
    set("top_shell_layers", decimal(s.topLayers));
    set("bottom_shell_layers", decimal(s.bottomLayers));
    if (s.walls)
        set("wall_loops", decimal(*s.walls));
    set("enable_support",
        s.supports == ExportSettings::Supports::off ? QStringLiteral("0") : QStringLiteral("1"));
    if (s.supports == ExportSettings::Supports::on)
        set("support_type", QStringLiteral("normal(auto)"));
    else if (s.supports == ExportSettings::Supports::tree)
        set("support_type", QStringLiteral("tree(auto)"));
    fillSlots(*object, QStringLiteral("filament_type"), ExportSettings::rawValue(s.filament));
    if (const std::optional<RGB> colour = RGB::fromHex(s.colour))
        fillSlots(*object, QStringLiteral("filament_colour"), colour->hex());

    const BambuProfile applied(
        QString::fromUtf8(Json::pretty(*object)), profile.version, profile.bed);
    return s.vase ? applied.vase() : applied;
}

} // namespace PrintProfile
