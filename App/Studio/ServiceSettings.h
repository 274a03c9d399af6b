#pragma once

#include "App/Studio/StudioEnvironment.h"

#include "WexaCore/Usage/Telemetry.h"

#include "WexaCore/Printing/PrinterList.h"
#include "WexaCore/Printing/Slicer.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

class AgentHost;
class MCPServer;
class SettingsWriter;

// The services the window drives and their switches: anonymous usage counts, the local MCP
// server, the agent's limits and its web search, and the printers and slicers builds go to. Each
// assignment writes its key at once, also of an unchanged value; a change signal is sent only for a
// real change. Main thread only.
class ServiceSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shareUsage READ shareUsage WRITE setShareUsage NOTIFY shareUsageChanged)
    Q_PROPERTY(bool wexaLimit READ wexaLimit WRITE setWexaLimit NOTIFY wexaLimitChanged)
    Q_PROPERTY(bool mcpEnabled READ mcpEnabled WRITE setMcpEnabled NOTIFY mcpEnabledChanged)
    Q_PROPERTY(qint64 mcpPort READ mcpPort WRITE setMcpPort NOTIFY mcpPortChanged)
    Q_PROPERTY(bool webSearchEnabled READ webSearchEnabled WRITE setWebSearchEnabled NOTIFY
            webSearchEnabledChanged)
    Q_PROPERTY(PrinterList printers READ printers WRITE setPrinters NOTIFY printersChanged)
    Q_PROPERTY(QList<Slicer> slicers READ slicers WRITE setSlicers NOTIFY slicersChanged)
    Q_PROPERTY(
        QString defaultSlicer READ defaultSlicer WRITE setDefaultSlicer NOTIFY defaultSlicerChanged)

public:
    static constexpr quint16 defaultMcpPort = 8765;

    // The server and its host are the window model's and outlive this object; the recorder is a
    // copy of the window's. Without `usageConfigured` no event is recorded or sent.
    ServiceSettings(SettingsWriter &settings, MCPServer &mcp, AgentHost &host, Telemetry usage,
        bool usageConfigured, QObject *parent = nullptr);

    // Start-up: reads the switches (web search without writing it back) and the printers and
    // slicers.
    void readSettings();
    // The end of start-up: the queued counts are sent while counts are shared, and cleared
    // while they are not.
    void sendOrClearUsage();

    bool shareUsage() const { return m_shareUsage; }
    // Off drops the queued counts and the install identifier for good.
    void setShareUsage(bool on);
    bool wexaLimit() const { return m_wexaLimit; }
    void setWexaLimit(bool on);
    bool mcpEnabled() const { return m_mcpEnabled; }
    void setMcpEnabled(bool on);
    qint64 mcpPort() const { return m_mcpPort; }
    void setMcpPort(qint64 port);
    bool webSearchEnabled() const { return m_webSearchEnabled; }
    void setWebSearchEnabled(bool on);

    // --- Printers and slicers
    // The printers, the current one among them. At start: the stored list, with the catalogue's
    // new printers added once after a catalogue change; the catalogue when none is stored.
    const PrinterList &printers() const { return m_printers; }
    void setPrinters(const PrinterList &printers);
    // The slicers in the user's order. At start: the stored list (also an empty one), else the
    // known slicers installed on this machine, found soon after start.
    const QList<Slicer> &slicers() const { return m_slicers; }
    void setSlicers(const QList<Slicer> &slicers);
    // The name of the slicer used when the current printer names none; empty for none. At
    // start: the stored name, else the first slicer's.
    const QString &defaultSlicer() const { return m_defaultSlicer; }
    void setDefaultSlicer(const QString &name);
    // Adds a printer named "New printer" with a bed of 220 x 220 x 250 mm and makes it current.
    void addPrinter();
    // Removes the printer; when it was current, the first remaining one becomes current.
    void deletePrinter(const QUuid &id);
    // Appends the application chosen in a file panel (a desktop entry, an AppImage or a program)
    // as a slicer named after its file without the extension; it becomes the default slicer
    // when there is none.
    void addSlicer(const QString &path);
    // Appends a slicer named "Command" with an empty command line for the user to fill in.
    void addSlicerCommand();
    // Removes the slicer; when the default slicer then names none, the first remaining slicer
    // becomes the default, or none.
    void deleteSlicer(const QUuid &id);

    // Counts one use of a kind ("launch", "build", "export", "paint") while counts are shared
    // and this build may count; returns at once. The queue is sent once it holds a batch.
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
    void printersChanged();
    void slicersChanged();
    void defaultSlicerChanged();

private:
    // The services' settings, each kept here only.
    static inline const QString shareUsageKey = QStringLiteral("shareUsage");
    static inline const QString wexaLimitKey = QStringLiteral("wexaLimit");
    static inline const QString mcpEnabledKey = QStringLiteral("mcpEnabled");
    static inline const QString mcpPortKey = QStringLiteral("mcpPort");
    static inline const QString webSearchEnabledKey = QStringLiteral("webSearchEnabled");
    static inline const QString printersKey = QStringLiteral("printers");
    static inline const QString seedVersionKey = QStringLiteral("printerSeedVersion");
    static inline const QString slicersKey = QStringLiteral("slicers");
    static inline const QString defaultSlicerKey = QStringLiteral("defaultSlicer");

    QCoro::Task<> mcpStartTask(quint16 port);
    void readPrinting();
    // Without a stored list, the known slicers installed here, found off the main thread.
    QCoro::Task<> findSlicersTask();
    // The stored list; none when absent or unreadable.
    std::optional<QList<Slicer>> storedSlicers() const;
    void takeStoredDefaultSlicer();

    SettingsWriter &m_settings;
    MCPServer &m_mcp;
    AgentHost &m_host;
    Telemetry m_usage;
    bool m_usageConfigured;
    bool m_shareUsage = true;
    bool m_wexaLimit = true;
    bool m_mcpEnabled = false;
    qint64 m_mcpPort = defaultMcpPort;
    bool m_webSearchEnabled = false;
    PrinterList m_printers;
    QList<Slicer> m_slicers;
    QString m_defaultSlicer;
    bool m_mcpSyncing = false;
    bool m_mcpResync = false;
    // The port the running server was started for. When it was taken, the server holds a later
    // one, and it keeps that one until the wanted port changes: clients have been told it.
    quint16 m_mcpStartedFor = 0;
};
