// The application around the main window: the close guard asking the window model, the
// hand-over of files from a second start, the one window model of the process, and the desktop
// entry the desktop opens scripts with.

#include "TestFiles.h"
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
#include "WexaCore/Support/OffThread.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

namespace {

using StudioTest::Home;

// The window's own unsaved-text question once it is up, answered with a real click on the
// button of that title; false when no question came up.
bool answerLeaveQuestion(const QString &button)
{
    QMessageBox *box = nullptr;
    const bool up = QTest::qWaitFor([&box] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QStringLiteral("leaveQuestion") && window->isVisible())
                box = qobject_cast<QMessageBox *>(window);
        }
        return box != nullptr;
    });
    if (!up || !QTest::qWaitForWindowExposed(box))
        return false;
    for (QAbstractButton *answer : box->buttons()) {
        if (answer->text() == button) {
            QTest::mouseClick(answer, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

// Whether the question is up at all.
bool leaveQuestionShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *window) {
        return window->objectName() == QStringLiteral("leaveQuestion") && window->isVisible();
    });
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

// A script OpenSCAD spends minutes on with all its CPU, as a heavy model does.
const QString slowScript
    = QStringLiteral("function spin(n, a = 0) = n == 0 ? a : spin(n - 1, a + 1);\n"
                     "turns = [for (i = [0:1000]) spin(900000)];\n"
                     "cube(len(turns) > 0 ? 1 : 2);\n");

// The id of a running child of `parent` whose last argument is `script` (the build of it), or 0.
qint64 buildOf(qint64 parent, const QString &script)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QByteArray stat = Home::contents(QStringLiteral("/proc/%1/stat").arg(pid));
        // "pid (name) state ppid …": the name may hold spaces, so read after its parenthesis.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields.at(1).toLongLong() != parent)
            continue;
        const QList<QByteArray> arguments
            = Home::contents(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
        if (arguments.size() >= 2
            && QFile::decodeName(arguments.at(arguments.size() - 2)) == script)
            return pid;
    }
    return 0;
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leavingUnsavedTextAsksTheRealQuestion_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("saved");
        const QString save = QStringLiteral("Save");
        const QString discard = QStringLiteral("Discard");
        const QString cancel = QStringLiteral("Cancel");
        for (const QString &leave : {QStringLiteral("close the window"), QStringLiteral("quit"),
                 QStringLiteral("switch models")}) {
            QTest::addRow("%s: save", qPrintable(leave)) << leave << save << true << true;
            QTest::addRow("%s: discard", qPrintable(leave)) << leave << discard << true << false;
            QTest::addRow("%s: cancel", qPrintable(leave)) << leave << cancel << false << false;
        }
    }
    void leavingUnsavedTextAsksTheRealQuestion()
    {
        QFETCH(QString, leave);
        QFETCH(QString, answer);
        QFETCH(bool, left);
        QFETCH(bool, saved);
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
        const QString other = home.project(QStringLiteral("Lid"), StudioTest::boxScript(30));
        home.defaults().setStringList(QStringLiteral("imported"), {script, other});
        TolvanApp app(home.environment(), home.path(QStringLiteral("channel")));
        app.start({});
        Studio &studio = app.studio();
        QVERIFY(StudioTest::started(studio));
        QVERIFY(StudioTest::opened(studio, script));
        MainWindow *window = app.mainWindow();
        QVERIFY(WidgetTest::activate(*window));
        const QString edit = StudioTest::boxScript(40);
        studio.scriptModel().editSource(edit);

        // Closing, Ctrl+Q and opening another script each ask first.
        const auto leaveOnce = [&] {
            if (leave == QStringLiteral("switch models"))
                studio.open(other);
            else if (leave == QStringLiteral("quit"))
                QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
            else
                window->close();
        };
        const auto hasLeft = [&] {
            return leave == QStringLiteral("switch models") ? studio.scriptModel().script() == other
                                                            : !window->isVisible();
        };
        leaveOnce();
        QVERIFY(answerLeaveQuestion(answer));
        QTRY_COMPARE(hasLeft(), left);
        QTRY_VERIFY(!leaveQuestionShown());
        QTRY_VERIFY(!app.closeGuard().isAsking());
        QCOMPARE(Home::contents(script) == edit.toUtf8(), saved);
        if (left)
            return;
        // A kept script asks again the next time, and then the answer holds. Without a window
        // manager nothing hands the window back its activation when the question closes, and
        // Ctrl+Q reaches only the active window.
        QCOMPARE(studio.scriptModel().source(), edit);
        QVERIFY(WidgetTest::activate(*window));
        leaveOnce();
        QVERIFY(answerLeaveQuestion(QStringLiteral("Discard")));
        QTRY_VERIFY(hasLeft());
        QCOMPARE(Home::contents(script), StudioTest::boxScript().toUtf8());
    }

    void closingWithNothingUnsavedAsksNothing()
    {
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
        home.defaults().setStringList(QStringLiteral("imported"), {script});
        TolvanApp app(home.environment(), home.path(QStringLiteral("channel")));
        app.start({});
        Studio &studio = app.studio();
        QVERIFY(StudioTest::started(studio));
        QVERIFY(StudioTest::opened(studio, script));
        MainWindow *window = app.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->close();
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(!leaveQuestionShown());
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
        Studio &studio = app.studio();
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
        QCOMPARE(studio.quickLook().id().has_value(), opens);
        if (field)
            QCOMPARE(field->text(), QStringLiteral(" "));
        if (opens) {
            // The quick look takes the focus when it opens, so Escape goes to it.
            QWidget *shown = QApplication::focusWidget() ? QApplication::focusWidget() : window;
            QTest::keyClick(shown, Qt::Key_Escape);
            QVERIFY(!studio.quickLook().id());
        }
    }

    void theWindowModelIsMadeOnce()
    {
        Home home;
        home.skipSamples();
        // What the product's earlier name left: a support folder and a setting.
        QDir().mkpath(home.path(QStringLiteral(".local/share/WexaStudio/runs")));
        TolvanApp app(home.environment(), home.path(QStringLiteral("channel")));
        Studio &first = app.studio();
        QVERIFY(QFileInfo::exists(home.path(QStringLiteral(".local/share/Tolvan/runs"))));
        QVERIFY(!QFileInfo::exists(home.path(QStringLiteral(".local/share/WexaStudio"))));
        // A folder of the earlier name appearing later is not moved again.
        QDir().mkpath(home.path(QStringLiteral(".local/share/WexaStudio")));
        Studio &second = app.studio();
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
        Studio &studio = app.studio();
        QVERIFY(StudioTest::started(studio));
        QSignalSpy settled(&studio, &Studio::loadSettled);
        // The second start blocks while it hands over, so it runs beside this event loop.
        auto handing = OffThread::run(
            [channel, script] { return InstanceChannel(channel).handOver({script}); });
        const InstanceChannel::HandOver handed = QCoro::waitFor(std::move(handing));
        QCOMPARE(handed, InstanceChannel::HandOver::taken);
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
    // The window first shows what the command line named: its first frame is the script's, or
    // the empty window when nothing named can be opened.
    void theWindowShowsOnceTheNamedScriptIsRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a script") << "main.scad" << true;
        QTest::newRow("a script that is not there") << "gone.scad" << false;
        QTest::newRow("not a script") << "notes.txt" << false;
    }
    void theWindowShowsOnceTheNamedScriptIsRead()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
        const QString named = QFileInfo(script).dir().filePath(name);
        if (name == QStringLiteral("notes.txt"))
            QVERIFY(TestFiles::write(named, "not a script\n"));
        TolvanApp app(home.environment(), home.path(QStringLiteral("channel")));
        app.start({named});
        MainWindow *window = app.mainWindow();
        QVERIFY(window);
        // What the window holds at the moment it is first shown.
        struct ShowWatch : QObject
        {
            Studio *studio = nullptr;
            std::optional<std::optional<QString>> shownWith;
            QString title;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Show && !shownWith) {
                    shownWith = studio->scriptModel().script();
                    title = static_cast<QWidget *>(watched)->windowTitle();
                }
                return false;
            }
        } watch;
        watch.studio = &app.studio();
        window->installEventFilter(&watch);
        QVERIFY(!window->isVisible());
        QTRY_VERIFY(window->isVisible());
        QVERIFY(watch.shownWith.has_value());
        QCOMPARE(watch.shownWith->has_value(), opens);
        if (opens) {
            QCOMPARE(**watch.shownWith, named);
            QCOMPARE(watch.title, MainWindow::title(named));
        }
    }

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
        auto handing = OffThread::run(
            [channel, script] { return InstanceChannel(channel).handOver({script}, 1000); });
        const InstanceChannel::HandOver handed = QCoro::waitFor(std::move(handing));
        QCOMPARE(handed, expected);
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

    // The command line answers as a Qt program's does, from the program itself: the usage and
    // the version with no display at all, an unknown option refused before any window.
    void theCommandLineAnswers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("error");
        const QString version = QStringLiteral("Tolvan " TOLVAN_VERSION "\n");
        QTest::newRow("--version") << QStringList {"--version"} << false << 0 << version << "";
        QTest::newRow("-v") << QStringList {"-v"} << false << 0 << version << "";
        QTest::newRow("--version with a file")
            << QStringList {"--version", "part.scad"} << false << 0 << version << "";
        // The usage names the program as it was started, then its options.
        const QString usage = QStringLiteral("Usage: " TOLVAN_APP " [options] [files...]\n");
        QTest::newRow("--help") << QStringList {"--help"} << false << 0 << usage << "";
        QTest::newRow("-h") << QStringList {"-h"} << false << 0 << usage << "";
        QTest::newRow("unknown option")
            << QStringList {"--bogus"} << true << 1 << ""
            << "Unknown option 'bogus'. Run \"tolvan --help\" for the options it takes.\n";
        QTest::newRow("unknown option beside a file")
            << QStringList {"part.scad", "-x"} << true << 1 << ""
            << "Unknown option 'x'. Run \"tolvan --help\" for the options it takes.\n";
        QTest::newRow("Qt's own option, then --version")
            << QStringList {"-platform", "offscreen", "--version"} << true << 0 << version << "";
    }

    void theCommandLineAnswers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, display);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, error);
        Home home;
        QDir().mkpath(home.path(QStringLiteral("run")));
        QFile::setPermissions(home.path(QStringLiteral("run")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = homeEnvironment(home);
        if (!display) {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home.path());
        program.start(QStringLiteral(TOLVAN_APP), arguments);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString printed = QString::fromUtf8(program.readAllStandardOutput());
        if (out.startsWith(QStringLiteral("Usage:")))
            QVERIFY2(printed.startsWith(out) && printed.contains(QStringLiteral("--version")),
                qPrintable(printed));
        else
            QCOMPARE(printed, out);
        const QString complaint = QString::fromUtf8(program.readAllStandardError());
        if (!error.isEmpty())
            QVERIFY2(complaint.endsWith(error), qPrintable(complaint));
        // No window was made: nothing listens for a second start, nothing was written.
        QVERIFY(!QFileInfo::exists(home.path(QStringLiteral("run/tolvan.socket"))));
        QVERIFY(!QFileInfo::exists(home.path(QStringLiteral(".config/Tolvan"))));
    }

    // The window's class is the one the installed desktop entry names, so a desktop groups the
    // running window under its launcher.
    void theWindowIsTheDesktopEntrys()
    {
        Home home;
        QDir().mkpath(home.path(QStringLiteral("run")));
        QFile::setPermissions(home.path(QStringLiteral("run")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess program;
        program.setProcessEnvironment(homeEnvironment(home));
        program.start(QStringLiteral(TOLVAN_APP), {});
        QVERIFY(program.waitForStarted());
        const auto windowClass = [&program] {
            QProcess list;
            list.start(QStringLiteral("xwininfo"), {"-root", "-children"});
            list.waitForFinished();
            static const QRegularExpression id(QStringLiteral("^\\s*(0x[0-9a-f]+) "));
            for (const QString &line : QString::fromUtf8(list.readAll()).split('\n')) {
                const QRegularExpressionMatch match = id.match(line);
                if (!match.hasMatch())
                    continue;
                QProcess props;
                props.start(
                    QStringLiteral("xprop"), {"-id", match.captured(1), "_NET_WM_PID", "WM_CLASS"});
                props.waitForFinished();
                const QString text = QString::fromUtf8(props.readAll());
                if (text.contains(QStringLiteral("= %1\n").arg(program.processId()))) {
                    static const QRegularExpression wmClass(
                        QStringLiteral("WM_CLASS\\(STRING\\) = \"[^\"]*\", \"([^\"]*)\""));
                    return wmClass.match(text).captured(1);
                }
            }
            return QString();
        };
        QString shown;
        QVERIFY(QTest::qWaitFor([&] { return !(shown = windowClass()).isEmpty(); }, 30000));
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        const QString installed
            = QStringLiteral(TOLVAN_SOURCE_DIR "/Resources/Desktop/") + DesktopInstall::fileName;
        const DesktopEntry entry = DesktopEntry::load(installed, DesktopInstall::fileName);
        QCOMPARE(entry.name, QStringLiteral("Tolvan"));
        QVERIFY(entry.mimeTypes.contains(DesktopInstall::scriptType));
        QVERIFY(Home::contents(installed).contains(
            (QStringLiteral("\nStartupWMClass=") + shown + QLatin1Char('\n')).toUtf8()));
    }

    // However the application ends during a build, the build's OpenSCAD ends with it; a
    // SIGTERM is a quit, which ends the application normally.
    void noBuildOutlivesTheApplication_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGKILL") << int(SIGKILL);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }

    void noBuildOutlivesTheApplication()
    {
        QFETCH(int, signal);
        Home home;
        const QString script = home.project(QStringLiteral("Slow"), slowScript);
        QDir().mkpath(home.path(QStringLiteral("run")));
        QFile::setPermissions(home.path(QStringLiteral("run")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess application;
        application.setProcessEnvironment(homeEnvironment(home));
        application.start(QStringLiteral(TOLVAN_APP), {script});
        QVERIFY(application.waitForStarted());
        // A script never built opens on a first build.
        qint64 build = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                build = buildOf(application.processId(), script);
                return build != 0;
            },
            30000));

        QCOMPARE(::kill(pid_t(application.processId()), signal), 0);
        QVERIFY(application.waitForFinished(15000));
        const bool ended = QTest::qWaitFor([&] { return !StudioTest::running(build); }, 1000);
        if (!ended)
            ::kill(pid_t(build), SIGKILL);
        QVERIFY2(ended, "OpenSCAD still builds after the application has ended.");
        if (signal == SIGTERM) {
            QCOMPARE(application.exitStatus(), QProcess::NormalExit);
            QCOMPARE(application.exitCode(), 0);
        }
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
        // Dated an hour back, so a rewrite shows even within the clock's step.
        const QDateTime written = QDateTime::currentDateTime().addSecs(-3600);
        {
            QFile entryFile(path);
            QVERIFY(entryFile.open(QIODevice::ReadOnly));
            QVERIFY(entryFile.setFileTime(written, QFileDevice::FileModificationTime));
        }
        QCOMPARE(QFileInfo(path).lastModified(), written);
        // Read back by the launcher's own reader, as the desktop would.
        const DesktopEntry entry = DesktopEntry::load(path, DesktopInstall::fileName);
        QCOMPARE(entry.name, QStringLiteral("Tolvan"));
        QVERIFY(entry.mimeTypes.contains(DesktopInstall::scriptType));
        const QString file = home.path(QStringLiteral("a part.scad"));
        QCOMPARE(DesktopExec::arguments(entry, file), QStringList({executable, file}));
        // The database's type of a script is the one the entry names.
        QVERIFY(FileTypes::of(file).contains(DesktopInstall::scriptType));
        // The same entry again is left as it is.
        QVERIFY(DesktopInstall::install(executable, dataHome));
        QCOMPARE(QFileInfo(path).lastModified(), written);
        // Its icon is the installed one, in the user's own hicolor theme.
        QCOMPARE(Home::contents(dataHome + QStringLiteral("/icons/hicolor/scalable/apps/")
                     + DesktopInstall::id + QStringLiteral(".svg")),
            Home::contents(QStringLiteral(TOLVAN_SOURCE_DIR "/Resources/Desktop/")
                + DesktopInstall::id + QStringLiteral(".svg")));
    }

    // The entry an earlier version wrote under its old name goes, so the desktop lists the
    // program once; a user's own file of that name stays.
    void anEarlierEntryGivesWay_data()
    {
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the earlier version's")
            << QByteArray("[Desktop Entry]\nType=Application\nName=Tolvan\n"
                          "GenericName=OpenSCAD Studio\nComment=Build, tune and print OpenSCAD "
                          "models\nExec=\"/opt/tolvan\" %F\nIcon=applications-graphics\n")
            << false;
        QTest::newRow("the user's own")
            << QByteArray("[Desktop Entry]\nType=Application\nName=My Tolvan\nExec=tolvan\n")
            << true;
    }
    void anEarlierEntryGivesWay()
    {
        QFETCH(QByteArray, earlier);
        QFETCH(bool, kept);
        Home home;
        const QString dataHome = home.path(QStringLiteral("data"));
        const QString old = dataHome + QStringLiteral("/applications/tolvan.desktop");
        QVERIFY(QDir().mkpath(QFileInfo(old).path()));
        {
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        QVERIFY(DesktopInstall::install(QStringLiteral("/opt/tolvan"), dataHome));
        QCOMPARE(QFileInfo::exists(old), kept);
        QVERIFY(QFileInfo::exists(
            dataHome + QStringLiteral("/applications/") + DesktopInstall::fileName));
    }

    // The window's icon is the installed one, legible from a menu's 16 pixels to a launcher's
    // 256; the pictures are kept for a person to look at.
    void theWindowCarriesTheIcon()
    {
        TolvanApp::prepare();
        QCOMPARE(QGuiApplication::desktopFileName(), DesktopInstall::id);
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(TOLVAN_VERSION));
        const QIcon icon = QApplication::windowIcon();
        for (const int side : {16, 256}) {
            const QImage picture = icon.pixmap(side, side).toImage();
            QCOMPARE(picture.size(), QSize(side, side));
            // Opaque in the middle, clear in the corner, as the rounded plate is drawn.
            QCOMPARE(picture.pixelColor(side / 2, side / 2).alpha(), 255);
            QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
            QVERIFY(picture.save(WidgetTest::screenshotFolder()
                + QStringLiteral("/application-icon-%1.png").arg(side)));
        }
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestApplication)
#include "tst_application.moc"
