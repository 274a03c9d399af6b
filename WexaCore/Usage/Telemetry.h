#pragma once

#include "WexaCore/Support/SerialQueue.h"
#include "WexaCore/Usage/TelemetryEvent.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// The recorder of anonymous usage counts: a small queue file of events, sent in batches to the
// usage endpoint. The file is the whole state (no copy in memory), so what is on disk is always
// the truth. The install identifier is read, or made, only when an event is recorded, and goes
// with the queue when counting is turned off.
//
// Its operations run one at a time, their file work off the main thread; a flush gives up its
// turn while it waits for an upload, so events recorded meanwhile queue up behind the ones being
// sent and a clear meanwhile stays cleared. Call from the main thread. Copies share one queue and
// one line of turns; the tasks keep what they need alive, so they may outlive every copy.
class Telemetry
{
public:
    // Posts a body to the URL and answers the HTTP status (0 for an answer that is not HTTP);
    // throws when the request does not get through.
    using Sender = std::function<QCoro::Task<int>(QUrl url, QByteArray body)>;

    struct Settings
    {
        // Where batches are posted.
        QUrl endpoint;
        QString app = QStringLiteral("tolvan");
        QString version;
        QString os;
        // The queue file, telemetry.json, and the install identifier's file, install-id.
        QString queueFile;
        QString installFile;
        // The clock that dates events; the system's when empty.
        std::function<QDateTime()> now;
        // The uploader; post() when empty.
        Sender send;
    };

    // What one flush did.
    struct Flush
    {
        enum class Case { sent, empty, failed };
        Case outcome = Case::empty;
        // The events of the accepted batches.
        int sent = 0;

        friend bool operator==(const Flush &, const Flush &) = default;
    };

    // The most events the queue keeps, the newest ones, and the most one upload carries.
    static constexpr int queueLimit = 200;
    static constexpr int batchLimit = 100;
    // The queue file is read only when it holds 1 to this many bytes.
    static constexpr qint64 fileCap = 1000000;
    static constexpr int sendTimeoutMs = 10000;

    // Does no file or network work.
    explicit Telemetry(Settings settings);

    // Appends an event of the kind, dated now; a queue past the limit loses its oldest.
    // Never fails: an event that cannot be stored is lost.
    QCoro::Task<> record(QString kind);
    // Uploads the queue in batches of at most batchLimit until it is empty or an upload fails
    // (throws, or answers outside 200 to 299); the events of accepted batches leave the file.
    QCoro::Task<Flush> flush();
    // The number of events the queue file holds.
    QCoro::Task<int> pending();
    // Deletes the queue file and the install identifier.
    QCoro::Task<> clear();

    // The built-in uploader: a JSON POST with a 10-second limit, no other header.
    static QCoro::Task<int> post(QUrl url, QByteArray body);
    // The day of the instant in UTC, "yyyy-MM-dd".
    static QString day(const QDateTime &instant);
    // The body of one upload: {"events":[...]}, compact.
    static QByteArray batchBody(const QList<TelemetryEvent> &events);

private:
    struct Core
    {
        Settings settings;
        SerialQueue turns;
    };

    static QCoro::Task<> recordIn(std::shared_ptr<Core> core, QString kind);
    static QCoro::Task<Flush> flushIn(std::shared_ptr<Core> core);
    static QCoro::Task<int> pendingIn(std::shared_ptr<Core> core);
    static QCoro::Task<> clearIn(std::shared_ptr<Core> core);

    std::shared_ptr<Core> m_core;
};

QDebug operator<<(QDebug debug, const Telemetry::Flush &flush);
