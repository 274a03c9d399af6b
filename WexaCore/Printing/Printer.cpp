#include "WexaCore/Printing/Printer.h"

#include "WexaCore/Support/Json.h"

#include <QHashFunctions>
#include <QJsonArray>

#include <array>
#include <cmath>

namespace {

// A key that may be missing or null and then reads as the fallback; any other non-text value
// refuses the printer.
std::optional<QString> optionalText(const QJsonValue &json, const QString &fallback)
{
    if (json.isUndefined() || json.isNull())
        return fallback;
    if (!json.isString())
        return std::nullopt;
    return json.toString();
}

std::optional<QList<double>> numbers(const QJsonValue &json)
{
    if (!json.isArray())
        return std::nullopt;
    QList<double> values;
    for (const QJsonValue &element : json.toArray()) {
        if (!element.isDouble())
            return std::nullopt;
        values.append(element.toDouble());
    }
    return values;
}

} // namespace

Printer::Printer(QUuid id, QString name, const QList<double> &bed, QString slicer, QString icon)
    : id(id)
    , name(std::move(name))
    , bed(three(bed))
    , slicer(std::move(slicer))
    , icon(std::move(icon))
{ }

QList<double> Printer::three(const QList<double> &bed)
{
    QList<double> result(3, 0.0);
    for (qsizetype axis = 0; axis < 3 && axis < bed.size(); ++axis) {
        const double value = bed[axis];
        if (std::isfinite(value) && value > 0)
            result[axis] = value;
    }
    return result;
}

const QList<Printer> &Printer::seeds()
{
    struct Seed
    {
        const char *name;
        double width;
        double depth;
        double height;
    };
    static constexpr std::array<Seed, 15> table {{
        {"Bambu A1 mini", 180, 180, 180},
        {"Bambu A1", 256, 256, 256},
        {"Bambu P1S / X1C", 256, 256, 256},
        {"Bambu H2S", 340, 320, 340},
        {"Prusa MK4S", 250, 210, 220},
        {"Prusa Core One", 250, 220, 270},
        {"Prusa XL", 360, 360, 360},
        {"Creality K1C", 220, 220, 250},
        {"Creality K2 Plus", 350, 350, 350},
        {"Elegoo Neptune 4 Pro", 225, 225, 265},
        {"Elegoo Saturn 4 Ultra", 218, 123, 220},
        {"Anycubic Kobra 3", 250, 250, 260},
        {"Anycubic Photon Mono M7", 223, 126, 230},
        {"Qidi Plus4", 305, 305, 280},
        {"Voron 2.4 350", 350, 350, 330},
    }};
    // A function-local static is built once, and concurrent first callers wait for it.
    static const QList<Printer> catalogue = [] {
        QList<Printer> printers;
        for (const Seed &seed : table)
            printers.append(Printer(QUuid::createUuid(), QString::fromUtf8(seed.name),
                {seed.width, seed.depth, seed.height}));
        return printers;
    }();
    return catalogue;
}

QJsonObject Printer::toJson() const
{
    QJsonArray size;
    // A bed edited in place may hold anything. A NaN would be written as null, which refuses the
    // whole list on the next read, so the bed is written as reading would make it.
    for (double value : three(bed))
        size.append(value);
    return {
        {QStringLiteral("id"), Json::uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("bed"), size},
        {QStringLiteral("slicer"), slicer},
        {QStringLiteral("icon"), icon},
    };
}

std::optional<Printer> Printer::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const std::optional<QUuid> id = Json::uuid(object.value(QLatin1String("id")));
    const QJsonValue name = object.value(QLatin1String("name"));
    const std::optional<QList<double>> bed = numbers(object.value(QLatin1String("bed")));
    const std::optional<QString> slicer
        = optionalText(object.value(QLatin1String("slicer")), QString());
    const std::optional<QString> icon
        = optionalText(object.value(QLatin1String("icon")), defaultIcon);
    if (!id || !name.isString() || !bed || !slicer || !icon)
        return std::nullopt;
    return Printer(*id, name.toString(), *bed, *slicer, *icon);
}

size_t qHash(const Printer &printer, size_t seed)
{
    return qHashMulti(seed, printer.id, printer.name,
        qHashRange(printer.bed.begin(), printer.bed.end()), printer.slicer, printer.icon);
}

QDebug operator<<(QDebug debug, const Printer &printer)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "Printer(" << Json::uuidText(printer.id) << ", " << printer.name << ", "
                    << printer.bed << ", slicer " << printer.slicer << ", " << printer.icon << ')';
    return debug;
}
