// The usage-count recorder against a real endpoint over loopback: the queue file, its cap, the
// batches and what a failed or refused upload leaves, and what clearing takes away.

#include "WexaCore/Usage/Telemetry.h"

#include "Providers/FakeProvider.h"
#include "TolvanTest.h"

#include "WexaCore/Usage/TelemetryQueue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <qcoro/qcorotask.h>

#include <sys/stat.h>

// Drives the usage recorder through its coroutines, each run to its end by QCoro::waitFor, and
// checks what reaches a local endpoint and what stays in the queue file. init() gives each test
// row a fresh folder and endpoint, and settings() ties a recorder to both and to a fixed clock.
// queue() and queued() write and read the file without the recorder, so results are judged on disk
// and not by its own account. The endpoint takes its answers from m_statuses, one per post. The
// metatype lets a flush result stand in a data column.
Q_DECLARE_METATYPE(Telemetry::Flush)

namespace {

// The recorder's clock in these tests, so the day of a recorded event is known: 2026-03-01.
const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());

// The text "(none)" keeps a file that cannot be opened apart from an empty one.
QByteArray contents(const QString &file)
{
    QFile reading(file);
    return reading.open(QIODevice::ReadOnly) ? reading.readAll() : QByteArray("(none)");
}

// QVERIFY leaves its function by a bare return, so this helper returns nothing; a failure marks
// the test failed but the caller runs on. The folder must exist already, because QFile makes none.
void write(const QString &file, const QByteArray &bytes)
{
    QFile writing(file);
    QVERIFY(writing.open(QIODevice::WriteOnly | QIODevice::Truncate));
    writing.write(bytes);
}

// Events of another program's queue, named old0, old1, ...
QList<TelemetryEvent> olderEvents(int count)
{
    QList<TelemetryEvent> events;
    // old0 is the oldest, so a kind alone shows which end of the queue was cut and where a batch
    // began.
    for (int i = 0; i < count; ++i)
        events.append(
            {QStringLiteral("tolvan"), QStringLiteral("x"), QStringLiteral("old%1").arg(i),
                QStringLiteral("2025-01-01"), QStringLiteral("0.9"), QStringLiteral("Linux")});
    return events;
}

QStringList kindsOf(const QList<TelemetryEvent> &events)
{
    QStringList kinds;
    for (const TelemetryEvent &event : events)
        kinds.append(event.kind);
    return kinds;
}

// The events of one posted body.
QList<TelemetryEvent> posted(const QByteArray &body)
{
    QList<TelemetryEvent> events;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    // A body with any key besides "events", or without it, gives an empty list and so fails the
    // caller's comparison.
    if (object.keys() != QStringList {QStringLiteral("events")})
        return events;
    // An event that cannot be read becomes a blank one instead of being dropped, so the others
    // keep their places and the mismatch shows where it lies.
    for (const QJsonValue &value : object.value(QStringLiteral("events")).toArray())
        events.append(TelemetryEvent::fromJson(value.toObject()).value_or(TelemetryEvent {}));
    return events;
}

int modeOf(const QString &file)
{
    struct stat status;
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                     : -1;
}

} // namespace

class TelemetryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<FakeProvider> m_endpoint;
    // What the endpoint answers, one status per post; 204 once they are used up.
    QList<int> m_statuses;

    // init() does not make the Tolvan folder: the recorder and TelemetryQueue::save have to, and a
    // test that writes the file raw makes it first.
    QString queueFile() const
    {
        return m_folder->path() + QStringLiteral("/Tolvan/telemetry.json");
    }
    QString installFile() const { return m_folder->path() + QStringLiteral("/Tolvan/install-id"); }

    // Call it after init(), as it reads the current folder and endpoint. Without a sender the
    // posts go to the endpoint directly; a test passes its own to act in the middle of an upload.
    Telemetry::Settings settings(Telemetry::Sender send = {}) const
    {
        return {QUrl(m_endpoint->base(QStringLiteral("/v1/events"))), QStringLiteral("tolvan"),
            QStringLiteral("1.4"), QStringLiteral("Debian GNU/Linux 12"), queueFile(),
            installFile(), [] { return noon; }, std::move(send)};
    }

    void queue(const QList<TelemetryEvent> &events)
    {
        QVERIFY(TelemetryQueue::save(queueFile(), events));
    }

    QList<TelemetryEvent> queued() const { return TelemetryQueue::load(queueFile()); }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_endpoint = std::make_unique<FakeProvider>();
        m_statuses.clear();
        // The statuses are looked up when a post arrives, so a test may set them after init().
        // With {201, 500} the first post gets 201, the second 500 and a third would get 204.
        m_endpoint->route = [this](const FakeProvider::Request &) {
            return FakeProvider::json(m_statuses.isEmpty() ? 204 : m_statuses.takeFirst(), {});
        };
    }

    void eventsQueueInOrder()
    {
        Telemetry telemetry(settings());
        QCoro::waitFor(telemetry.record(QStringLiteral("launch")));
        QCoro::waitFor(telemetry.record(QStringLiteral("build")));
        QCOMPARE(QCoro::waitFor(telemetry.pending()), 2);
        // The identifier is random, so it is read back from its file; the comparison below then
        // proves that the events carry the stored one.
        const QString install = QString::fromUtf8(contents(installFile()));
        const TelemetryEvent expected {QStringLiteral("tolvan"), install, QStringLiteral("launch"),
            QStringLiteral("2026-03-01"), QStringLiteral("1.4"),
            QStringLiteral("Debian GNU/Linux 12")};
        TelemetryEvent build = expected;
        build.kind = QStringLiteral("build");
        QCOMPARE(queued(), (QList<TelemetryEvent> {expected, build}));
        // One line, no spaces: the form other readers of the file expect.
        const QByteArray file = contents(queueFile());
        QVERIFY2(file.startsWith("[{\"") && !file.contains('\n') && !file.contains("\": ")
                && !file.contains(", \""),
            file.constData());
        // Recording only queues; nothing is sent until flush() is called.
        QVERIFY(m_endpoint->requests.isEmpty());
    }

    // The queue keeps the newest 200; a longer file from another program is read as its first
    // 200.
    void theQueueIsCapped_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("pendingBefore");
        QTest::addColumn<QString>("first");
        QTest::newRow("none") << 0 << 0 << "new";
        QTest::newRow("199, room for one more") << 199 << 199 << "old0";
        QTest::newRow("200, the oldest goes") << 200 << 200 << "old1";
        // Read as old0 to old199; adding "new" makes 201, so old0 goes and old1 to old199 plus
        // "new" remain, 200 again.
        QTest::newRow("250 written elsewhere") << 250 << 200 << "old1";
    }
    void theQueueIsCapped()
    {
        QFETCH(int, before);
        QFETCH(int, pendingBefore);
        QFETCH(QString, first);
        // Past the cap only a program of another mind writes, so the file is written raw.
        QJsonArray raw;
        for (const TelemetryEvent &event : olderEvents(before))
            raw.append(event.toJson());
        QDir().mkpath(QFileInfo(queueFile()).path());
        // With no events the file is left out altogether, so that row also covers a queue that was
        // never written.
        if (before > 0)
            write(queueFile(), QJsonDocument(raw).toJson(QJsonDocument::Compact));
        Telemetry telemetry(settings());
        QCOMPARE(QCoro::waitFor(telemetry.pending()), pendingBefore);
        QCoro::waitFor(telemetry.record(QStringLiteral("new")));
        const QList<TelemetryEvent> events = queued();
        QCOMPARE(events.size(), qMin(before + 1, Telemetry::queueLimit));
        QCOMPARE(events.first().kind, first);
        QCOMPARE(events.last().kind, QStringLiteral("new"));
    }

    void anUnreadableQueueCountsAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("[{\"app\":");
        QTest::newRow("an object") << QByteArray("{\"events\":[]}");
        // The key "os" is the one left out.
        QTest::newRow("a key missing") << QByteArray(
            R"([{"app":"tolvan","install":"x","kind":"launch","day":"d","version":"v"}])");
        QTest::newRow("a number for a text") << QByteArray(
            R"([{"app":"tolvan","install":"x","kind":1,"day":"d","version":"v","os":"o"}])");
        // Blanks after a JSON array are allowed and the event itself is good, so only the size can
        // make this file unreadable.
        QTest::newRow("over a million bytes")
            << (TelemetryQueue::encode(olderEvents(1)) + QByteArray(1000000, ' '));
    }
    void anUnreadableQueueCountsAsEmpty()
    {
        QFETCH(QByteArray, bytes);
        QDir().mkpath(QFileInfo(queueFile()).path());
        write(queueFile(), bytes);
        Telemetry telemetry(settings());
        QCOMPARE(QCoro::waitFor(telemetry.pending()), 0);
        QCOMPARE(QCoro::waitFor(telemetry.flush()),
            (Telemetry::Flush {Telemetry::Flush::Case::empty, 0}));
        QVERIFY(m_endpoint->requests.isEmpty());
        // The unreadable bytes do not block the recorder: the next event replaces them and is
        // alone in the queue.
        QCoro::waitFor(telemetry.record(QStringLiteral("launch")));
        QCOMPARE(kindsOf(queued()), QStringList {QStringLiteral("launch")});
    }

    // The queue goes out in batches of 100 until it is empty or an upload is refused; accepted
    // batches leave the file, the rest stays for the next try.
    void flushSendsInBatches_data()
    {
        QTest::addColumn<int>("queuedBefore");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<Telemetry::Flush>("outcome");
        QTest::addColumn<QList<int>>("batches");
        using Case = Telemetry::Flush::Case;
        QTest::newRow("nothing queued")
            << 0 << QList<int> {} << Telemetry::Flush {Case::empty, 0} << QList<int> {};
        // The statuses 200, 201 and 204 each appear in a row as an acceptance.
        QTest::newRow("one batch")
            << 99 << QList<int> {200} << Telemetry::Flush {Case::sent, 99} << QList<int> {99};
        QTest::newRow("two batches accepted")
            << 150 << QList<int> {204, 204} << Telemetry::Flush {Case::sent, 150}
            << QList<int> {100, 50};
        // The outcome is "sent" once one batch was accepted, and its number counts accepted events
        // only: 100 of the 150, though both batches were posted.
        QTest::newRow("the second refused")
            << 150 << QList<int> {201, 500} << Telemetry::Flush {Case::sent, 100}
            << QList<int> {100, 50};
        // A refusal ends the flush, so the remaining 50 events are not tried.
        QTest::newRow("the first refused")
            << 150 << QList<int> {500} << Telemetry::Flush {Case::failed, 0} << QList<int> {100};
        QTest::newRow("a redirect is no acceptance")
            << 20 << QList<int> {302} << Telemetry::Flush {Case::failed, 0} << QList<int> {20};
    }
    void flushSendsInBatches()
    {
        QFETCH(int, queuedBefore);
        QFETCH(QList<int>, statuses);
        QFETCH(Telemetry::Flush, outcome);
        QFETCH(QList<int>, batches);
        const QList<TelemetryEvent> events = olderEvents(queuedBefore);
        queue(events);
        m_statuses = statuses;
        Telemetry telemetry(settings());
        QCOMPARE(QCoro::waitFor(telemetry.flush()), outcome);
        QCOMPARE(m_endpoint->requests.size(), batches.size());
        // Start of the current batch within the original queue. For batches {100, 50} it is 0,
        // then 100, so the second body must hold old100 to old149. A refused batch is compared
        // too, since it was posted all the same.
        qsizetype from = 0;
        for (qsizetype i = 0; i < batches.size(); ++i) {
            const FakeProvider::Request &request = m_endpoint->requests[i];
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.path, QStringLiteral("/v1/events"));
            QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
            QCOMPARE(posted(request.body), events.mid(from, batches[i]));
            from += batches[i];
        }
        // Accepted events leave from the front: after 100 of 150 the file holds old100 to old149,
        // and after a first refusal all 150.
        QCOMPARE(queued(), events.mid(outcome.sent));
        // An empty queue has no file, not a file with an empty array: 150 sent of 150 removes it,
        // 100 sent of 150 keeps it.
        QCOMPARE(QFile::exists(queueFile()), outcome.sent < queuedBefore);
    }

    void anUnreachableEndpointKeepsTheQueue()
    {
        // Port 0 lets the system pick a free port; once the server is closed nothing listens there
        // and a connection is refused. The number is read before close(), which forgets it.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        queue(olderEvents(3));
        const QByteArray before = contents(queueFile());
        Telemetry::Settings unreachable = settings();
        unreachable.endpoint = QUrl(QStringLiteral("http://127.0.0.1:%1/v1/events").arg(port));
        Telemetry telemetry(unreachable);
        QCOMPARE(QCoro::waitFor(telemetry.flush()),
            (Telemetry::Flush {Telemetry::Flush::Case::failed, 0}));
        // Compared as bytes, so the failed upload must not change even the form of the file.
        QCOMPARE(contents(queueFile()), before);
    }

    // While an upload waits for the network the recorder goes on: an event recorded meanwhile
    // stays queued behind the sent ones, and a queue cleared meanwhile stays cleared.
    void workGoesOnWhileAnUploadWaits_data()
    {
        QTest::addColumn<bool>("clearing");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QStringList>("left");
        // The event recorded during the first upload goes out in a second one, which is
        // refused, so it is seen still queued.
        QTest::newRow("a record") << false << QList<int> {204, 500}
                                  << QStringList {QStringLiteral("paint")};
        QTest::newRow("a clear") << true << QList<int> {204} << QStringList {};
    }
    void workGoesOnWhileAnUploadWaits()
    {
        QFETCH(bool, clearing);
        QFETCH(QList<int>, statuses);
        QFETCH(QStringList, left);
        queue(olderEvents(3));
        m_statuses = statuses;
        // The sender needs the recorder, but the recorder is built from settings that already
        // contain the sender. The empty optional breaks that circle: the sender captures it now
        // and emplace() fills it before the first upload.
        auto telemetry = std::make_shared<std::optional<Telemetry>>();
        // Counted behind a pointer, because the captures of a lambda that is not mutable cannot be
        // changed.
        auto uploads = std::make_shared<int>(0);
        // The captures of a coroutine lambda live in the closure and not in the coroutine's frame,
        // so the closure has to outlive every upload; this one lasts until the test returns. The
        // URL and body are taken by value, which keeps them in the frame across each co_await.
        const Telemetry::Sender meanwhile
            = [telemetry, uploads, clearing](QUrl url, QByteArray body) -> QCoro::Task<int> {
            Telemetry &recorder = **telemetry;
            // The increment comes first in the condition, so it happens on every call, and the
            // branch below reads the raised count. Only the first upload interferes; a later one
            // just posts.
            if (++*uploads == 1 && clearing) {
                auto working = recorder.clear();
                co_await std::move(working);
            } else if (*uploads == 1) {
                auto working = recorder.record(QStringLiteral("paint"));
                co_await std::move(working);
            }
            // Posted after the clear or record has finished, so the answer arrives when the queue
            // file no longer matches the batch in flight. Removing that batch must neither drop
            // "paint" nor bring cleared events back.
            auto posting = Telemetry::post(url, body);
            const int status = co_await std::move(posting);
            co_return status;
        };
        telemetry->emplace(settings(meanwhile));
        // Both rows report 3: clearing the queue does not undo the batch already on its way, and
        // the refused "paint" is not counted.
        QCOMPARE(QCoro::waitFor((*telemetry)->flush()),
            (Telemetry::Flush {Telemetry::Flush::Case::sent, 3}));
        QCOMPARE(kindsOf(queued()), left);
        // One request in the clearing row shows that the flush found nothing more to send; two in
        // the other show that it picked up the event recorded meanwhile.
        QCOMPARE(m_endpoint->requests.size(), statuses.size());
        QCOMPARE(posted(m_endpoint->requests.first().body), olderEvents(3));
        // The sender holds the recorder; let go of both.
        telemetry->reset();
    }

    // The install identifier is made with the first event, owner-only, and the queue and the
    // identifier both go when counting is turned off; the next event starts afresh.
    void theIdentifierComesWithTheFirstEventAndGoesWithTheQueue()
    {
        Telemetry telemetry(settings());
        QCOMPARE(QCoro::waitFor(telemetry.pending()), 0);
        // Neither asking for the count nor flushing an empty queue makes an identifier; only
        // recording does.
        QCoro::waitFor(telemetry.flush());
        QVERIFY(!QFile::exists(installFile()));
        QVERIFY(!QFile::exists(queueFile()));

        QCoro::waitFor(telemetry.record(QStringLiteral("launch")));
        const QString first = QString::fromUtf8(contents(installFile()));
        // 32 hexadecimal digits and 4 hyphens.
        QCOMPARE(first.size(), 36);
        QCOMPARE(modeOf(installFile()), 0600);
        QCoro::waitFor(telemetry.record(QStringLiteral("build")));
        for (const TelemetryEvent &event : queued())
            QCOMPARE(event.install, first);

        QCoro::waitFor(telemetry.clear());
        QVERIFY(!QFile::exists(queueFile()));
        QVERIFY(!QFile::exists(installFile()));
        QCOMPARE(QCoro::waitFor(telemetry.pending()), 0);

        // The same recorder goes on after clear(), so it must not use an identifier remembered
        // from before; the new one has to differ and be the one in the event.
        QCoro::waitFor(telemetry.record(QStringLiteral("export")));
        const QString second = QString::fromUtf8(contents(installFile()));
        QCOMPARE(second.size(), 36);
        QVERIFY(second != first);
        QCOMPARE(queued().size(), 1);
        QCOMPARE(queued().first().install, second);
    }

    void theDayIsUTC_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("day");
        // 23:30 at five hours behind UTC is 04:30 UTC on the next day, 2 March.
        QTest::newRow("late evening west of UTC")
            << QDateTime(QDate(2026, 3, 1), QTime(23, 30), QTimeZone(-5 * 3600)) << "2026-03-02";
        // 00:30 at two hours ahead of UTC is 22:30 UTC on the day before, and February 2026 has 28
        // days.
        QTest::newRow("early morning east of UTC")
            << QDateTime(QDate(2026, 3, 1), QTime(0, 30), QTimeZone(2 * 3600)) << "2026-02-28";
        QTest::newRow("midnight UTC")
            << QDateTime(QDate(2026, 12, 31), QTime(0, 0), QTimeZone::utc()) << "2026-12-31";
    }
    void theDayIsUTC()
    {
        QFETCH(QDateTime, instant);
        QFETCH(QString, day);
        QCOMPARE(Telemetry::day(instant), day);
    }
};

TOLVAN_TEST_MAIN(TelemetryTest)
#include "tst_telemetry.moc"
