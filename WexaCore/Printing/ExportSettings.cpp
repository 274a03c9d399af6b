#include "WexaCore/Printing/ExportSettings.h"

#include "WexaCore/Printing/PrintSettingsError.h"
#include "WexaCore/Support/Json.h"

#include <QHashFunctions>
#include <QStringList>

#include <cmath>

namespace {

[[noreturn]] void refuse(const QString &reason)
{
    throw PrintSettingsError(QStringLiteral("Cannot read the print settings. %1.").arg(reason));
}

QString quoted(const char *key)
{
    return QStringLiteral("“%1”").arg(QLatin1String(key));
}

// Each reader leaves the field as it is for a missing or null key.
class Reader
{
public:
    explicit Reader(QJsonObject object)
        : m_object(std::move(object))
    { }

    void flag(const char *key, bool &field) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (absent(value))
            return;
        if (!value.isBool())
            refuse(quoted(key) + QLatin1String(" is not true or false"));
        field = value.toBool();
    }

    void text(const char *key, QString &field) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (absent(value))
            return;
        if (!value.isString())
            refuse(quoted(key) + QLatin1String(" is not text"));
        field = value.toString();
    }

    void whole(const char *key, qint64 &field) const
    {
        std::optional<qint64> read = optionalWhole(key);
        if (read)
            field = *read;
    }

    std::optional<qint64> optionalWhole(const char *key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (absent(value))
            return std::nullopt;
        const std::optional<qint64> number = Json::integer(value);
        if (!number)
            refuse(quoted(key) + QLatin1String(" is not a whole number"));
        return number;
    }

    void number(const char *key, double &field) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (absent(value))
            return;
        const std::optional<double> number = Json::finiteNumber(value);
        if (!number)
            refuse(quoted(key) + QLatin1String(" is not a number"));
        field = *number;
    }

    template <typename Choice> void choice(const char *key, Choice &field) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (absent(value))
            return;
        if (!value.isString())
            refuse(quoted(key) + QLatin1String(" is not text"));
        const std::optional<Choice> read = ExportSettings::fromRawValue<Choice>(value.toString());
        if (!read) {
            QStringList known;
            for (Choice option : ExportSettings::allCases<Choice>())
                known.append(ExportSettings::rawValue(option));
            refuse(QStringLiteral("%1 is not one of %2")
                       .arg(quoted(key), known.join(QLatin1String(", "))));
        }
        field = *read;
    }

private:
    static bool absent(const QJsonValue &value) { return value.isUndefined() || value.isNull(); }

    QJsonObject m_object;
};

} // namespace

ExportSettings ExportSettings::global() const
{
    ExportSettings copy = *this;
    copy.vase = false;
    return copy;
}

QJsonObject ExportSettings::toJson() const
{
    if (!std::isfinite(layerHeight))
        throw PrintSettingsError(QStringLiteral(
            "Cannot store the print settings because the layer height is not a finite number."));
    QJsonObject object {
        {QStringLiteral("vase"), vase},
        {QStringLiteral("supports"), rawValue(supports)},
        {QStringLiteral("colour"), colour},
        {QStringLiteral("infill"), infill},
        {QStringLiteral("layerHeight"), layerHeight},
        {QStringLiteral("pattern"), rawValue(pattern)},
        {QStringLiteral("seam"), rawValue(seam)},
        {QStringLiteral("brim"), brim},
        {QStringLiteral("filament"), rawValue(filament)},
        {QStringLiteral("topLayers"), topLayers},
        {QStringLiteral("bottomLayers"), bottomLayers},
    };
    if (walls)
        object.insert(QStringLiteral("walls"), *walls);
    return object;
}

ExportSettings ExportSettings::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        refuse(QStringLiteral("They are not a JSON object"));
    const Reader read(json.toObject());
    ExportSettings settings;
    read.flag("vase", settings.vase);
    read.choice("supports", settings.supports);
    read.text("colour", settings.colour);
    settings.walls = read.optionalWhole("walls");
    read.whole("infill", settings.infill);
    read.number("layerHeight", settings.layerHeight);
    read.choice("pattern", settings.pattern);
    read.choice("seam", settings.seam);
    read.flag("brim", settings.brim);
    read.choice("filament", settings.filament);
    read.whole("topLayers", settings.topLayers);
    read.whole("bottomLayers", settings.bottomLayers);
    return settings;
}

QString ExportSettings::rawValue(Supports value)
{
    switch (value) {
    case Supports::off:
        return QStringLiteral("off");
    case Supports::on:
        return QStringLiteral("on");
    case Supports::tree:
        return QStringLiteral("tree");
    }
    Q_UNREACHABLE();
}

QString ExportSettings::rawValue(Pattern value)
{
    switch (value) {
    case Pattern::gyroid:
        return QStringLiteral("gyroid");
    case Pattern::grid:
        return QStringLiteral("grid");
    case Pattern::cubic:
        return QStringLiteral("cubic");
    }
    Q_UNREACHABLE();
}

QString ExportSettings::rawValue(Seam value)
{
    switch (value) {
    case Seam::aligned:
        return QStringLiteral("aligned");
    case Seam::random:
        return QStringLiteral("random");
    }
    Q_UNREACHABLE();
}

QString ExportSettings::rawValue(Filament value)
{
    switch (value) {
    case Filament::pla:
        return QStringLiteral("PLA");
    case Filament::petg:
        return QStringLiteral("PETG");
    case Filament::tpu:
        return QStringLiteral("TPU");
    }
    Q_UNREACHABLE();
}

template <> QList<ExportSettings::Supports> ExportSettings::allCases()
{
    return {Supports::off, Supports::on, Supports::tree};
}

template <> QList<ExportSettings::Pattern> ExportSettings::allCases()
{
    return {Pattern::gyroid, Pattern::grid, Pattern::cubic};
}

template <> QList<ExportSettings::Seam> ExportSettings::allCases()
{
    return {Seam::aligned, Seam::random};
}

template <> QList<ExportSettings::Filament> ExportSettings::allCases()
{
    return {Filament::pla, Filament::petg, Filament::tpu};
}

template <typename Choice> std::optional<Choice> ExportSettings::fromRawValue(QStringView text)
{
    for (Choice option : allCases<Choice>()) {
        if (rawValue(option) == text)
            return option;
    }
    return std::nullopt;
}

template std::optional<ExportSettings::Supports> ExportSettings::fromRawValue(QStringView);
template std::optional<ExportSettings::Pattern> ExportSettings::fromRawValue(QStringView);
template std::optional<ExportSettings::Seam> ExportSettings::fromRawValue(QStringView);
template std::optional<ExportSettings::Filament> ExportSettings::fromRawValue(QStringView);

size_t qHash(const ExportSettings &s, size_t seed)
{
    return qHashMulti(seed, s.vase, int(s.supports), s.colour, s.walls.value_or(0),
        s.walls.has_value(), s.infill, s.layerHeight, int(s.pattern), int(s.seam), s.brim,
        int(s.filament), s.topLayers, s.bottomLayers);
}

QDebug operator<<(QDebug debug, const ExportSettings &s)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "ExportSettings(" << (s.vase ? "vase, " : "") << "supports "
                    << ExportSettings::rawValue(s.supports) << ", " << s.colour << ", walls "
                    << (s.walls ? QString::number(*s.walls) : QStringLiteral("profile"))
                    << ", infill " << s.infill << "%, layer " << s.layerHeight << ", "
                    << ExportSettings::rawValue(s.pattern) << ", "
                    << ExportSettings::rawValue(s.seam) << (s.brim ? ", brim" : "") << ", "
                    << ExportSettings::rawValue(s.filament) << ", top " << s.topLayers
                    << ", bottom " << s.bottomLayers << ')';
    return debug;
}
