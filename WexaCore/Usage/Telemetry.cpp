/*
 * Appends usage events to a queue file and uploads them from its front, oldest first. The public
 * methods hand the shared Core to static coroutines, which take a turn from its SerialQueue before
 * touching a file and do the file work through OffThread. Each load, change and save of the queue
 * must sit inside one turn, or two operations could overwrite each other's result. flushIn() takes
 * one turn to read a batch, posts it with no turn held, then takes another to drop what was
 * accepted.
 */
#include "WexaCore/Usage/Telemetry.h"

#include "WexaCore/Providers/HttpFetch.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Usage/InstallID.h"
#include "WexaCore/Usage/TelemetryQueue.h"

#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimeZone>

#include <exception>

Telemetry::Telemetry(Settings settings)
    : m_core(std::make_shared<Core>(Core {std::move(settings), {}}))
{
    // Filling the empty callbacks here lets the coroutines call them unchecked; a call on an empty
    // std::function would throw.
    if (!m_core->settings.now)
        m_core->settings.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_core->settings.send)
        m_core->settings.send = &Telemetry::post;
}

QCoro::Task<> Telemetry::record(QString kind)
{
    // The coroutine gets its own copy of the pointer, so its frame keeps the Core alive and never
    // refers back to this object.
    return recordIn(m_core, std::move(kind));
}

QCoro::Task<Telemetry::Flush> Telemetry::flush()
{
    return flushIn(m_core);
}

QCoro::Task<int> Telemetry::pending()
{
    return pendingIn(m_core);
}

QCoro::Task<> Telemetry::clear()
{
    return clearIn(m_core);
}

QString Telemetry::day(const QDateTime &instant)
{
    // The C locale keeps the digits plain whatever the user's language. 01:30 on 2 May at UTC+2 is
    // 23:30 UTC the day before, so it gives 1 May.
    return QLocale::c().toString(instant.toTimeZone(QTimeZone::utc()), u"yyyy-MM-dd");
}

QByteArray Telemetry::batchBody(const QList<TelemetryEvent> &events)
{
    return "{\"events\":" + TelemetryQueue::encode(events) + '}';
}

QCoro::Task<int> Telemetry::post(QUrl url, QByteArray body)
{
    auto session = std::make_shared<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(sendTimeoutMs);
    auto posting = HttpFetch::post(session, request, body);
    const HttpFetch::Answer answer = co_await std::move(posting);
    // With no status the answer is 0, which flushIn() treats as a failed upload.
    co_return answer.status.value_or(0);
}

QCoro::Task<> Telemetry::recordIn(std::shared_ptr<Core> core, QString kind)
{
    auto waiting = core->turns.next();
    // The turn is held by this local until the coroutine ends, so it covers the awaited file work
    // too.
    const SerialQueue::Turn turn = co_await waiting;
    const Settings &settings = core->settings;
    // The clock is read after the turn is granted, so events are dated in the order they are
    // stored. The install field stays blank until the worker fills it, since reading the
    // identifier is file work.
    TelemetryEvent event {
        settings.app, {}, kind, day(settings.now()), settings.version, settings.os};
    auto storing = OffThread::run(
        [event, queue = settings.queueFile, installFile = settings.installFile]() mutable {
            event.install = InstallID::load(installFile);
            QList<TelemetryEvent> events = TelemetryQueue::load(queue);
            events.append(event);
            // With 200 events stored, the new one makes 201 and the first is removed.
            if (events.size() > queueLimit)
                events.remove(0, events.size() - queueLimit);
            TelemetryQueue::save(queue, events);
        });
    co_await std::move(storing);
}

QCoro::Task<int> Telemetry::pendingIn(std::shared_ptr<Core> core)
{
    auto waiting = core->turns.next();
    const SerialQueue::Turn turn = co_await waiting;
    auto counting = OffThread::run(
        [queue = core->settings.queueFile] { return int(TelemetryQueue::load(queue).size()); });
    const int count = co_await std::move(counting);
    co_return count;
}

QCoro::Task<> Telemetry::clearIn(std::shared_ptr<Core> core)
{
    auto waiting = core->turns.next();
    const SerialQueue::Turn turn = co_await waiting;
    auto clearing = OffThread::run(
        [queue = core->settings.queueFile, installFile = core->settings.installFile] {
            QFile::remove(queue);
            QFile::remove(installFile);
        });
    co_await std::move(clearing);
}

QCoro::Task<Telemetry::Flush> Telemetry::flushIn(std::shared_ptr<Core> core)
{
    const QString queue = core->settings.queueFile;
    int sent = 0;
    while (true) {
        QList<TelemetryEvent> batch;
        {
            // The inner block ends this turn before the upload; held longer, it would also block
            // the second turn taken below.
            auto waiting = core->turns.next();
            const SerialQueue::Turn turn = co_await waiting;
            auto loading = OffThread::run([queue] {
                QList<TelemetryEvent> events = TelemetryQueue::load(queue);
                return events.mid(0, batchLimit);
            });
            batch = co_await std::move(loading);
        }
        if (batch.isEmpty())
            break;
        // Outside the turn: records and clears go on while the upload waits for the network.
        int status = 0;
        try {
            auto sending = core->settings.send(core->settings.endpoint, batchBody(batch));
            status = co_await std::move(sending);
        } catch (const std::exception &) {
            break;
        }
        // A refused batch, like one whose post threw, is still in the file for a later flush.
        if (status < 200 || status > 299)
            break;
        // The file is read again: what was recorded meanwhile stays behind the sent events,
        // and a queue cleared meanwhile stays cleared.
        auto waiting = core->turns.next();
        const SerialQueue::Turn turn = co_await waiting;
        auto removing = OffThread::run([queue, count = batch.size()] {
            QList<TelemetryEvent> current = TelemetryQueue::load(queue);
            // Sent events are dropped by count from the front. With 80 sent and 30 appended
            // meanwhile, 110 are loaded and 30 written back; qMin() keeps the count within a queue
            // that has become shorter.
            current.remove(0, qMin(current.size(), count));
            return TelemetryQueue::save(queue, current);
        });
        const bool removed = co_await std::move(removing);
        // Going on after a failed save would load and post the same batch again.
        if (!removed)
            break;
        sent += int(batch.size());
    }
    // One accepted batch is enough for this outcome: if 200 events are queued and the second
    // upload fails, the answer is sent with 100.
    if (sent > 0)
        co_return Flush {Flush::Case::sent, sent};
    // pendingIn() takes a turn of its own, which works because leaving the loop has released the
    // last one.
    auto counting = pendingIn(core);
    const int left = co_await std::move(counting);
    co_return Flush {left == 0 ? Flush::Case::empty : Flush::Case::failed, 0};
}

QDebug operator<<(QDebug debug, const Telemetry::Flush &flush)
{
    // Indexed by the enum's value, so the order must follow Flush::Case.
    static const char *const names[] = {"sent", "empty", "failed"};
    QDebugStateSaver saver(debug);
    debug.nospace() << "Flush(" << names[int(flush.outcome)] << ", " << flush.sent << ")";
    return debug;
}
