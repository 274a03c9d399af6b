// The window model's usage counts: recorded only while shared and only by a build that may
// count, sent at start and once a batch has gathered, and gone when the switch is turned off.

#include "Providers/FakeProvider.h"
#include "StudioFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Usage/TelemetryQueue.h"

#include <QFile>

using StudioTest::Home;

namespace {

QList<TelemetryEvent> events(int count)
{
    return QList<TelemetryEvent>(count,
        {QStringLiteral("tolvan"), QStringLiteral("x"), QStringLiteral("build"),
            QStringLiteral("2026-01-01"), QStringLiteral("dev"), QStringLiteral("Linux")});
}

} // namespace

class TestStudioUsage : public QObject
{
    Q_OBJECT

    std::unique_ptr<Home> m_home;
    std::unique_ptr<FakeProvider> m_endpoint;

    QString support() const { return m_home->path(QStringLiteral(".local/share/Tolvan")); }
    QString queueFile() const { return support() + QStringLiteral("/telemetry.json"); }
    QString installFile() const { return support() + QStringLiteral("/install-id"); }

    std::unique_ptr<Studio> start(bool configured)
    {
        StudioEnvironment environment = m_home->environment();
        environment.usageEndpoint = QUrl(m_endpoint->base(QStringLiteral("/v1/events")));
        environment.usageConfigured = configured;
        auto studio = std::make_unique<Studio>(environment);
        // Turns run in order: once this one has, so has every one start-up began.
        QCoro::waitFor(Telemetry(studio->telemetry()).pending());
        return studio;
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<Home>();
        m_home->skipSamples();
        m_endpoint = std::make_unique<FakeProvider>();
        m_endpoint->route
            = [](const FakeProvider::Request &) { return FakeProvider::json(204, {}); };
    }
    void cleanup()
    {
        m_endpoint.reset();
        m_home.reset();
    }

    // Start-up counts a launch and sends the queue, and only a build that may count, with
    // counts shared, keeps anything; a queue of an earlier run is dropped when they are not.
    void startUp_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("share");
        QTest::addColumn<int>("posted");
        QTest::addColumn<bool>("kept");
        QTest::newRow("this build: never configured") << false << true << 0 << true;
        QTest::newRow("configured and shared") << true << true << 1 << false;
        QTest::newRow("configured, not shared") << true << false << 0 << false;
        QTest::newRow("not configured, not shared") << false << false << 0 << false;
    }
    void startUp()
    {
        QFETCH(bool, configured);
        QFETCH(bool, share);
        QFETCH(int, posted);
        QFETCH(bool, kept);
        m_home->defaults().setBool(QStringLiteral("shareUsage"), share);
        QVERIFY(TelemetryQueue::save(queueFile(), events(5)));
        auto studio = start(configured);
        QTRY_COMPARE(m_endpoint->requests.size(), posted);
        QTRY_COMPARE(QFile::exists(queueFile()), kept);
        if (posted == 1) {
            const QByteArray body = m_endpoint->requests.first().body;
            // The five of the earlier run and this launch.
            QCOMPARE(body.count("\"kind\":\"build\""), 5);
            QCOMPARE(body.count("\"kind\":\"launch\""), 1);
            QVERIFY(QFile::exists(installFile()));
        } else {
            QCOMPARE(TelemetryQueue::load(queueFile()).size(), kept ? 5 : 0);
            QVERIFY(!QFile::exists(installFile()));
        }
    }

    void turningCountsOffDropsTheQueueAndTheIdentifier()
    {
        m_endpoint->route
            = [](const FakeProvider::Request &) { return FakeProvider::json(503, {}); };
        auto studio = start(true);
        QTRY_VERIFY(QFile::exists(installFile()));
        QCOMPARE(TelemetryQueue::load(queueFile()).size(), 1);
        studio->services().setShareUsage(false);
        QTRY_VERIFY(!QFile::exists(queueFile()));
        QTRY_VERIFY(!QFile::exists(installFile()));
        studio->services().track(QStringLiteral("build"));
        QCoro::waitFor(Telemetry(studio->telemetry()).pending());
        QVERIFY(!QFile::exists(queueFile()));
        // Back on, nothing is made until the next counted use.
        studio->services().setShareUsage(true);
        QCoro::waitFor(Telemetry(studio->telemetry()).pending());
        QVERIFY(!QFile::exists(installFile()));
        studio->services().track(QStringLiteral("export"));
        QTRY_COMPARE(TelemetryQueue::load(queueFile()).size(), 1);
        QVERIFY(QFile::exists(installFile()));
    }

    // The use that leaves a whole batch queued sends it at once; one fewer waits.
    void aWholeBatchIsSentAtOnce_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("posted");
        QTest::newRow("the 99th waits") << 98 << 0;
        QTest::newRow("the 100th is sent") << 99 << 1;
    }
    void aWholeBatchIsSentAtOnce()
    {
        QFETCH(int, before);
        QFETCH(int, posted);
        auto studio = start(true);
        QTRY_COMPARE(m_endpoint->requests.size(), 1);
        m_endpoint->requests.clear();
        QVERIFY(TelemetryQueue::save(queueFile(), events(before)));
        studio->services().track(QStringLiteral("paint"));
        QTRY_COMPARE(m_endpoint->requests.size(), posted);
        QCoro::waitFor(Telemetry(studio->telemetry()).pending());
        QTRY_COMPARE(TelemetryQueue::load(queueFile()).size(), posted ? 0 : before + 1);
        QCOMPARE(m_endpoint->requests.size(), posted);
    }
};

TOLVAN_TEST_MAIN(TestStudioUsage)
#include "tst_studiousage.moc"
