/*
 * Tests running OpenSCAD as a child process, from a single Job through OpenSCAD::build() to the
 * mesh that MeshBuild::run() returns. Real builds use the installed program, while rules about
 * exit status, signals and hanging use shell scripts standing in for it. A failing task goes
 * through failureOf(), which hands back its exception for rethrowing into typed catch clauses.
 * Scripts live in one temporary folder and TMPDIR points to another, so cleanup() can look for
 * forgotten files after each test. Unique script names and sleep lengths let running() tell this
 * test's processes from others.
 */
#include "TestFiles.h"
#include "TolvanTest.h"

#include "BuildsTestSupport.h"

#include "WexaCore/Builds/BuildError.h"
#include "WexaCore/Builds/Job.h"
#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Scripts/ParamValue.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <cerrno>
#include <csignal>

using namespace BuildsTest;

class TestOpenSCAD : public QObject
{
    Q_OBJECT

private:
    // Becomes the process's temporary folder in initTestCase(). Scripts go to m_scripts instead,
    // so they do not count as leftovers.
    QTemporaryDir m_temp;
    QTemporaryDir m_scripts;
    // The path is fixed, so the tests that build real models need OpenSCAD installed there.
    const OpenSCAD m_openscad {QStringLiteral("/usr/bin/openscad")};

    // A copy of the endless fixture whose name no other process has.
    QString endlessScript()
    {
        // Id128 writes the UUID as 32 hex digits without braces or dashes. The tests later pass
        // this file name to running() to see whether the child is gone.
        return place(QStringLiteral("endless.scad"), m_scripts.path(),
            QStringLiteral("endless-") + QUuid::createUuid().toString(QUuid::Id128)
                + QStringLiteral(".scad"));
    }

    // A command line no other process has.
    static QString sleeper()
    {
        // The process id becomes the fraction: process 4321 gives "sleep 27.4321". At over 27
        // seconds it outlasts the checks that wait for it to be gone, so it cannot pass them by
        // ending by itself.
        return QStringLiteral("sleep 27.%1").arg(QCoreApplication::applicationPid());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Our own temporary folder, so the check for leftovers sees only this test's files.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        // Confirms that Qt took over the variable; otherwise the leftover check would watch the
        // wrong folder.
        QCOMPARE(QDir::tempPath(), m_temp.path());
    }

    // Qt Test calls this after every test function and every data row, so a leftover is reported
    // against the row that made it. In the scripts folder only dotted names fail, because the
    // scripts placed there may stay.
    void cleanup()
    {
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(u' ')));
        // QDir leaves dotted names out of its listing unless Hidden is given, and those are the
        // ones looked for here.
        const QStringList beside = QDir(m_scripts.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : beside)
            QVERIFY2(!name.startsWith(u'.'), qPrintable(name));
    }

    void abilitiesOfTheInstalledOpenSCAD()
    {
        const OpenSCADAbilities abilities = QCoro::waitFor(m_openscad.abilities());
        QVERIFY(abilities.version.has_value());
        QVERIFY2(
            abilities.version->startsWith(QLatin1String("20")), qPrintable(*abilities.version));
        // Debian's 2021.01 has no Manifold backend and so builds binary STL.
        if (abilities.version == QLatin1String("2021.01")) {
            QVERIFY(!abilities.manifold);
            QCOMPARE(abilities.meshSuffix(), QStringLiteral(".stl"));
        }
        // Once the program has been asked, knownAbilities() gives the same answer directly, with
        // no task to await.
        QCOMPARE(OpenSCAD::knownAbilities(m_openscad.binary()), abilities);
    }

    // Each executable is started once for its answers, also when two callers want them at the
    // same time, and a release that predates Manifold only for its version.
    void eachExecutableIsAskedOnce_data()
    {
        QTest::addColumn<QByteArray>("answers");
        QTest::addColumn<QByteArray>("asked");
        QTest::addColumn<bool>("manifold");
        QTest::newRow("broken") << QByteArray("exit 3") << QByteArray("--version\n") << false;
        QTest::newRow("the 2021.01 release")
            << QByteArray("echo 'OpenSCAD version 2021.01'") << QByteArray("--version\n") << false;
        // Its version does not settle the Manifold question, so a second start with --help
        // follows, in that order.
        QTest::newRow("a snapshot with Manifold")
            << QByteArray("case \"$1\" in\n"
                          "  --version) echo 'OpenSCAD version 2099.01' ;;\n"
                          "  --help) echo '--backend arg  cgal or manifold' ;;\n"
                          "esac")
            << QByteArray("--version\n--help\n") << true;
    }

    void eachExecutableIsAskedOnce()
    {
        QFETCH(QByteArray, answers);
        QFETCH(QByteArray, asked);
        QFETCH(bool, manifold);
        // Each row gets its own path, such as openscad-the-2021.01-release, because answers are
        // remembered per executable and a shared path would hand a row the answer of the one
        // before.
        const QString path = m_scripts.path() + QStringLiteral("/openscad-")
            + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        // Slow enough that the second caller asks while the first one's ask still runs.
        QVERIFY(TestFiles::write(
            path, "#!/bin/sh\necho \"$1\" >> \"$0.count\"\nsleep 0.3\n" + answers + '\n'));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const OpenSCAD program(path);
        // QCoro tasks start running when they are created, so both asks are under way before the
        // first wait. The third call, after both have ended, covers the remembered answer.
        auto first = program.abilities();
        auto second = program.abilities();
        const OpenSCADAbilities answered = QCoro::waitFor(std::move(first));
        QCOMPARE(QCoro::waitFor(std::move(second)), answered);
        QCOMPARE(QCoro::waitFor(program.abilities()), answered);
        // Only the broken row's code starts with "exit"; it prints no version, so its abilities
        // must count as no answer.
        QCOMPARE(answered.answers(), !answers.startsWith("exit"));
        QCOMPARE(answered.manifold, manifold);
        QFile count(path + QStringLiteral(".count"));
        QVERIFY(count.open(QIODevice::ReadOnly));
        QCOMPARE(count.readAll(), asked);
    }

    void buildWithDefinesGivesTheMeshOfThoseValues_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("defines");
        // 0 builds the whole script.
        QTest::addColumn<int>("plate");
        QTest::addColumn<QList<double>>("size");
        // An empty script name stands for the box.scad fixture. Only width and height are defined,
        // so the 20 in the middle is the fixture's own depth.
        QTest::newRow("short values") << QString() << QStringList {"width=12", "height=3.5"} << 0
                                      << QList<double> {12, 20, 3.5};
        // Past the 128 KiB Linux takes in one argument: the list's length and its last number
        // give the size.
        QList<double> numbers;
        // The last index, 69999, gives 9 + 0.5 = 9.5, and the length 70000 / 1000 gives 70, hence
        // the expected size 12 by 70 by 9.5. Each number takes at least three characters, so the
        // literal exceeds 200000 characters.
        for (int i = 0; i < 70000; ++i)
            numbers.append(i % 10 + 0.5);
        const QStringList longList {"pts=" + ParamValue::vector(numbers).scadLiteral(), "width=12"};
        QTest::newRow("list past one argument")
            << QStringLiteral("width = 1;\npts = [0, 0];\n"
                              "cube([width, len(pts) / 1000, pts[len(pts) - 1]]);\n")
            << longList << 0 << QList<double> {12, 70, 9.5};
        // The cube(100) outside the module tells the two builds apart: building the whole script
        // would give a size of 100 in each direction, building plate 1 gives the module's box.
        QTest::newRow("plate with a list past one argument")
            << QStringLiteral("width = 1;\npts = [0, 0];\ncube(100);\n"
                              "module mw_plate_1() {\n"
                              "    cube([width, len(pts) / 1000, pts[len(pts) - 1]]);\n}\n")
            << longList << 1 << QList<double> {12, 70, 9.5};
        // The text ends in a double quote (34) and a backslash (92), which the define escapes.
        const QString text = QString(200000, QLatin1Char('a')) + QStringLiteral("\"\\");
        QTest::newRow("text past one argument")
            << QStringLiteral("label = \"a\";\n"
                              "cube([len(label) - 200000, ord(label[len(label) - 2]) / 2,\n"
                              "    ord(label[len(label) - 1]) / 4]);\n")
            << QStringList {"label=" + ParamValue::string(text).scadLiteral()} << 0
            << QList<double> {2, 17, 23};
    }

    void buildWithDefinesGivesTheMeshOfThoseValues()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, defines);
        QFETCH(int, plate);
        QFETCH(QList<double>, size);
        QString path = m_scripts.path() + QStringLiteral("/long.scad");
        if (script.isEmpty())
            path = place(QStringLiteral("box.scad"), m_scripts.path(), QStringLiteral("box.scad"));
        else
            QVERIFY(TestFiles::write(path, script.toUtf8()));
        // Plate 0 is the table's own sign for the whole script and is turned into nullopt here,
        // since run() takes an optional plate number.
        const MeshBuild built
            = QCoro::waitFor(MeshBuild::run(m_openscad, path, defines, OpenSCAD::buildTimeout,
                CancelFlag::make(), plate == 0 ? std::nullopt : std::optional<int>(plate)));
        const StlMesh::Point made = built.mesh->mesh.size();
        QCOMPARE((QList<double> {made[0], made[1], made[2]}), size);
        // A box has six faces of two triangles each, so any other count means that more or less
        // than the one box was built.
        QCOMPARE(built.mesh->mesh.triangleCount(), 12);
        QVERIFY(built.result.duration > 0);
        // The log is kept for a successful build too, not just attached to errors.
        QVERIFY(built.result.log.contains(QLatin1String("Top level object is a 3D object")));
    }

    void failuresEndWithTheirSentence_data()
    {
        QTest::addColumn<QString>("fixtureName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("inLog");
        // Says whether errorSpot() should find a place in the log. Empty and 2D results concern
        // the whole model and name no line, so they have none.
        QTest::addColumn<bool>("spotted");
        QTest::newRow("syntax error")
            << "syntax-error.scad"
            << "Parser error: syntax error in file syntax-error.scad, line 4"
            << "Can't parse file" << true;
        QTest::newRow("failed assert") << "failed-assert.scad"
                                       << "Assertion '(size > 0)' failed: \"size must be "
                                          "positive\" in file failed-assert.scad, line 2"
                                       << "TRACE:" << true;
        QTest::newRow("empty result") << "empty.scad"
                                      << "The model is empty with these values."
                                      << "top level object is empty" << false;
        QTest::newRow("2D result")
            << "flat.scad"
            << "The script makes a 2D shape, which cannot be built into a part."
            << "not a 3D object" << false;
    }

    void failuresEndWithTheirSentence()
    {
        QFETCH(QString, fixtureName);
        QFETCH(QString, message);
        QFETCH(QString, inLog);
        QFETCH(bool, spotted);
        const QString script = place(fixtureName, m_scripts.path(), fixtureName);
        const auto failure = failureOf(
            MeshBuild::run(m_openscad, script, {}, OpenSCAD::buildTimeout, CancelFlag::make()));
        try {
            std::rethrow_exception(failure);
        } catch (const BuildError &error) {
            QCOMPARE(error.message(), message);
            QVERIFY2(error.log().contains(inLog), qPrintable(error.log()));
            const auto spot = OpenSCAD::errorSpot(error.log());
            QCOMPARE(spot.has_value(), spotted);
            // The spot is read only where one is expected. Its file is the bare fixture name, not
            // the full path that was passed to the build.
            if (spotted)
                QCOMPARE(spot->file, fixtureName);
        } catch (...) {
            QFAIL("expected a BuildError");
        }
    }

    // OpenSCAD starts echoed text with "ECHO:", so an "ERROR:" further along that line must not
    // turn a finished 2 by 2 by 2 mesh into a failure.
    void echoedErrorDoesNotFailAGoodBuild()
    {
        const QString script = place(
            QStringLiteral("echo-error.scad"), m_scripts.path(), QStringLiteral("echo-error.scad"));
        const MeshBuild built = QCoro::waitFor(
            MeshBuild::run(m_openscad, script, {}, OpenSCAD::buildTimeout, CancelFlag::make()));
        QCOMPARE(built.mesh->mesh.size(), (StlMesh::Point {2, 2, 2}));
        QVERIFY(built.result.log.contains(QLatin1String("ECHO: \"ERROR: this is only an echo\"")));
    }

    // The script does not end by itself, so only the one-second timeout can finish the build. The
    // limit of 5000 ms leaves room for the child to be stopped, and what it printed before that
    // must still be in the error's log.
    void timeOutStopsOpenSCAD()
    {
        const QString script = endlessScript();
        QElapsedTimer clock;
        clock.start();
        const auto failure
            = failureOf(MeshBuild::run(m_openscad, script, {}, 1.0, CancelFlag::make()));
        QVERIFY(clock.elapsed() < 5000);
        try {
            std::rethrow_exception(failure);
        } catch (const BuildError &error) {
            QCOMPARE(error.message(),
                QStringLiteral("Stopped after 1 s. Try simpler values or raise the timeout."));
            QVERIFY2(error.log().contains(QLatin1String("WARNING: Bad range parameter")),
                qPrintable(error.log()));
        } catch (...) {
            QFAIL("expected a BuildError");
        }
        QVERIFY(!running(QFileInfo(script).fileName()));
    }

    void cancelStopsOpenSCADAtOnce()
    {
        const QString script = endlessScript();
        const auto cancel = CancelFlag::make();
        // The timer fires while failureOf() waits with the event loop running. The 400 ms give
        // OpenSCAD time to start, so this stops a running child, unlike the next test.
        QTimer::singleShot(400, [cancel] { cancel->cancel(); });
        QElapsedTimer clock;
        clock.start();
        const auto failure
            = failureOf(MeshBuild::run(m_openscad, script, {}, OpenSCAD::buildTimeout, cancel));
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        // A cancelled build ends in TaskCancelled and not in a BuildError, so callers can tell the
        // user's choice from a failure.
        QVERIFY_THROWS_EXCEPTION(TaskCancelled, std::rethrow_exception(failure));
        QVERIFY(!running(QFileInfo(script).fileName()));
    }

    // The flag is set before build() is called, so the task must end as cancelled without leaving
    // a process for this script.
    void cancelledBeforeTheStartNeverStarts()
    {
        const QString script = endlessScript();
        const auto cancel = CancelFlag::make();
        cancel->cancel();
        const auto failure = failureOf(m_openscad.build(script, {},
            m_temp.path() + QStringLiteral("/wexa-x.stl"), OpenSCAD::buildTimeout, cancel));
        QVERIFY_THROWS_EXCEPTION(TaskCancelled, std::rethrow_exception(failure));
        QVERIFY(!running(QFileInfo(script).fileName()));
    }

    // A wrapper that ignores SIGTERM and leaves a child: the grace's SIGKILL takes both.
    void stopReachesTheWholeGroup()
    {
        const QString fake = place(
            QStringLiteral("fake-openscad.sh"), m_scripts.path(), QStringLiteral("fake-openscad"));
        const QString script
            = place(QStringLiteral("box.scad"), m_scripts.path(), QStringLiteral("box.scad"));
        // The message gives whole seconds, which is why a timeout of 0.3 is reported as 0 s below.
        const auto failure
            = failureOf(MeshBuild::run(OpenSCAD(fake), script, {}, 0.3, CancelFlag::make()));
        try {
            std::rethrow_exception(failure);
        } catch (const BuildError &error) {
            QCOMPARE(error.message(),
                QStringLiteral("Stopped after 0 s. Try simpler values or raise the timeout."));
            QVERIFY(error.log().contains(QLatin1String("wrapper started")));
        } catch (...) {
            QFAIL("expected a BuildError");
        }
        // This is the command line of the wrapper's child. Finding it gone shows that the signal
        // reached the group and not just the wrapper.
        QVERIFY(!running(QStringLiteral("sleep 31.4159")));
    }

    void outcomeRules_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<double>("timeout");
        QTest::addColumn<int>("cancelAfterMs");
        QTest::addColumn<QString>("outcome");
        const QString empty = QStringLiteral("The model is empty with these values.");
        const QString stopped
            = QStringLiteral("Stopped after 0 s. Try simpler values or raise the timeout.");
        QTest::newRow("mesh at exit 0")
            << QByteArray("printf solid > \"$out\"; exit 0") << 10.0 << -1 << QString();
        QTest::newRow("time-out beats an error line")
            << QByteArray("echo 'ERROR: Slow'; sleep 5") << 0.3 << -1 << stopped;
        // Ignoring SIGTERM keeps it running through the grace, when the cancel arrives.
        QTest::newRow("time-out beats cancel")
            << QByteArray("trap '' TERM; echo started; sleep 5") << 0.3 << 800 << stopped;
        QTest::newRow("cancel beats an error line")
            << QByteArray("echo 'ERROR: Boom'; sleep 5") << 10.0 << 300 << "cancelled";
        QTest::newRow("error line beats a mesh at exit 0")
            << QByteArray("echo 'ERROR: Bad thing'; printf solid > \"$out\"; exit 0") << 10.0 << -1
            << "Bad thing";
        // The warning is passed over, blanks before the marker are allowed, and the text after the
        // last "ERROR:" is trimmed, which leaves "Inner words".
        QTest::newRow("words after the last marker") << QByteArray(
            "echo 'WARNING: first'; echo ' \tERROR: in ERROR:  Inner words \t'; exit 1")
                                                     << 10.0 << -1 << "Inner words";
        QTest::newRow("marker without words") << QByteArray("echo 'ERROR:'; exit 1") << 10.0 << -1
                                              << "OpenSCAD reported an error without saying which.";
        QTest::newRow("echoed marker is no error")
            << QByteArray("echo 'ECHO: \"ERROR: only words\"'; printf solid > \"$out\"; exit 0")
            << 10.0 << -1 << QString();
        // OpenSCAD's statement that the model is empty outweighs both the exit status of 0 and the
        // file that was written.
        QTest::newRow("empty top-level object at exit 0 with a mesh")
            << QByteArray("echo 'Current top level object is empty.'; printf solid > \"$out\"")
            << 10.0 << -1 << empty;
        QTest::newRow("empty top-level object at another status")
            << QByteArray("echo 'Current top level object is empty.'; exit 3") << 10.0 << -1
            << empty;
        QTest::newRow("2D top-level object at status 1")
            << QByteArray("echo 'Current top level object is not a 3D object.'; exit 1") << 10.0
            << -1 << "The script makes a 2D shape, which cannot be built into a part.";
        // With an error marker in front, the line still gives the sentence about 2D shapes and not
        // its raw words.
        QTest::newRow("2D top-level object as an error line")
            << QByteArray("echo 'ERROR: Current top level object is not a 3D object.'; exit 1")
            << 10.0 << -1 << "The script makes a 2D shape, which cannot be built into a part.";
        QTest::newRow("echoed 2D words are no 2D result")
            << QByteArray("echo 'ECHO: \"top level object is not a 3D object\"'; "
                          "printf solid > \"$out\"; exit 0")
            << 10.0 << -1 << QString();
        QTest::newRow("empty file at exit 0")
            << QByteArray(": > \"$out\"; exit 0") << 10.0 << -1 << empty;
        QTest::newRow("no file at exit 0") << QByteArray("exit 0") << 10.0 << -1 << empty;
        // Status 1 without a file counts as an empty model. The rows below show the limits of
        // this: with a file, or with a status of 4, the message names the status instead.
        QTest::newRow("no file at status 1") << QByteArray("exit 1") << 10.0 << -1 << empty;
        QTest::newRow("mesh at status 1") << QByteArray("printf solid > \"$out\"; exit 1") << 10.0
                                          << -1 << "OpenSCAD exited with status 1.";
        QTest::newRow("other status")
            << QByteArray("exit 4") << 10.0 << -1 << "OpenSCAD exited with status 4.";
        QTest::newRow("ended by a signal")
            << QByteArray("kill -KILL $$") << 10.0 << -1 << "OpenSCAD exited with status 9.";
    }

    // The rules that turn a run's end into a result, in the order they are tried, over a stand-in
    // for OpenSCAD that does what the row says.
    void outcomeRules()
    {
        QFETCH(QByteArray, run);
        QFETCH(double, timeout);
        QFETCH(int, cancelAfterMs);
        QFETCH(QString, outcome);
        const QString fake = place(
            QStringLiteral("fake-openscad.sh"), m_scripts.path(), QStringLiteral("fake-openscad"));
        const QString script = m_scripts.path() + QStringLiteral("/outcome.run");
        QVERIFY(TestFiles::write(script, run + '\n'));
        const QString output = m_scripts.path() + QStringLiteral("/outcome.stl");
        const auto cancel = CancelFlag::make();
        if (cancelAfterMs >= 0)
            QTimer::singleShot(cancelAfterMs, [cancel] { cancel->cancel(); });
        // Calls build() and not MeshBuild::run(), because the rows write only the word "solid",
        // which holds no triangles to read as a mesh.
        const auto failure = failureOf(OpenSCAD(fake).build(script, {}, output, timeout, cancel));
        // The rows share this output path. A mesh left from one row would make a later "no file"
        // row look as if it had written one.
        QFile::remove(output);
        QString seen;
        try {
            // A build that succeeds leaves no exception, and rethrowing a null pointer is
            // undefined, hence the test. The text seen then stays empty, matching the empty
            // outcome in the table.
            if (failure)
                std::rethrow_exception(failure);
        } catch (const BuildError &error) {
            seen = error.message();
        } catch (const TaskCancelled &) {
            seen = QStringLiteral("cancelled");
        }
        QCOMPARE(seen, outcome);
    }

    // A job destroyed while its child runs (the task awaiting it was dropped) waits for nothing:
    // the child is still there when the destructor returns; then the grace's SIGKILL takes the
    // group, and the child is reaped, not left a zombie.
    void droppedJobLetsItsChildGoWithoutWaiting()
    {
        const QString sleeper
            = QStringLiteral("sleep 29.%1").arg(QCoreApplication::applicationPid());
        // The shell writes its process id into the job's working folder, then ignores SIGTERM. An
        // ignored signal stays ignored in the programs it starts, so both sleeps, one in the
        // background and one in front, hold out until SIGKILL.
        auto job = std::make_unique<Job>(QStringLiteral("/bin/sh"),
            QStringList {QStringLiteral("-c"),
                QStringLiteral("echo $$ > job.pid; trap '' TERM; ") + sleeper
                    + QStringLiteral(" & ") + sleeper},
            m_scripts.path());
        // The task is kept in a variable but not awaited. It has no timeout and no cancel flag, so
        // only destroying the job can end the child.
        const QCoro::Task<int> run = job->run(std::nullopt, nullptr);
        const QString pidFile = m_scripts.path() + QStringLiteral("/job.pid");
        // The shell creates the file before it writes the number, so its size is checked and not
        // just its existence. A running sleep also shows that the trap, which comes earlier in the
        // command, is already set.
        QTRY_VERIFY(QFileInfo(pidFile).size() > 0 && running(sleeper));
        const pid_t pid = TestFiles::read(pidFile).trimmed().toInt();
        QFile::remove(pidFile);
        QVERIFY(pid > 0);

        QElapsedTimer clock;
        clock.start();
        job.reset();
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
        // Signal 0 sends nothing and only asks whether the process exists. A zombie still counts
        // as existing, so the check below can succeed only once the child has been reaped.
        QCOMPARE(::kill(pid, 0), 0);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, 3 * Job::graceMs);
        // ESRCH means that there is no such process; a refusal for lack of permission would also
        // make kill() fail, but with another error.
        QCOMPARE(errno, ESRCH);
        QTRY_VERIFY_WITH_TIMEOUT(!running(sleeper), 3 * Job::graceMs);
    }

    // Only the start of the message is compared, since what follows depends on why the start
    // failed. With no process there is no output either, so the log has to be empty.
    void missingExecutableCannotStart()
    {
        const QString script
            = place(QStringLiteral("box.scad"), m_scripts.path(), QStringLiteral("box.scad"));
        const OpenSCAD missing(m_scripts.path() + QStringLiteral("/no-such-openscad"));
        const auto failure
            = failureOf(missing.build(script, {}, m_temp.path() + QStringLiteral("/wexa-y.stl"),
                OpenSCAD::buildTimeout, CancelFlag::make()));
        try {
            std::rethrow_exception(failure);
        } catch (const BuildError &error) {
            QVERIFY2(error.message().startsWith(QLatin1String("Cannot start OpenSCAD: ")),
                qPrintable(error.message()));
            QVERIFY(error.log().isEmpty());
        } catch (...) {
            QFAIL("expected a BuildError");
        }
        // Clears the output path before cleanup() looks for leftovers. Removing a file that does
        // not exist merely returns false.
        QFile::remove(m_temp.path() + QStringLiteral("/wexa-y.stl"));
    }

    // Plate 1 is built to its own size of 4 by 5 by 6. Plate 2's module draws nothing, and its
    // error names the plate and the module instead of giving the general sentence about an empty
    // model.
    void plateBuildsThroughAWrapperItRemoves()
    {
        QFile file(m_scripts.path() + QStringLiteral("/plates.scad"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "module mw_plate_1() { cube([4, 5, 6]); }\nmodule mw_plate_2() { }\nmw_plate_1();\n");
        // Closing writes out the buffered text, so OpenSCAD reads the complete script.
        file.close();
        const MeshBuild built = QCoro::waitFor(MeshBuild::run(
            m_openscad, file.fileName(), {}, OpenSCAD::buildTimeout, CancelFlag::make(), 1));
        QCOMPARE(built.mesh->mesh.size(), (StlMesh::Point {4, 5, 6}));
        const auto failure = failureOf(MeshBuild::run(
            m_openscad, file.fileName(), {}, OpenSCAD::buildTimeout, CancelFlag::make(), 2));
        try {
            std::rethrow_exception(failure);
        } catch (const BuildError &error) {
            QCOMPARE(error.message(),
                QStringLiteral("Plate 2 drew nothing. Check what mw_plate_2() renders."));
        } catch (...) {
            QFAIL("expected a BuildError");
        }
    }

    // The child prints 600000 bytes and then END. The log may not exceed logLimit, must hold at
    // least logKeep bytes after trimming, and must still finish with END, so it is the oldest
    // output that goes.
    void logKeepsItsTail()
    {
        Job job(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("yes 0123456789 | head -c 600000; printf END")},
            m_temp.path());
        QCOMPARE(QCoro::waitFor(job.run(10.0, nullptr)), 0);
        QVERIFY(job.log().size() <= Job::logLimit);
        QVERIFY(job.log().size() >= Job::logKeep);
        QVERIFY(job.log().endsWith("END"));
        // This job is not run; append() is called directly so that the place of the cut is known
        // exactly.
        Job cut(QStringLiteral("/bin/true"), {}, m_temp.path());
        cut.append(QByteArray(Job::logLimit, 'a'));
        // The addition is logKeep + 1 bytes long: two for the letter and logKeep - 1 for the b's.
        // Keeping the last logKeep bytes cuts the letter in half, and its lone second byte decodes
        // to U+FFFD.
        cut.append(QByteArray("\xC3\xA9") + QByteArray(Job::logKeep - 1, 'b'));
        QCOMPARE(cut.logText().front(), QChar(0xFFFD));
    }

    void readingTheLog_data()
    {
        QTest::addColumn<QString>("line");
        // A 0 here, like an empty file name, stands for nothing found.
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("file");
        QTest::newRow("quoted file")
            << "ERROR: Parser error in file \"/a b/c.scad\", line 12" << 12 << "/a b/c.scad";
        QTest::newRow("plain file") << "ERROR: x in file c.scad, line: 7" << 7 << "c.scad";
        QTest::newRow("pipeline") << "ERROR: pipeline 3" << 0 << "";
        QTest::newRow("line zero") << "ERROR: in file a.scad, line 0" << 0 << "a.scad";
    }

    void readingTheLog()
    {
        QFETCH(QString, line);
        QFETCH(int, number);
        QFETCH(QString, file);
        QCOMPARE(OpenSCAD::lineNumber(line).value_or(0), number);
        QCOMPARE(OpenSCAD::fileName(line).value_or(QString()), file);
        const auto spot = OpenSCAD::errorSpot(QStringLiteral("ERROR: no line here\n") + line);
        QCOMPARE(spot.has_value(), number > 0);
    }

    // The version in what OpenSCAD prints, and the same text asked of a stand-in that prints it
    // and then runs the row's shell code: one that hangs is stopped with all it started.
    void versionText_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("version");
        QTest::newRow("debian") << "OpenSCAD version 2021.01\n"
                                << ""
                                << "2021.01";
        // The words match in either case, after other lines and leading blanks, and the version
        // stops before "(git)".
        QTest::newRow("after noise") << "warming up\r\n  openscad VERSION 2025.06.21 (git)\n"
                                     << ""
                                     << "2025.06.21";
        // The number must stand on the same line as the word "version". The first line lacks it,
        // and the complete second line is not used in its place, so the result is empty.
        QTest::newRow("no word") << "OpenSCAD version\nOpenSCAD version 2021.01"
                                 << ""
                                 << "";
        QTest::newRow("none") << "usage: openscad"
                              << ""
                              << "";
        // The shell ends on SIGTERM; the child it leaves behind does not.
        QTest::newRow("hangs, leaving a child that ignores SIGTERM")
            << "OpenSCAD version 2099.01\n"
            << (QStringLiteral("(trap '' TERM; exec %1) & %1").arg(sleeper())) << "2099.01";
    }

    void versionText()
    {
        QFETCH(QString, output);
        QFETCH(QString, then);
        QFETCH(QString, version);
        QCOMPARE(OpenSCAD::parseVersion(output).value_or(QString()), version);
        const QString standIn = m_scripts.path() + QStringLiteral("/answering-openscad");
        QVERIFY(TestFiles::write(standIn + QStringLiteral(".out"), output.toUtf8()));
        QVERIFY(TestFiles::write(standIn, "#!/bin/sh\ncat \"$0.out\"\n" + then.toUtf8() + '\n'));
        QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // All rows reuse one path with different answers, so query() has to start the program anew
        // each time. In the hanging row the limit of 0.5 runs out, yet the version printed before
        // that still counts.
        QCOMPARE(OpenSCAD::query(standIn, 0.5).version.value_or(QString()), version);
        QTRY_VERIFY_WITH_TIMEOUT(!running(sleeper()), 1000);
    }

    // A given path that does not exist yields nothing, with no fallback to the installed program;
    // only an empty setting leads to the search that finds /usr/bin/openscad.
    void locating()
    {
        const QString missing = m_scripts.path() + QStringLiteral("/nothing");
        QCOMPARE(OpenSCAD::locate(missing), std::nullopt);
        QVERIFY(OpenSCAD::notFoundMessage(missing).contains(missing));
        QCOMPARE(OpenSCAD::locate(QString()), std::optional(QStringLiteral("/usr/bin/openscad")));
        // Blank input is accepted as the empty setting, a folder is refused, and a usable path
        // comes back without the blanks and line break around it.
        QCOMPARE(OpenSCAD::committablePath(QStringLiteral(" \t\n")), std::optional(QString()));
        QCOMPARE(OpenSCAD::committablePath(m_scripts.path()), std::nullopt);
        QCOMPARE(OpenSCAD::committablePath(QStringLiteral("  /usr/bin/openscad\n")),
            std::optional(QStringLiteral("/usr/bin/openscad")));
    }
};

// As the class is defined in this .cpp file, its generated .moc has to be included after it for
// Q_OBJECT to link.
TOLVAN_TEST_MAIN(TestOpenSCAD)
#include "tst_openscad.moc"
