// The application around the main window: the close guard asking the window model, the
// hand-over of files from a second start, the one window model of the process, and the desktop
// entry the desktop opens scripts with.

#include "WidgetTest.h"

#include "../Studio/StudioFixture.h"

#include "App/Window/CloseGuard.h"
#include "App/Window/DesktopInstall.h"
#include "App/Window/InstanceChannel.h"
#include "App/Window/MainWindow.h"
#include "App/Window/TolvanApp.h"

#include <QToolBar>

#include "WexaCore/Launch/Applications.h"
#include "WexaCore/Launch/DesktopExec.h"

#include "WexaCore/Launch/DesktopEntry.h"
#include "WexaCore/Launch/FileTypes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

Q_DECLARE_METATYPE(Studio::LeaveAnswer)

namespace {

using StudioTest::Home;

struct Asked
{
    QString fileName;
    QString action;
};

// The question the user would be asked, answered at once with `answer`, keeping what was asked.
Studio::LeaveQuestion answering(Studio::LeaveAnswer answer, QList<Asked> &asked)
{
    return [answer, &asked](QString fileName, QString action) -> QCoro::Task<Studio::LeaveAnswer> {
        asked.append({fileName, action});
        co_return answer;
    };
}

QProcessEnvironment homeEnvironment(const Home &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path(QStringLiteral("run")));
    return environment;
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closingWithUnsavedTextAsks_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<Studio::LeaveAnswer>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        using Answer = Studio::LeaveAnswer;
        QTest::newRow("cancel keeps the window") << true << Answer::cancel << false << false;
        QTest::newRow("discard closes it") << true << Answer::discard << true << false;
        QTest::newRow("save closes it and saves") << true << Answer::save << true << true;
        QTest::newRow("nothing unsaved closes at once") << false << Answer::cancel << true << false;
    }
    void closingWithUnsavedTextAsks()
    {
        QFETCH(bool, edited);
        QFETCH(Studio::LeaveAnswer, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
        home.defaults().setStringList(QStringLiteral("imported"), {script});
        TolvanApp app(home.environment(), home.path(QStringLiteral("channel")));
        app.start({});
        Studio &studio = app.migrated();
        QVERIFY(StudioTest::started(studio));
        QVERIFY(StudioTest::opened(studio, script));
        QList<Asked> asked;
        studio.setLeaveQuestion(answering(answer, asked));
        const QString edit = StudioTest::boxScript(40);
        if (edited)
            studio.scriptModel().editSource(edit);
        MainWindow *window = app.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        window->close();
        QTRY_COMPARE(!window->isVisible(), closed);
        // A refused close leaves the window up for good, not until the next event.
        QTest::qWait(50);
        QCOMPARE(!window->isVisible(), closed);
        QCOMPARE(asked.size(), edited ? 1 : 0);
        if (edited) {
            QCOMPARE(asked.first().fileName, QStringLiteral("main.scad"));
            QCOMPARE(asked.first().action, QStringLiteral("close the window"));
        }
        QCOMPARE(Home::contents(script) == edit.toUtf8(), saved);
        QVERIFY(!app.closeGuard().isAsking());
    }

    void spaceOpensQuickLookInTheWindow_data()
    {
        QTest::addColumn<bool>("inField");
        QTest::addColumn<bool>("opens");
        QTest::newRow("window") << false << true;
        QTest::newRow("text field keeps the space") << true << false;
    }
    void spaceOpensQuickLookInTheWindow()
    {
        QFETCH(bool, inField);
        QFETCH(bool, opens);
        Home home;
        home.skipSamples();
        TolvanApp app(home.environment(), home.path(QStringLiteral("channel")));
        app.start({});
        Studio &studio = app.migrated();
        QVERIFY(StudioTest::started(studio));
        Run run;
        run.id = QUuid::createUuid();
        studio.builds().setRuns({run});
        studio.builds().setCurrentRun(run);
        MainWindow *window = app.mainWindow();
        // A text field of the window, as the inspector and the sidebar have.
        QLineEdit *field = nullptr;
        if (inField) {
            field = new QLineEdit(&window->toolbar());
            window->toolbar().addWidget(field);
        }
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Activation may focus the first field of a pane; the case without a field starts with
        // none focused.
        if (QApplication::focusWidget())
            QApplication::focusWidget()->clearFocus();
        if (field) {
            field->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), field);
        }
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, Qt::Key_Space);
        QCOMPARE(studio.builds().quickLook().has_value(), opens);
        if (field)
            QCOMPARE(field->text(), QStringLiteral(" "));
        if (opens) {
            // The quick look takes the focus when it opens, so Escape goes to it.
            QWidget *shown = QApplication::focusWidget() ? QApplication::focusWidget() : window;
            QTest::keyClick(shown, Qt::Key_Escape);
            QVERIFY(!studio.builds().quickLook());
        }
    }

    void theWindowModelIsMadeOnce()
    {
        Home home;
        home.skipSamples();
        // What the product's earlier name left: a support folder and a setting.
        QDir().mkpath(home.path(QStringLiteral(".local/share/WexaStudio/runs")));
        TolvanApp app(home.environment(), home.path(QStringLiteral("channel")));
        Studio &first = app.migrated();
        QVERIFY(QFileInfo::exists(home.path(QStringLiteral(".local/share/Tolvan/runs"))));
        QVERIFY(!QFileInfo::exists(home.path(QStringLiteral(".local/share/WexaStudio"))));
        // A folder of the earlier name appearing later is not moved again.
        QDir().mkpath(home.path(QStringLiteral(".local/share/WexaStudio")));
        Studio &second = app.migrated();
        QCOMPARE(&first, &second);
        QVERIFY(QFileInfo::exists(home.path(QStringLiteral(".local/share/WexaStudio"))));
    }

    void aSecondStartHandsOverItsScript()
    {
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Gear"), StudioTest::boxScript());
        const QString channel = home.path(QStringLiteral("channel"));
        TolvanApp app(home.environment(), channel);
        QCOMPARE(app.handOver({script}), InstanceChannel::HandOver::none);
        app.start({});
        Studio &studio = app.migrated();
        QVERIFY(StudioTest::started(studio));
        QSignalSpy settled(&studio, &Studio::loadSettled);
        // The second start blocks while it hands over, so it runs beside this event loop.
        QFuture<InstanceChannel::HandOver> handed = QtConcurrent::run(
            [channel, script] { return InstanceChannel(channel).handOver({script}); });
        QTRY_VERIFY(handed.isFinished());
        QCOMPARE(handed.result(), InstanceChannel::HandOver::taken);
        QVERIFY(settled.count() > 0 || settled.wait(10000));
        QCOMPARE(studio.scriptModel().script(), script);
        QVERIFY(studio.library().isImported(script));
        QCOMPARE(app.mainWindow()->windowTitle(), MainWindow::title(script));
        // A second listener on the same socket stands back.
        InstanceChannel other(channel);
        QVERIFY(!other.listen());
    }

    // A start that reaches a studio which does not take its files must not become a second
    // studio: only a socket nobody listens on lets it go on as the first.
    void handOverTellsWhetherAStudioListens_data()
    {
        QTest::addColumn<QString>("listener");
        QTest::addColumn<InstanceChannel::HandOver>("expected");
        QTest::newRow("nobody listens") << "none" << InstanceChannel::HandOver::none;
        QTest::newRow("a studio takes the files") << "studio" << InstanceChannel::HandOver::taken;
        QTest::newRow("the listener never answers")
            << "silent" << InstanceChannel::HandOver::unanswered;
        QTest::newRow("the listener hangs up")
            << "hangs up" << InstanceChannel::HandOver::unanswered;
    }
    void handOverTellsWhetherAStudioListens()
    {
        QFETCH(QString, listener);
        QFETCH(InstanceChannel::HandOver, expected);
        Home home;
        const QString channel = home.path(QStringLiteral("channel"));
        InstanceChannel studio(channel);
        QSignalSpy received(&studio, &InstanceChannel::received);
        QLocalServer other;
        if (listener == QLatin1String("studio"))
            QVERIFY(studio.listen());
        else if (listener != QLatin1String("none"))
            QVERIFY(other.listen(channel));
        if (listener == QLatin1String("hangs up"))
            connect(&other, &QLocalServer::newConnection, &other,
                [&other] { other.nextPendingConnection()->abort(); });
        const QString script = home.path(QStringLiteral("a.scad"));
        QFuture<InstanceChannel::HandOver> handed = QtConcurrent::run(
            [channel, script] { return InstanceChannel(channel).handOver({script}, 1000); });
        QTRY_VERIFY(handed.isFinished());
        QCOMPARE(handed.result(), expected);
        QCOMPARE(received.count(), expected == InstanceChannel::HandOver::taken ? 1 : 0);
    }

    void aMalformedHandOverIsRefused_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("not JSON") << QByteArray("/tmp/a.scad\n");
        QTest::newRow("not an array") << QByteArray("{\"path\": \"/tmp/a.scad\"}\n");
        QTest::newRow("relative path") << QByteArray("[\"a.scad\"]\n");
        QTest::newRow("not text") << QByteArray("[12]\n");
    }
    void aMalformedHandOverIsRefused()
    {
        QFETCH(QByteArray, message);
        Home home;
        const QString channel = home.path(QStringLiteral("channel"));
        InstanceChannel listener(channel);
        QVERIFY(listener.listen());
        QSignalSpy received(&listener, &InstanceChannel::received);
        QLocalSocket socket;
        socket.connectToServer(channel);
        QVERIFY(socket.waitForConnected(3000));
        QSignalSpy gone(&socket, &QLocalSocket::disconnected);
        socket.write(message);
        QVERIFY(gone.wait(3000));
        QCOMPARE(received.count(), 0);
        QVERIFY(!socket.canReadLine());
    }

    void twoProcessesShareOneWindow()
    {
        Home home;
        const QString script = home.project(QStringLiteral("Hinge"), StudioTest::boxScript());
        QDir().mkpath(home.path(QStringLiteral("run")));
        QFile::setPermissions(home.path(QStringLiteral("run")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess first;
        first.setProcessEnvironment(homeEnvironment(home));
        first.start(QStringLiteral(TOLVAN_APP), {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(home.path(QStringLiteral("run/tolvan.socket"))), 10000);

        QProcess second;
        second.setProcessEnvironment(homeEnvironment(home));
        second.start(QStringLiteral(TOLVAN_APP), {script});
        QVERIFY(second.waitForFinished(InstanceChannel::answerMs + 10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // The first opened the script: it remembers it as the last one.
        const QString settings = home.path(QStringLiteral(".config/Tolvan/Tolvan.json"));
        const auto last = [&] {
            return QJsonDocument::fromJson(Home::contents(settings))
                .object()
                .value(QStringLiteral("lastScript"))
                .toString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(last(), script, 15000);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        // It also left the desktop entry naming itself.
        QVERIFY(QFileInfo::exists(
            home.path(QStringLiteral(".local/share/applications/") + DesktopInstall::fileName)));
    }

    void desktopEntryOpensScripts_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::newRow("plain path") << "/opt/tolvan/bin/tolvan";
        QTest::newRow("blanks") << "/home/u/my builds/tolvan";
        QTest::newRow("reserved characters") << "/home/u/$HOME \"x\" `y` back\\slash/tolvan";
    }
    void desktopEntryOpensScripts()
    {
        QFETCH(QString, executable);
        Home home;
        const QString dataHome = home.path(QStringLiteral("data"));
        QVERIFY(DesktopInstall::install(executable, dataHome));
        const QString path = dataHome + QStringLiteral("/applications/") + DesktopInstall::fileName;
        const QDateTime written = QFileInfo(path).lastModified();
        // Read back by the launcher's own reader, as the desktop would.
        const DesktopEntry entry = DesktopEntry::load(path, DesktopInstall::fileName);
        QCOMPARE(entry.name, QStringLiteral("Tolvan"));
        QVERIFY(entry.mimeTypes.contains(DesktopInstall::scriptType));
        const QString file = home.path(QStringLiteral("a part.scad"));
        QCOMPARE(DesktopExec::arguments(entry, file), QStringList({executable, file}));
        // The database's type of a script is the one the entry names.
        QVERIFY(FileTypes::of(file).contains(DesktopInstall::scriptType));
        // The same entry again is left as it is.
        QTest::qWait(20);
        QVERIFY(DesktopInstall::install(executable, dataHome));
        QCOMPARE(QFileInfo(path).lastModified(), written);
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestApplication)
#include "tst_application.moc"
