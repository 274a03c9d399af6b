// The External MCP pane over the services' settings, which keep a real MCP server on 127.0.0.1 in
// line with them: the address and the copied configuration name the port the server really
// holds, the token is made 0600 and never shown whole, and "New" locks out the old token.

#include "WidgetTest.h"

#include "Agent/McpClient.h"
#include "Studio/ServicesFixture.h"

#include "App/Settings/McpPane.h"

#include "WexaCore/Agent/MCPServer.h"
#include "WexaCore/Agent/McpToken.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// A port nothing listens on at the moment, with the next one free too.
quint16 freePort()
{
    for (int tries = 0; tries < 50; ++tries) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        QTcpServer next;
        if (port < 65000 && next.listen(QHostAddress::LocalHost, port + 1))
            return port;
    }
    return 0;
}

int mode(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                     : -1;
}

// The status line of a ping to the server with the token.
QByteArray ping(quint16 port, const QString &token)
{
    const QByteArray body = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    return McpClient::statusLine(McpClient::exchange(port,
        "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
            + "\r\nAuthorization: Bearer " + token.toUtf8()
            + "\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body));
}

struct Bench : StudioTest::Services
{
    std::unique_ptr<McpPane> pane;

    Bench()
        : pane(std::make_unique<McpPane>(services, mcp))
    {
        pane->resize(620, 560);
    }
};

void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

class TestMcpPane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offShowsOnlyTheSwitches()
    {
        Bench bench;
        QVERIFY(WidgetTest::activate(*bench.pane));
        QVERIFY(bench.pane->webSearch()->isVisible());
        QVERIFY(bench.pane->serverSwitch()->isVisible());
        QVERIFY(!bench.pane->serverSwitch()->isChecked());
        for (QWidget *row : {static_cast<QWidget *>(bench.pane->address()),
                 static_cast<QWidget *>(bench.pane->portField()),
                 static_cast<QWidget *>(bench.pane->token()),
                 static_cast<QWidget *>(bench.pane->config())})
            QVERIFY(!row->isVisible());
        QVERIFY(!bench.mcp.running());
        // The footer says what is reachable, and does not promise that nothing else is.
        const QString footer = bench.pane->footer()->text();
        QVERIFY(bench.pane->footer()->isVisible());
        QVERIFY2(footer.contains(QStringLiteral("shell command")), qPrintable(footer));
        QVERIFY2(footer.contains(QStringLiteral("web search")), qPrintable(footer));
        QVERIFY2(!footer.contains(QStringLiteral("nothing outside")), qPrintable(footer));
        QTest::mouseClick(bench.pane->webSearch(), Qt::LeftButton);
        QVERIFY(bench.services.webSearchEnabled());
        QCOMPARE(bench.home.defaults().boolValue(QStringLiteral("webSearchEnabled")), true);
    }

    // The address, the port field and the configuration follow the port the server holds: the
    // stored one when it is free, the next free one when it is taken, 1024 and on when a lower
    // one is stored.
    void configurationNamesTheListeningPort_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("belowRange");
        QTest::newRow("free port") << false << false;
        QTest::newRow("taken port") << true << false;
        QTest::newRow("port below 1024") << false << true;
    }
    void configurationNamesTheListeningPort()
    {
        QFETCH(bool, taken);
        QFETCH(bool, belowRange);
        Bench bench;
        const quint16 port = freePort();
        QVERIFY(port > 0);
        QTcpServer squatter;
        if (taken)
            QVERIFY(squatter.listen(QHostAddress::LocalHost, port));
        bench.services.setMcpPort(port);
        QVERIFY(WidgetTest::activate(*bench.pane));
        QTest::mouseClick(bench.pane->serverSwitch(), Qt::LeftButton);
        QCOMPARE(bench.home.defaults().boolValue(QStringLiteral("mcpEnabled")), true);
        if (belowRange) {
            retype(bench.pane->portField(), QStringLiteral("80"));
            QCOMPARE(bench.services.mcpPort(), 80);
            QCOMPARE(bench.home.defaults().intValue(QStringLiteral("mcpPort")), 80);
        }
        QTRY_VERIFY(bench.mcp.running());
        const quint16 held = bench.mcp.port();
        if (belowRange)
            QVERIFY2(held >= 1024 && held < 1024 + MCPServer::portsTried,
                qPrintable(QString::number(held)));
        else
            QCOMPARE(held, taken ? port + 1 : port);
        const QString url = QStringLiteral("http://127.0.0.1:%1/mcp").arg(held);
        QTRY_COMPARE(bench.pane->address()->text(), url);
        QCOMPARE(bench.pane->configPort(), held);
        // The port field names the same port, not the one asked for.
        QCOMPARE(bench.pane->portField()->text(), QString::number(held));

        QApplication::clipboard()->clear();
        QTest::mouseClick(bench.pane->copyConfig(), Qt::LeftButton);
        const QString copied = QApplication::clipboard()->text();
        QCOMPARE(copied, MCPServer::clientConfig(held, McpToken::load()));
        QCOMPARE(copied.count(QLatin1Char('\n')), 8);
        QVERIFY(!copied.endsWith(QLatin1Char('\n')));
        QVERIFY(copied.contains(QStringLiteral("\"url\": \"") + url + QLatin1Char('"')));
        // The whole configuration works: its token and port reach the server.
        QCOMPARE(ping(held, McpToken::load()), QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(bench.pane->config()->toPlainText().contains(url));

        // Once handed out, the port stays while the wanted one is unchanged, even when that one
        // becomes free: committing the same number again moves nothing.
        squatter.close();
        QSignalSpy moved(&bench.mcp, &MCPServer::stateChanged);
        retype(bench.pane->portField(), bench.pane->portField()->text());
        bench.pane->portField()->clearFocus();
        QCoreApplication::processEvents();
        QCOMPARE(moved.size(), 0);
        QCOMPARE(bench.mcp.port(), held);
    }

    void tokenIsMadeKeptAndRenewed()
    {
        Bench bench;
        QFile::remove(McpToken::path());
        const quint16 port = freePort();
        bench.services.setMcpPort(port);
        bench.services.setMcpEnabled(true);
        QVERIFY(WidgetTest::activate(*bench.pane));
        // Drawing the pane made the token, readable by the owner only.
        QVERIFY(QFile::exists(McpToken::path()));
        QCOMPARE(mode(McpToken::path()), 0600);
        const QString first = McpToken::load();
        QCOMPARE(first.size(), 43);
        const auto shownWhole = [&bench](const QString &token) {
            return bench.pane->token()->text().contains(token)
                || bench.pane->config()->toPlainText().contains(token)
                || bench.pane->token()->toolTip().contains(token);
        };
        QVERIFY(!shownWhole(first));
        QCOMPARE(bench.pane->token()->text().left(3), first.left(3));
        QVERIFY(bench.pane->token()->text().endsWith(first.right(4)));
        QTRY_VERIFY(bench.mcp.running());
        QCOMPARE(ping(bench.mcp.port(), first), QByteArray("HTTP/1.1 200 OK"));

        QVERIFY(bench.pane->newToken()->toolTip().contains(QStringLiteral("old one")));
        QTest::mouseClick(bench.pane->newToken(), Qt::LeftButton);
        const QString second = McpToken::load();
        QVERIFY(second != first);
        QCOMPARE(mode(McpToken::path()), 0600);
        QTRY_VERIFY(bench.mcp.running());
        QCOMPARE(ping(bench.mcp.port(), first), QByteArray("HTTP/1.1 401 Unauthorized"));
        QCOMPARE(ping(bench.mcp.port(), second), QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(bench.pane->token()->text().endsWith(second.right(4)));
        QVERIFY(!shownWhole(second));
        QVERIFY(bench.pane->configText().contains(QStringLiteral("Bearer ") + second));

        // Switched off, the server goes and the rows with it.
        QTest::mouseClick(bench.pane->serverSwitch(), Qt::LeftButton);
        QVERIFY(!bench.mcp.running());
        QVERIFY(!bench.pane->token()->isVisible());
    }

    void portStepperKeepsToTheRange_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("up");
        QTest::addColumn<qint64>("after");
        QTest::newRow("up") << qint64(8765) << true << qint64(8766);
        QTest::newRow("down") << qint64(8765) << false << qint64(8764);
        QTest::newRow("up at the top") << qint64(65535) << true << qint64(65535);
        QTest::newRow("down at the bottom") << qint64(1024) << false << qint64(1024);
        // The field shows 1024 for a stored 80, and the next port is the one after it.
        QTest::newRow("up from below the range") << qint64(80) << true << qint64(1025);
    }
    void portStepperKeepsToTheRange()
    {
        QFETCH(qint64, stored);
        QFETCH(bool, up);
        QFETCH(qint64, after);
        Bench bench;
        bench.services.setMcpPort(stored);
        bench.services.setMcpEnabled(true);
        QVERIFY(WidgetTest::activate(*bench.pane));
        QTest::mouseClick(up ? bench.pane->portUp() : bench.pane->portDown(), Qt::LeftButton);
        QCOMPARE(bench.services.mcpPort(), after);
        QCOMPARE(bench.home.defaults().intValue(QStringLiteral("mcpPort")), after);
        QCOMPARE(bench.pane->portField()->text(), QString::number(after));
    }

    void textThatIsNoPortIsRefused()
    {
        Bench bench;
        bench.services.setMcpPort(9000);
        bench.services.setMcpEnabled(true);
        QVERIFY(WidgetTest::activate(*bench.pane));
        retype(bench.pane->portField(), QStringLiteral("90a"));
        QCOMPARE(bench.services.mcpPort(), 9000);
        QCOMPARE(bench.pane->portField()->text(), QStringLiteral("9000"));
    }

    void screenshots_data() { WidgetTest::appearanceRows(); }
    void screenshots()
    {
        QFETCH(Theme::Appearance, appearance);
        Theme::setAppearance(appearance);
        Bench bench;
        bench.services.setMcpPort(freePort());
        bench.services.setMcpEnabled(true);
        QVERIFY(WidgetTest::activate(*bench.pane));
        QTRY_VERIFY(bench.mcp.running());
        QTRY_VERIFY(bench.pane->address()->text().startsWith(QStringLiteral("http://")));
        QVERIFY(WidgetTest::screenshot(
            *bench.pane, QStringLiteral("mcp-pane-") + QLatin1String(QTest::currentDataTag())));
        Theme::setAppearance(Theme::Appearance::light);
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestMcpPane)
#include "tst_mcppane.moc"
