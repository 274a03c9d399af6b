/*
 * Shows and changes the settings of the local MCP server, along with the switch for web search.
 * The controls write to the service settings, and follow() draws the pane again from the settings,
 * the server and the token. It runs on their change signals, when the pane is shown, and on a
 * timer that ticks only while the pane is visible and the server is switched on. The port of a
 * running server takes precedence over the stored one wherever a port is shown or compared. The
 * token is masked on screen, while the copied configuration holds it in full.
 */
#include "App/Settings/McpPane.h"

#include "App/Settings/FormSection.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Theme/SelectableText.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Agent/MCPServer.h"
#include "WexaCore/Agent/McpToken.h"
#include "WexaCore/Providers/KeyStore.h"
#include "WexaCore/Support/NumberText.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint16 lowestPort = 1024;
constexpr quint16 highestPort = 65535;

// A whole number as typed in the port field; none for anything else.
std::optional<qint64> typedPort(const QString &text)
{
    const std::optional<double> number = NumberText::parse(text.trimmed());
    // Fractions are refused, and so is NaN, which is unequal to itself. The bound of 1e9 also
    // stops infinity and keeps the cast within range. Whether the number is a usable port is not
    // tested here: 70000 passes.
    if (!number || *number != std::trunc(*number) || std::abs(*number) > 1e9)
        return std::nullopt;
    return qint64(*number);
}

// The rounded box of the configuration text, in the hover surface.
class RoundedBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(Theme::Colors::surfaceHover));
        painter.drawRoundedRect(rect(), 8, 8);
    }
};

QToolButton *arrow(Qt::ArrowType direction, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setArrowType(direction);
    button->setAccessibleName(name);
    // Holding the button down repeats its clicks, so each repeat moves the port by another step.
    button->setAutoRepeat(true);
    button->setFixedSize(22, 14);
    return button;
}

} // namespace

McpPane::McpPane(ServiceSettings &services, MCPServer &server, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_server(server)
    , m_refresh(new QTimer(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto *section = new FormSection(QStringLiteral("External MCP"), this);
    m_section = section;

    m_webSearch = new QCheckBox;
    // Connected before follow() first sets the box, which is why follow() blocks the signals of
    // both switches.
    connect(m_webSearch, &QCheckBox::toggled, &services, &ServiceSettings::setWebSearchEnabled);
    section->addRow(QStringLiteral("Let an agent search the web"), m_webSearch,
        QStringLiteral("Sends the query to DuckDuckGo and returns titles, links and snippets. Off "
                       "means nothing leaves this computer."));
    m_enabled = new QCheckBox;
    connect(m_enabled, &QCheckBox::toggled, &services, &ServiceSettings::setMcpEnabled);
    section->addRow(QStringLiteral("Let an agent drive Tolvan"), m_enabled,
        QStringLiteral("Opens a server on 127.0.0.1 only. Off means no port is open at all."));

    m_address = new SelectableText(Theme::Colors::text, Theme::Fonts::mono());
    // Rows gathered in m_serverRows are shown and hidden together by follow(), according to the
    // server's switch.
    m_serverRows.append(section->addRow(QStringLiteral("Address"), m_address));

    auto *port = new QWidget;
    auto *portLine = new QHBoxLayout(port);
    portLine->setContentsMargins(0, 0, 0, 0);
    portLine->setSpacing(8);
    m_port = new QLineEdit(port);
    m_port->setFixedWidth(70);
    m_port->setAccessibleName(QStringLiteral("Port"));
    // Emitted on Enter and when the field loses focus, so a half-typed number is not stored.
    connect(m_port, &QLineEdit::editingFinished, this, &McpPane::commitPort);
    portLine->addWidget(m_port);
    auto *stepper = new QVBoxLayout;
    stepper->setSpacing(0);
    m_up = arrow(Qt::UpArrow, QStringLiteral("Next port"), port);
    m_down = arrow(Qt::DownArrow, QStringLiteral("Previous port"), port);
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    stepper->addWidget(m_up);
    stepper->addWidget(m_down);
    portLine->addLayout(stepper);
    m_serverRows.append(section->addRow(QStringLiteral("Port"), port));

    auto *token = new QWidget;
    auto *tokenLine = new QHBoxLayout(token);
    tokenLine->setContentsMargins(0, 0, 0, 0);
    tokenLine->setSpacing(8);
    m_token = new SelectableText(Theme::Colors::text, Theme::Fonts::mono(), token);
    m_token->setAccessibleName(QStringLiteral("Token"));
    tokenLine->addWidget(m_token);
    m_newToken = new QPushButton(QStringLiteral("New"), token);
    // Keeps Enter in the port field from issuing a new token, should the pane sit in a dialog.
    m_newToken->setAutoDefault(false);
    m_newToken->setToolTip(
        QStringLiteral("Issues a new token. Clients with the old one stop working."));
    connect(m_newToken, &QPushButton::clicked, this, &McpPane::issueToken);
    tokenLine->addWidget(m_newToken);
    m_serverRows.append(section->addRow(QStringLiteral("Token"), token));

    m_error = new SelectableText(Theme::Colors::dangerText, Theme::Fonts::sm());
    m_error->setWordWrap(true);
    m_errorRow = section->addWide(m_error);

    auto *block = new QWidget;
    auto *blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(8);
    auto *box = new RoundedBox(block);
    // Wide enough for the configuration's longest line in the bundled monospaced font.
    box->setMaximumWidth(560);
    box->setFixedHeight(150);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(2, 2, 2, 2);
    m_config = new QPlainTextEdit(box);
    m_config->setReadOnly(true);
    m_config->setFont(Theme::Fonts::mono());
    m_config->setAccessibleName(QStringLiteral("Client configuration"));
    m_config->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_config->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_config->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_config->document()->setDocumentMargin(6);
    m_config->setFrameShape(QFrame::NoFrame);
    // The box paints the surface; the theme's palette gives the text its colour.
    QPalette clear = m_config->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_config->setPalette(clear);
    boxLayout->addWidget(m_config);
    blockColumn->addWidget(box);
    m_copy = new QPushButton(QStringLiteral("Copy config"), block);
    m_copy->setAutoDefault(false);
    // Builds the text afresh instead of copying the one shown, where the token is masked and would
    // not work for a client.
    connect(m_copy, &QPushButton::clicked, this,
        [this] { QApplication::clipboard()->setText(configText()); });
    blockColumn->addWidget(m_copy, 0, Qt::AlignLeft);
    m_serverRows.append(section->addWide(block));

    section->setFooter(QStringLiteral(
        "Paste this into Claude Desktop or Claude Code. Tools act on the window you see. Their "
        "file tools reach only the projects of your library, but a shell command you allow runs "
        "with all the rights of your account, and web search, while it is on, sends the query to "
        "DuckDuckGo."));
    column->addWidget(section);
    column->addStretch(1);

    // The three signals share one type, so their member pointers fit in one list.
    for (auto signal : {&ServiceSettings::webSearchEnabledChanged,
             &ServiceSettings::mcpEnabledChanged, &ServiceSettings::mcpPortChanged})
        connect(&services, signal, this, &McpPane::follow);
    connect(&server, &MCPServer::stateChanged, this, &McpPane::follow);
    m_refresh->setInterval(refreshMs);
    connect(m_refresh, &QTimer::timeout, this, &McpPane::follow);
    follow();
}

quint16 McpPane::effectivePort(qint64 stored)
{
    // Brings a stored number into the allowed range before the narrowing cast: 80 becomes 1024,
    // 70000 becomes 65535 and 8080 stays.
    return quint16(std::clamp<qint64>(stored, lowestPort, highestPort));
}

quint16 McpPane::configPort() const
{
    const MCPServer &server = m_server;
    // A running server knows the port it really has, and the stored number may differ from it; the
    // setting counts only while no server runs.
    if (server.running())
        return server.port();
    return effectivePort(m_services.mcpPort());
}

QString McpPane::configText() const
{
    // Holds the token unmasked, so this text is for the clipboard and not for display.
    return MCPServer::clientConfig(configPort(), McpToken::load());
}

QLabel *McpPane::footer() const
{
    // The cast holds because the constructor stores a FormSection in m_section, and nothing else
    // may be put there.
    return static_cast<FormSection *>(m_section)->footer();
}

void McpPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches up with changes made while the timer was stopped, and starts the timer again if the
    // server is switched on.
    follow();
}

void McpPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nothing needs polling while the pane is out of sight; showEvent() starts it again through
    // follow().
    m_refresh->stop();
}

void McpPane::follow()
{
    const ServiceSettings &services = m_services;
    {
        // Setting the boxes must not emit toggled, which would write the values just read back to
        // the settings. The block ends with these braces, so later clicks count again.
        const QSignalBlocker quietSearch(m_webSearch);
        m_webSearch->setChecked(services.webSearchEnabled());
        const QSignalBlocker quietServer(m_enabled);
        m_enabled->setChecked(services.mcpEnabled());
    }
    const bool on = services.mcpEnabled();
    for (QWidget *row : std::as_const(m_serverRows))
        row->setVisible(on);
    // Starting a timer that already runs begins its interval anew, so a call from a signal puts
    // off the next tick.
    if (on && isVisible())
        m_refresh->start();
    else
        m_refresh->stop();
    // The rows below are hidden now and need no values. Leaving here also means that a mere look
    // at the pane makes no token while the server is switched off.
    if (!on)
        return;

    const MCPServer &server = m_server;
    const bool running = server.running();
    const quint16 port = configPort();
    m_address->setText(running ? QStringLiteral("http://127.0.0.1:%1/mcp").arg(port)
                               : QStringLiteral("127.0.0.1:%1").arg(port));
    // A number being typed is left alone.
    if (!m_port->hasFocus() || !m_port->isModified())
        m_port->setText(QString::number(port));
    // Drawing the pane makes the token when there is none, as the server's next start would.
    const QString token = McpToken::load();
    m_token->setText(KeyStore::masked(token));
    const std::optional<QString> &failure = server.lastError();
    m_error->setText(failure.value_or(QString()));
    m_errorRow->setVisible(!running && failure.has_value());
    const QString shown = MCPServer::clientConfig(configPort(), KeyStore::masked(token));
    // Replacing the text resets the cursor, the selection and the scroll position, which would
    // happen on every tick of the timer without this test.
    if (m_config->toPlainText() != shown)
        m_config->setPlainText(shown);
    m_section->update();
}

void McpPane::commitPort()
{
    // The number shown is the port in use: committing it unchanged moves nothing.
    const std::optional<qint64> port = typedPort(m_port->text());
    if (port && *port != configPort())
        m_services.setMcpPort(*port);
    // Runs in every case: text that is no whole number, such as "abc", gives way to the port in
    // use, and an accepted number is shown as it took effect.
    m_port->setText(QString::number(configPort()));
}

void McpPane::step(int by)
{
    // From the port shown, which is the one in use.
    const qint64 now = configPort();
    // At either end of the range the clamp gives the same port again, so a step up from 65535
    // stores nothing.
    const qint64 next = std::clamp<qint64>(now + by, lowestPort, highestPort);
    if (next != now)
        m_services.setMcpPort(next);
}

void McpPane::issueToken()
{
    // The token is made first, so that a server started by the sync after the stop finds the new
    // one. With the server switched off there is nothing to restart.
    McpToken::make();
    if (m_services.mcpEnabled()) {
        m_server.stop();
        m_services.syncMCP();
    }
    // Shows the new token, masked, in its row and in the configuration text without waiting for a
    // signal or the timer.
    follow();
}
