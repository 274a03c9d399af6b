/*
 * Converts an event to and from JSON through one table that pairs each key name with a pointer to
 * its member. Both directions walk that table, so they cannot disagree on a name, and a field left
 * out of it would be neither written nor read back.
 */
#include "WexaCore/Usage/TelemetryEvent.h"

#include <array>

namespace {

using Field = QString TelemetryEvent::*;

struct Key
{
    QLatin1StringView name;
    Field field;
};

// The names are the format of both the queue file and the upload; renaming one makes fromJson()
// refuse events already stored.
constexpr std::array<Key, 6> keys {{
    {QLatin1StringView("app"), &TelemetryEvent::app},
    {QLatin1StringView("install"), &TelemetryEvent::install},
    {QLatin1StringView("kind"), &TelemetryEvent::kind},
    {QLatin1StringView("day"), &TelemetryEvent::day},
    {QLatin1StringView("version"), &TelemetryEvent::version},
    {QLatin1StringView("os"), &TelemetryEvent::os},
}};

} // namespace

QJsonObject TelemetryEvent::toJson() const
{
    QJsonObject object;
    for (const Key &key : keys)
        object.insert(key.name, this->*key.field);
    return object;
}

std::optional<TelemetryEvent> TelemetryEvent::fromJson(const QJsonObject &object)
{
    TelemetryEvent event;
    for (const Key &key : keys) {
        const QJsonValue value = object.value(key.name);
        // An absent key yields an undefined value, which fails this test as well. Keys outside the
        // table are ignored.
        if (!value.isString())
            return std::nullopt;
        event.*key.field = value.toString();
    }
    return event;
}

QDebug operator<<(QDebug debug, const TelemetryEvent &event)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "TelemetryEvent(" << event.kind << ", " << event.day << ", " << event.install
                    << ", " << event.app << ", " << event.version << ", " << event.os << ")";
    return debug;
}
