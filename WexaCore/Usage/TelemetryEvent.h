#pragma once

#include <QDebug>
#include <QJsonObject>
#include <QString>

#include <optional>

// One counted event: what kind it was, the day and the program, and nothing of the user's work
// (no file name, path, value or error text). Every field is fixed when the event is made.
struct TelemetryEvent
{
    QString app;
    QString install;
    QString kind;
    // "yyyy-MM-dd" in UTC.
    QString day;
    QString version;
    QString os;

    // An object with exactly the six keys, each a string.
    QJsonObject toJson() const;
    // Nothing when a key is missing or holds anything but a string.
    static std::optional<TelemetryEvent> fromJson(const QJsonObject &object);

    friend bool operator==(const TelemetryEvent &, const TelemetryEvent &) = default;
};

QDebug operator<<(QDebug debug, const TelemetryEvent &event);
