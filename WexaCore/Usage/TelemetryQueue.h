#pragma once

#include "WexaCore/Usage/TelemetryEvent.h"

#include <QList>
#include <QString>

// The queue file of the usage counts: a compact JSON array of events, oldest first, present only
// while it holds an event. Blocking file work: call it off the main thread.
namespace TelemetryQueue {

// The events of the file, at most the first queueLimit; none when the file is missing, empty,
// over the size cap, unreadable or not an array of whole events.
QList<TelemetryEvent> load(const QString &file);
// Writes the events atomically, or deletes the file for none; false when the file could not
// be made to match.
bool save(const QString &file, const QList<TelemetryEvent> &events);
// The compact JSON array of the events.
QByteArray encode(const QList<TelemetryEvent> &events);

} // namespace TelemetryQueue
