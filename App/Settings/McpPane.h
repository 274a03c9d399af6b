#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class MCPServer;
class QToolButton;
class ServiceSettings;

// The External MCP pane of the settings window: the agent's web search, the local MCP server's
// switch and, while it is on, its address, the port, the token with "New", and the client
// configuration with "Copy config". Every control edits a setting of the window model, which
// stores it and keeps the server in line; the pane keeps nothing. The server's state and the
// token file are read again whenever a setting changes, the pane is shown, and while it shows
// and the server is switched on, a few times a second, so a start that ends on its own appears.
//
// The address, the port field and the configuration name the port the server really holds while
// it runs (it may have moved on from a taken port), else the stored port within 1024…65535; the
// stepper moves on from the port shown. The token is shown
// masked on screen; "Copy config" puts the whole text on the clipboard.
class McpPane : public QWidget
{
    Q_OBJECT

public:
    static constexpr int refreshMs = 400;

    McpPane(ServiceSettings &services, MCPServer &server, QWidget *parent = nullptr);

    // The stored port as the server takes it: within 1024…65535.
    static quint16 effectivePort(qint64 stored);
    // The port the configuration names now.
    quint16 configPort() const;
    // The configuration text with the whole token, as "Copy config" copies it.
    QString configText() const;

    QCheckBox *webSearch() const { return m_webSearch; }
    QCheckBox *serverSwitch() const { return m_enabled; }
    QLabel *address() const { return m_address; }
    QLineEdit *portField() const { return m_port; }
    QToolButton *portUp() const { return m_up; }
    QToolButton *portDown() const { return m_down; }
    QLabel *token() const { return m_token; }
    QPushButton *newToken() const { return m_newToken; }
    QPlainTextEdit *config() const { return m_config; }
    QPushButton *copyConfig() const { return m_copy; }
    QLabel *footer() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();
    void commitPort();
    void step(int by);
    void issueToken();

    ServiceSettings &m_services;
    MCPServer &m_server;
    QCheckBox *m_webSearch;
    QCheckBox *m_enabled;
    QList<QWidget *> m_serverRows;
    QLabel *m_address;
    QLineEdit *m_port;
    QToolButton *m_up;
    QToolButton *m_down;
    QLabel *m_token;
    QPushButton *m_newToken;
    QLabel *m_error;
    QWidget *m_errorRow;
    QPlainTextEdit *m_config;
    QPushButton *m_copy;
    QWidget *m_section;
    QTimer *m_refresh;
};
