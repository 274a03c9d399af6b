#include "App/Studio/ServiceSettings.h"

#include "App/Studio/ChangeField.h"
#include "App/Studio/SettingsWriter.h"

#include "WexaCore/Agent/MCPServer.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QPointer>

#include <algorithm>

namespace {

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
    setMcpPort(port >= 1 ? port : defaultMcpPort);
    setMcpEnabled(defaults.boolValue(mcpEnabledKey).value_or(false));
    readPrinting();
}

void ServiceSettings::sendOrClearUsage()
{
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

void ServiceSettings::syncMCP()
{
    if (m_mcpSyncing) {
        m_mcpResync = true;
        return;
    }
    const auto port = quint16(std::clamp<qint64>(m_mcpPort, 1024, 65535));
    if (!m_mcpEnabled) {
        m_mcp.stop();
        return;
    }
    if (m_mcp.running() && m_mcpStartedFor == port)
        return;
    m_mcpSyncing = true;
    m_mcpStartedFor = port;
    mcpStartTask(port);
}

QCoro::Task<> ServiceSettings::mcpStartTask(quint16 port)
{
    QPointer<ServiceSettings> self(this);
    auto starting = m_mcp.start(&m_host, port);
    co_await std::move(starting);
    if (!self)
        co_return;
    m_mcpSyncing = false;
    if (m_mcpResync) {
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
