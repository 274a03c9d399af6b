// The services' switches, usage counts and the MCP server, and the printers and slicers of the
// window's settings: read at start and stored after every change.

#include "App/Studio/ServiceSettings.h"

#include "App/Studio/ChangeField.h"
#include "App/Studio/SettingsWriter.h"

#include "WexaCore/Agent/MCPServer.h"
#include "WexaCore/Launch/Applications.h"
#include "WexaCore/Printing/SlicerCatalog.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

namespace {

// Both arguments are taken by value: the caller drops the task at once, and the coroutine goes on
// with its own copies even when the settings object is gone. The queue is counted only after the
// record has finished, so the new event can complete a batch.
QCoro::Task<> recordAndSend(Telemetry recorder, QString kind)
{
    auto recording = recorder.record(kind);
    co_await std::move(recording);
    auto counting = recorder.pending();
    const int pending = co_await std::move(counting);
    if (pending >= Telemetry::batchLimit) {
        auto flushing = recorder.flush();
        co_await std::move(flushing);
    }
}

} // namespace

ServiceSettings::ServiceSettings(SettingsWriter &settings, MCPServer &mcp, AgentHost &host,
    Telemetry usage, bool usageConfigured, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_mcp(mcp)
    , m_host(host)
    , m_usage(std::move(usage))
    , m_usageConfigured(usageConfigured)
{ }

// The setters do the loading, so an absent key is stored with its default at the first start, and
// a stored "off" for usage counts clears the queue again.
void ServiceSettings::readSettings()
{
    const UserDefaults &defaults = m_settings.defaults();
    // Read on the way, not written back.
    m_webSearchEnabled = defaults.boolValue(webSearchEnabledKey).value_or(false);
    setWexaLimit(defaults.boolValue(wexaLimitKey).value_or(true));
    setShareUsage(defaults.boolValue(shareUsageKey).value_or(true));
    // The port is settled before the switch, so a server switched on starts on the stored port
    // at once instead of first taking the default one.
    const qint64 port = defaults.intValue(mcpPortKey).value_or(0);
    // An absent port reads as 0 and, like a negative one, becomes 8765. There is no upper limit
    // here; syncMCP bounds the port when it starts the server.
    setMcpPort(port >= 1 ? port : defaultMcpPort);
    setMcpEnabled(defaults.boolValue(mcpEnabledKey).value_or(false));
    readPrinting();
}

void ServiceSettings::sendOrClearUsage()
{
    // While counts are shared but not configured, neither branch runs and the queue stays as it
    // is.
    if (m_shareUsage && m_usageConfigured)
        m_usage.flush();
    else if (!m_shareUsage)
        m_usage.clear();
}

void ServiceSettings::setShareUsage(bool on)
{
    changeField(this, m_shareUsage, on, &ServiceSettings::shareUsageChanged);
    m_settings.writeBool(shareUsageKey, on);
    if (!on)
        m_usage.clear();
}

void ServiceSettings::setWexaLimit(bool on)
{
    changeField(this, m_wexaLimit, on, &ServiceSettings::wexaLimitChanged);
    m_settings.writeBool(wexaLimitKey, on);
}

// An unchanged value syncs too: a server already running for the wanted port is left alone, and
// one that is not running gets another start.
void ServiceSettings::setMcpEnabled(bool on)
{
    changeField(this, m_mcpEnabled, on, &ServiceSettings::mcpEnabledChanged);
    m_settings.writeBool(mcpEnabledKey, on);
    syncMCP();
}

void ServiceSettings::setMcpPort(qint64 port)
{
    changeField(this, m_mcpPort, port, &ServiceSettings::mcpPortChanged);
    m_settings.writeInt(mcpPortKey, port);
    if (m_mcpEnabled)
        syncMCP();
}

void ServiceSettings::setWebSearchEnabled(bool on)
{
    changeField(this, m_webSearchEnabled, on, &ServiceSettings::webSearchEnabledChanged);
    m_settings.writeBool(webSearchEnabledKey, on);
}

// One start is under way at a time. A call during it only leaves a mark, and mcpStartTask calls
// again at its end with the values of that moment: going to 9000 and then 9001 during a start for
// 8765 gives one further start, for 9001, and switching off gives a stop.
void ServiceSettings::syncMCP()
{
    if (m_mcpSyncing) {
        m_mcpResync = true;
        return;
    }
    // The setting itself keeps what was entered: 80 starts the server for 1024, 70000 for 65535.
    // Without the clamp the conversion would wrap 70000 to 4464.
    const auto port = quint16(std::clamp<qint64>(m_mcpPort, 1024, 65535));
    if (!m_mcpEnabled) {
        m_mcp.stop();
        return;
    }
    if (m_mcp.running() && m_mcpStartedFor == port)
        return;
    // Set before the call, as the task runs at once up to its first suspension: a start that
    // finishes without suspending clears the flag inside the call, and setting it afterwards would
    // hold up every later sync.
    m_mcpSyncing = true;
    m_mcpStartedFor = port;
    mcpStartTask(port);
}

QCoro::Task<> ServiceSettings::mcpStartTask(quint16 port)
{
    // The start may outlast this object, so the pointer is tested after the wait before a member
    // is touched.
    QPointer<ServiceSettings> self(this);
    auto starting = m_mcp.start(&m_host, port);
    co_await std::move(starting);
    if (!self)
        co_return;
    m_mcpSyncing = false;
    if (m_mcpResync) {
        // Lowered before the call, since syncMCP may begin a new start during which the mark is
        // needed again.
        m_mcpResync = false;
        syncMCP();
    }
}

void ServiceSettings::track(const QString &kind)
{
    if (!m_shareUsage || !m_usageConfigured)
        return;
    recordAndSend(m_usage, kind);
}

void ServiceSettings::readPrinting()
{
    const UserDefaults &defaults = m_settings.defaults();
    // Anything but an object is refused by the decoder just as absent data is.
    std::optional<QByteArray> stored;
    if (const std::optional<QJsonValue> json = defaults.jsonValue(printersKey);
        json && json->isObject())
        stored = QJsonDocument(json->toObject()).toJson(QJsonDocument::Compact);
    PrinterList printers = PrinterList::decode(stored);
    // With version 1 stored and 2 in the program, the missing seeds are added and 2 is stored; a
    // seed the user deletes after that stays away until the number rises again.
    if (defaults.intValue(seedVersionKey).value_or(0) < PrinterList::seedVersion) {
        printers.addMissingSeeds();
        m_settings.writeInt(seedVersionKey, PrinterList::seedVersion);
    }
    setPrinters(printers);

    if (const std::optional<QList<Slicer>> slicers = storedSlicers()) {
        setSlicers(*slicers);
        takeStoredDefaultSlicer();
    } else {
        findSlicersTask();
    }
}

std::optional<QList<Slicer>> ServiceSettings::storedSlicers() const
{
    const std::optional<QJsonValue> json = m_settings.defaults().jsonValue(slicersKey);
    // An unreadable list counts as never stored, so readPrinting searches the machine and the
    // result replaces it.
    return json ? Slicer::listFromJson(*json) : std::nullopt;
}

QCoro::Task<> ServiceSettings::findSlicersTask()
{
    // Reading every desktop entry of the machine would hold up the first start.
    QPointer<ServiceSettings> self(this);
    auto finding
        = OffThread::run([] { return SlicerCatalog::installed(Applications::installed()); });
    const QList<Slicer> found = co_await std::move(finding);
    // A list set meanwhile is stored, and is the user's choice.
    if (!self || storedSlicers())
        co_return;
    // An empty result is stored as well, so the search is not repeated at the next start.
    setSlicers(found);
    takeStoredDefaultSlicer();
}

void ServiceSettings::takeStoredDefaultSlicer()
{
    const std::optional<QString> name = m_settings.defaults().stringValue(defaultSlicerKey);
    // A stored name wins even when it is empty or no slicer carries it. The fallback needs the
    // list, so setSlicers comes before this call.
    setDefaultSlicer(name ? *name : m_slicers.isEmpty() ? QString() : m_slicers.first().name);
}

void ServiceSettings::setPrinters(const PrinterList &printers)
{
    changeField(this, m_printers, printers, &ServiceSettings::printersChanged);
    m_settings.writeJson(printersKey, QJsonDocument::fromJson(m_printers.encoded()).object());
}

void ServiceSettings::setSlicers(const QList<Slicer> &slicers)
{
    changeField(this, m_slicers, slicers, &ServiceSettings::slicersChanged);
    m_settings.writeJson(slicersKey, Slicer::listToJson(m_slicers));
}

void ServiceSettings::setDefaultSlicer(const QString &name)
{
    changeField(this, m_defaultSlicer, name, &ServiceSettings::defaultSlicerChanged);
    m_settings.writeString(defaultSlicerKey, name);
}

void ServiceSettings::addPrinter()
{
    // The copy is changed and assigned once, so listeners get one signal, with the new printer
    // already current.
    PrinterList printers = m_printers;
    const Printer added(QUuid::createUuid(), QStringLiteral("New printer"), {220, 220, 250});
    printers.upsert(added);
    printers.select(added.id);
    setPrinters(printers);
}

void ServiceSettings::deletePrinter(const QUuid &id)
{
    PrinterList printers = m_printers;
    printers.remove(id);
    setPrinters(printers);
}

void ServiceSettings::addSlicer(const QString &path)
{
    const QFileInfo file(path);
    // Only the last extension is cut: "slicer-2.7.AppImage" gives "slicer-2.7".
    const QString name = file.completeBaseName();
    QString target = file.absoluteFilePath();
    Slicer slicer {QUuid::createUuid(), name, target};
    // A program's path is split like a command line, so one with blanks is quoted.
    if (slicer.kind() == Slicer::Kind::command && target.contains(QLatin1Char(' ')))
        slicer.target = QLatin1Char('"') + target + QLatin1Char('"');
    setSlicers(m_slicers + QList<Slicer> {slicer});
    if (m_defaultSlicer.isEmpty())
        setDefaultSlicer(name);
}

void ServiceSettings::addSlicerCommand()
{
    setSlicers(m_slicers + QList<Slicer> {{QUuid::createUuid(), QStringLiteral("Command"), {}}});
}

void ServiceSettings::deleteSlicer(const QUuid &id)
{
    QList<Slicer> slicers = m_slicers;
    slicers.removeIf([&id](const Slicer &slicer) { return slicer.id == id; });
    setSlicers(slicers);
    // The default is kept by name, not by id: of two slicers called "Command", deleting one leaves
    // the default standing. With A and B listed and A the default, deleting A makes it B.
    const bool named = std::any_of(slicers.cbegin(), slicers.cend(),
        [this](const Slicer &slicer) { return slicer.name == m_defaultSlicer; });
    if (!named)
        setDefaultSlicer(slicers.isEmpty() ? QString() : slicers.first().name);
}
