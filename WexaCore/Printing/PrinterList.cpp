#include "WexaCore/Printing/PrinterList.h"

#include "WexaCore/Support/Json.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

bool holds(const QList<Printer> &items, const QUuid &id)
{
    return std::any_of(
        items.begin(), items.end(), [&id](const Printer &printer) { return printer.id == id; });
}

std::optional<QUuid> firstId(const QList<Printer> &items)
{
    return items.isEmpty() ? std::nullopt : std::optional(items.first().id);
}

std::optional<PrinterList> read(const QByteArray &data)
{
    const std::optional<QJsonObject> object = Json::parseObject(data);
    if (!object)
        return std::nullopt;
    const QJsonValue items = object->value(QLatin1String("items"));
    if (!items.isArray())
        return std::nullopt;
    QList<Printer> printers;
    for (const QJsonValue &element : items.toArray()) {
        std::optional<Printer> printer = Printer::fromJson(element);
        if (!printer)
            return std::nullopt;
        printers.append(std::move(*printer));
    }
    const QJsonValue current = object->value(QLatin1String("current"));
    std::optional<QUuid> currentId;
    if (!current.isUndefined() && !current.isNull()) {
        currentId = Json::uuid(current);
        if (!currentId)
            return std::nullopt;
    }
    return PrinterList(std::move(printers), currentId);
}

} // namespace

PrinterList::PrinterList()
    : PrinterList(Printer::seeds(), std::nullopt)
{ }

PrinterList::PrinterList(QList<Printer> items, std::optional<QUuid> current)
    : items(std::move(items))
    , current(current)
{
    if (!this->current || !holds(this->items, *this->current))
        this->current = firstId(this->items);
}

std::optional<Printer> PrinterList::printer() const
{
    for (const Printer &item : items) {
        if (current && item.id == *current)
            return item;
    }
    return items.isEmpty() ? std::nullopt : std::optional(items.first());
}

void PrinterList::select(const std::optional<QUuid> &id)
{
    current = id && holds(items, *id) ? id : firstId(items);
}

void PrinterList::upsert(const Printer &printer)
{
    const auto found = std::find_if(items.begin(), items.end(),
        [&printer](const Printer &item) { return item.id == printer.id; });
    if (found != items.end())
        *found = printer;
    else
        items.append(printer);
    if (!current)
        current = printer.id;
}

void PrinterList::remove(const QUuid &id)
{
    items.removeIf([&id](const Printer &item) { return item.id == id; });
    if (current && *current == id)
        current = firstId(items);
}

void PrinterList::addMissingSeeds()
{
    for (const Printer &seed : Printer::seeds()) {
        const bool named = std::any_of(items.begin(), items.end(),
            [&seed](const Printer &item) { return item.name == seed.name; });
        if (!named)
            items.append(seed);
    }
}

PrinterList PrinterList::decode(const std::optional<QByteArray> &data)
{
    if (data) {
        if (std::optional<PrinterList> list = read(*data))
            return std::move(*list);
    }
    return PrinterList();
}

QByteArray PrinterList::encoded() const
{
    QJsonArray printers;
    for (const Printer &printer : items)
        printers.append(printer.toJson());
    QJsonObject object {{QStringLiteral("items"), printers}};
    if (current)
        object.insert(QStringLiteral("current"), Json::uuidText(*current));
    return Json::compact(object);
}

size_t qHash(const PrinterList &list, size_t seed)
{
    return qHashMulti(seed, qHashRange(list.items.begin(), list.items.end()),
        list.current ? qHash(*list.current) : size_t(0x9e3779b9));
}

QDebug operator<<(QDebug debug, const PrinterList &list)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "PrinterList(" << list.items << ", current "
                    << (list.current ? Json::uuidText(*list.current) : QStringLiteral("none"))
                    << ')';
    return debug;
}
