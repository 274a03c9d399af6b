/*
 * Reads and replaces the queue file as a whole, with encode() giving the file and the upload body
 * the same form of event. Nothing here locks the file, so a caller that loads, changes and saves
 * must keep others out in between, as Telemetry does with its turns.
 */
#include "WexaCore/Usage/TelemetryQueue.h"

#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/Json.h"
#include "WexaCore/Usage/Telemetry.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

QList<TelemetryEvent> TelemetryQueue::load(const QString &file)
{
    const QFileInfo info(file);
    // The size is checked before opening, which bounds what readAll() takes into memory.
    if (!info.isFile() || info.size() < 1 || info.size() > Telemetry::fileCap)
        return {};
    QFile reading(file);
    if (!reading.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError parsing;
    const QJsonDocument document = QJsonDocument::fromJson(reading.readAll(), &parsing);
    if (parsing.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<TelemetryEvent> events;
    for (const QJsonValue &value : document.array()) {
        const std::optional<TelemetryEvent> event
            = value.isObject() ? TelemetryEvent::fromJson(value.toObject()) : std::nullopt;
        // One bad element discards the whole list, so the next recorded event is then saved as the
        // only one.
        if (!event)
            return {};
        events.append(*event);
    }
    // Cuts from the end, keeping the oldest, while recording cuts from the front.
    if (events.size() > Telemetry::queueLimit)
        events.resize(Telemetry::queueLimit);
    return events;
}

QByteArray TelemetryQueue::encode(const QList<TelemetryEvent> &events)
{
    QJsonArray array;
    for (const TelemetryEvent &event : events)
        array.append(event.toJson());
    return Json::compact(array);
}

bool TelemetryQueue::save(const QString &file, const QList<TelemetryEvent> &events)
{
    try {
        AtomicFile::makeFolder(QFileInfo(file).absolutePath());
        if (events.isEmpty()) {
            QFile::remove(file);
            return true;
        }
        AtomicFile::write(file, encode(events));
        return true;
    } catch (const TolvanError &) {
        // Telemetry's flush stops on false; its record ignores it and the event is lost.
        return false;
    }
}
