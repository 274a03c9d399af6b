/*
 * Runs the OpenSCADInstaller model through whole installs, with a scripted flatpak or files served
 * over loopback in place of the real sources. Each test hands install a callback that records the
 * stored path, then turns the event loop until the model stops running or the path arrives. Trace
 * writes down the model's signals, so it has to be connected before install, which reports running
 * at once. The file server is shared by the tests, while the scripted flatpak lasts for one test.
 */
#include "TolvanTest.h"

#include "InstallFixture.h"

#include "App/Studio/OpenSCADInstaller.h"

#include "WexaCore/Builds/OpenSCAD.h"

#include <QSignalSpy>

using namespace InstallTest;

namespace {

// Every change of the model, in order, as "running=…", "step=…" and "problem=…".
class Trace : public QObject
{
public:
    // Reads the new value back from the model inside each handler, so a line shows what a listener
    // would see at that moment. The model is held by reference and has to outlive the signals; in
    // the tests the trace is declared after it and goes first.
    explicit Trace(OpenSCADInstaller &model)
    {
        connect(&model, &OpenSCADInstaller::runningChanged, this, [this, &model] {
            lines.append(QStringLiteral("running=") + (model.running() ? "true" : "false"));
        });
        connect(&model, &OpenSCADInstaller::stepChanged, this, [this, &model] {
            lines.append(QStringLiteral("step=") + model.step().value_or(QStringLiteral("none")));
        });
        connect(&model, &OpenSCADInstaller::problemChanged, this, [this, &model] {
            lines.append(
                QStringLiteral("problem=") + model.problem().value_or(QStringLiteral("none")));
        });
    }
    QStringList lines;
};

// Turns the event loop until the model is idle, and gives false after 20 seconds. An idle model
// passes at once, so this belongs after install, which sets running before it returns.
bool ended(OpenSCADInstaller &model)
{
    return QTest::qWaitFor([&] { return !model.running(); }, 20000);
}

} // namespace

class TestOpenSCADInstaller : public QObject
{
    Q_OBJECT

private:
    LoopbackFiles m_files;

    // Fixes the processor to x86_64, so that the choice of asset does not depend on the machine
    // running the tests. An empty path gives the bare server address, for tests that need just the
    // other options or set their own release page.
    OpenSCADInstall::Options options(const QString &release)
    {
        OpenSCADInstall::Options options = OpenSCADInstall::Options::standard();
        options.release = m_files.url(release);
        options.arch = QStringLiteral("x86_64");
        return options;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_files.serve(QStringLiteral("/OpenSCAD-2099.01-x86_64.AppImage"),
            "#!/bin/sh\necho \"OpenSCAD version 2099.01\"\n");
        // Ends with success but prints nothing, so what fails the install is the missing version,
        // not the exit status.
        m_files.serve(QStringLiteral("/Silent-x86_64.AppImage"), "#!/bin/sh\nexit 0\n");
    }

    // The flatpak route: the states in order, the store called once with the launcher, and a
    // second install while one runs ignored.
    void flatpakInstallRunsOnceAndStores()
    {
        // Has to be on PATH before install is called. Its launcher is written after a delay of 0.3
        // seconds.
        FakeFlatpak flatpak(installingFlatpak());
        OpenSCADInstaller model(options(QStringLiteral("/unused")));
        Trace trace(model);
        QStringList stored;
        model.install([&](const QString &path) { stored.append(path); });
        QVERIFY(model.running());
        // The prefix would show up in the stored list if this second call were accepted.
        model.install(
            [&](const QString &path) { stored.append(QStringLiteral("second ") + path); });
        QVERIFY(ended(model));
        QCOMPARE(stored, QStringList {OpenSCADInstall::flatpakLauncher()});
        // The step is cleared before running turns false, so whoever reacts to the end finds no
        // step left.
        QCOMPARE(trace.lines,
            (QStringList {"running=true", "step=Installing with Flatpak\u2026", "step=none",
                "running=false"}));
        QCOMPARE(model.problem(), std::nullopt);
        // What the user was shown before is what ran.
        const QStringList plan = OpenSCADInstall::plan(
            {OpenSCADInstall::Route::Kind::flatpak, flatpak.program()}, options({}));
        QCOMPARE(plan.size(), 2);
        QCOMPARE(plan[1].split(u' ').mid(1), flatpak.call(QStringLiteral("install")));
        QCOMPARE(
            OpenSCAD::query(stored.first(), 8).version, std::optional(QStringLiteral("2024.12")));
    }

    void flatpakFailureShowsThreeLines_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("why");
        // The fifth line goes to standard error and still comes last, so both streams are read;
        // one and two fall away.
        QTest::newRow("last three of five lines")
            << QByteArray("echo one; echo two; echo; echo three; echo four; echo five >&2")
            << QStringLiteral("three\nfour\nfive");
        QTest::newRow("nothing printed")
            << QByteArray(":") << QStringLiteral("No details were printed.");
    }
    void flatpakFailureShowsThreeLines()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, why);
        // The exit status of 3 is what makes the run a failure, whatever was printed.
        FakeFlatpak flatpak(output + "\nexit 3\n");
        OpenSCADInstaller model(options(QStringLiteral("/unused")));
        bool stored = false;
        model.install([&](const QString &) { stored = true; });
        QVERIFY(ended(model));
        QCOMPARE(model.problem(),
            std::optional(QStringLiteral("Flatpak could not install OpenSCAD.\n") + why
                + QStringLiteral("\nTry Install again, or choose a copy you already have.")));
        QVERIFY(!stored);
        // The failure keeps the last step; a new install clears the problem before any report.
        QCOMPARE(model.step(), std::optional(QStringLiteral("Installing with Flatpak\u2026")));
        Trace trace(model);
        // Step was left set by the failure, so it is reported as cleared too. Only the first three
        // entries are compared, because the new run goes on to report its own step and problem.
        model.install([](const QString &) {});
        QCOMPARE(
            trace.lines.mid(0, 3), (QStringList {"running=true", "problem=none", "step=none"}));
        QVERIFY(ended(model));
    }

    // The download route over loopback: every progress text reaches `step` in order.
    void downloadReportsEveryStep()
    {
        // The asset name matches a path served in initTestCase, so the link in this description
        // leads to the script that answers 2099.01.
        m_files.serve(QStringLiteral("/release.json"),
            m_files.release(QStringLiteral("openscad-2099.01"),
                {QStringLiteral("OpenSCAD-2099.01-x86_64.AppImage")}));
        OpenSCADInstaller model(options(QStringLiteral("/release.json")));
        Trace trace(model);
        QString stored;
        model.install([&](const QString &path) { stored = path; });
        QVERIFY(ended(model));
        QCOMPARE(model.problem(), std::nullopt);
        // The file is stored under a fixed name, not under the name of the release's asset.
        QCOMPARE(stored, options({}).folder + QStringLiteral("/OpenSCAD.AppImage"));
        QCOMPARE(trace.lines,
            (QStringList {"running=true", "step=Finding the latest release\u2026",
                "step=Downloading OpenSCAD\u2026", "step=Checking it runs\u2026", "step=none",
                "running=false"}));
    }

    void downloadFailures_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("problem");
        // The one asset is for aarch64 while the options ask for x86_64, so the install ends
        // before any download.
        QTest::newRow("no AppImage for this processor")
            << QStringLiteral("/no-asset.json")
            << m_files.release(QStringLiteral("openscad-2099.01"),
                   {QStringLiteral("OpenSCAD-2099.01-aarch64.AppImage")})
            << QStringList {"No OpenSCAD download was found.",
                   "The release page has no AppImage for this computer.",
                   "Get OpenSCAD from https://openscad.org/downloads.html, then choose it in "
                   "Settings, OpenSCAD."};
        QTest::newRow("a download that does not answer")
            << QStringLiteral("/silent.json")
            << m_files.release(
                   QStringLiteral("openscad-2099.01"), {QStringLiteral("Silent-x86_64.AppImage")})
            << QStringList {"The downloaded OpenSCAD does not run.",
                   "Silent-x86_64.AppImage gave no version when asked.",
                   "Try Install again, or choose a copy you already have."};
    }
    void downloadFailures()
    {
        QFETCH(QString, release);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, problem);
        m_files.serve(release, body);
        OpenSCADInstaller model(options(release));
        bool stored = false;
        model.install([&](const QString &) { stored = true; });
        QVERIFY(ended(model));
        QCOMPARE(model.problem(), std::optional(problem.join(u'\n')));
        QVERIFY(!stored);
    }

    // Another error than the installer's own is shown by its sentence alone, on one line.
    void unreachableReleasePageShowsOneLine()
    {
        // Listening and closing again yields a port where a connection is refused. The shared file
        // server would not do, as it answers unknown paths with 404.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        OpenSCADInstall::Options unreachable = options({});
        unreachable.release = QUrl(QStringLiteral("http://127.0.0.1:%1/release.json").arg(port));
        OpenSCADInstaller model(unreachable);
        model.install([](const QString &) {});
        QVERIFY(ended(model));
        QVERIFY(model.problem());
        QVERIFY2(!model.problem()->contains(u'\n'), qPrintable(*model.problem()));
        // The wording comes from outside the installer, so just its presence and a rough length
        // are checked.
        QVERIFY2(model.problem()->size() > 10, qPrintable(*model.problem()));
    }

    // The model may go while the core installer runs; the store is still called.
    void storeOutlivesTheModel()
    {
        FakeFlatpak flatpak(installingFlatpak());
        auto model = std::make_unique<OpenSCADInstaller>(options(QStringLiteral("/unused")));
        QString stored;
        model->install([&](const QString &path) { stored = path; });
        // The event loop has not turned since install, so the model goes while the install is
        // still under way.
        model.reset();
        QVERIFY(QTest::qWaitFor([&] { return !stored.isEmpty(); }, 20000));
        QCOMPARE(stored, OpenSCADInstall::flatpakLauncher());
    }
};

TOLVAN_TEST_MAIN(TestOpenSCADInstaller)
#include "tst_openscadinstaller.moc"
