#pragma once

#include "App/Studio/StudioEnvironment.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

class SettingsWriter;

// The services the window drives and their switches: anonymous usage counts, the local MCP
// server, the agent's limits and its web search. Each assignment writes its key at once, also of
// an unchanged value; a change signal is sent only for a real change. Main thread only.
class ServiceSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shareUsage READ shareUsage WRITE setShareUsage NOTIFY shareUsageChanged)
    Q_PROPERTY(bool wexaLimit READ wexaLimit WRITE setWexaLimit NOTIFY wexaLimitChanged)
    Q_PROPERTY(bool mcpEnabled READ mcpEnabled WRITE setMcpEnabled NOTIFY mcpEnabledChanged)
    Q_PROPERTY(qint64 mcpPort READ mcpPort WRITE setMcpPort NOTIFY mcpPortChanged)
    Q_PROPERTY(bool webSearchEnabled READ webSearchEnabled WRITE setWebSearchEnabled NOTIFY
            webSearchEnabledChanged)

public:
    static constexpr quint16 defaultMcpPort = 8765;

    // The services are not owned; they outlive this object.
    ServiceSettings(
        SettingsWriter &settings, McpService *mcp, UsageRecorder *usage, QObject *parent = nullptr);

    // Start-up: reads the switches (web search without writing it back), then the usage counts
    // are sent or cleared as the switch says.
    void readSettings();
    void sendOrClearUsage();

    bool shareUsage() const { return m_shareUsage; }
    void setShareUsage(bool on);
    bool wexaLimit() const { return m_wexaLimit; }
    void setWexaLimit(bool on);
    bool mcpEnabled() const { return m_mcpEnabled; }
    void setMcpEnabled(bool on);
    qint64 mcpPort() const { return m_mcpPort; }
    void setMcpPort(qint64 port);
    bool webSearchEnabled() const { return m_webSearchEnabled; }
    void setWebSearchEnabled(bool on);

    // Counts one use of a kind while counts are shared.
    void track(const QString &kind);
    // Brings the server in line with the switch and port; a start under way is followed by one
    // more when the settings changed meanwhile.
    void syncMCP();

Q_SIGNALS:
    void shareUsageChanged();
    void wexaLimitChanged();
    void mcpEnabledChanged();
    void mcpPortChanged();
    void webSearchEnabledChanged();

private:
    QCoro::Task<> mcpStartTask(quint16 port);

    SettingsWriter &m_settings;
    McpService *m_mcp;
    UsageRecorder *m_usage;
    bool m_shareUsage = true;
    bool m_wexaLimit = true;
    bool m_mcpEnabled = false;
    qint64 m_mcpPort = defaultMcpPort;
    bool m_webSearchEnabled = false;
    bool m_mcpSyncing = false;
    bool m_mcpResync = false;
};
