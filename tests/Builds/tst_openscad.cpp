#include "TolvanTest.h"

#include "BuildsTestSupport.h"

#include "WexaCore/Builds/BuildError.h"
#include "WexaCore/Builds/Job.h"
#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

using namespace BuildsTest;

class TestOpenSCAD : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_temp;
    QTemporaryDir m_scripts;
    const OpenSCAD m_openscad {QStringLiteral("/usr/bin/openscad")};

    // A copy of the endless fixture whose name no other process has.
    QString endlessScript()
    {
        return place(QStringLiteral("endless.scad"), m_scripts.path(),
            QStringLiteral("endless-") + QUuid::createUuid().toString(QUuid::Id128)
                + QStringLiteral(".scad"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Our own temporary folder, so the check for leftovers sees only this test's files.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        QCOMPARE(QDir::tempPath(), m_temp.path());
    }

    void cleanup()
    {
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(u' ')));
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
        QCOMPARE(OpenSCAD::knownAbilities(m_openscad.binary()), abilities);
    }

    void brokenPathIsAskedOnce()
    {
        const QString path = m_scripts.path() + QStringLiteral("/broken-openscad");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho asked >> \"$0.count\"\nexit 3\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const OpenSCAD broken(path);
        QVERIFY(!QCoro::waitFor(broken.abilities()).answers());
        QVERIFY(!QCoro::waitFor(broken.abilities()).answers());
        QFile count(path + QStringLiteral(".count"));
        QVERIFY(count.open(QIODevice::ReadOnly));
        QCOMPARE(count.readAll(), QByteArray("asked\n"));
    }

    void buildWithDefinesGivesTheMeshOfThoseValues()
    {
        const QString script
            = place(QStringLiteral("box.scad"), m_scripts.path(), QStringLiteral("box.scad"));
        const MeshBuild built = QCoro::waitFor(MeshBuild::run(m_openscad, script,
            {QStringLiteral("width=12"), QStringLiteral("height=3.5")}, OpenSCAD::buildTimeout,
            CancelFlag::make()));
        QCOMPARE(built.mesh->mesh.size(), (StlMesh::Point {12, 20, 3.5}));
        QCOMPARE(built.mesh->mesh.triangleCount(), 12);
        QVERIFY(built.result.duration > 0);
        QVERIFY(built.result.log.contains(QLatin1String("Top level object is a 3D object")));
    }

    void failuresEndWithTheirSentence_data()
    {
        QTest::addColumn<QString>("fixtureName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("inLog");
        QTest::newRow("syntax error")
            << "syntax-error.scad"
            << "Parser error: syntax error in file syntax-error.scad, line 4"
            << "Can't parse file";
        QTest::newRow("failed assert") << "failed-assert.scad"
                                       << "Assertion '(size > 0)' failed: \"size must be "
                                          "positive\" in file failed-assert.scad, line 2"
                                       << "TRACE:";
        QTest::newRow("empty result") << "empty.scad"
                                      << "The model is empty with these values."
                                      << "top level object is empty";
    }

    void failuresEndWithTheirSentence()
    {
        QFETCH(QString, fixtureName);
        QFETCH(QString, message);
        QFETCH(QString, inLog);
        const QString script = place(fixtureName, m_scripts.path(), fixtureName);
        const auto failure = failureOf(
            MeshBuild::run(m_openscad, script, {}, OpenSCAD::buildTimeout, CancelFlag::make()));
        try {
            std::rethrow_exception(failure);
        } catch (const BuildError &error) {
            QCOMPARE(error.message(), message);
            QVERIFY2(error.log().contains(inLog), qPrintable(error.log()));
            const auto spot = OpenSCAD::errorSpot(error.log());
            if (fixtureName != QLatin1String("empty.scad")) {
                QVERIFY(spot.has_value());
                QCOMPARE(spot->file, fixtureName);
            }
        } catch (...) {
            QFAIL("expected a BuildError");
        }
    }

    void echoedErrorDoesNotFailAGoodBuild()
    {
        const QString script = place(
            QStringLiteral("echo-error.scad"), m_scripts.path(), QStringLiteral("echo-error.scad"));
        const MeshBuild built = QCoro::waitFor(
            MeshBuild::run(m_openscad, script, {}, OpenSCAD::buildTimeout, CancelFlag::make()));
        QCOMPARE(built.mesh->mesh.size(), (StlMesh::Point {2, 2, 2}));
        QVERIFY(built.result.log.contains(QLatin1String("ECHO: \"ERROR: this is only an echo\"")));
    }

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
        QTimer::singleShot(400, [cancel] { cancel->cancel(); });
        QElapsedTimer clock;
        clock.start();
        const auto failure
            = failureOf(MeshBuild::run(m_openscad, script, {}, OpenSCAD::buildTimeout, cancel));
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY_THROWS_EXCEPTION(TaskCancelled, std::rethrow_exception(failure));
        QVERIFY(!running(QFileInfo(script).fileName()));
    }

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
        QVERIFY(!running(QStringLiteral("sleep 31.4159")));
    }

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
        QFile::remove(m_temp.path() + QStringLiteral("/wexa-y.stl"));
    }

    void plateBuildsThroughAWrapperItRemoves()
    {
        QFile file(m_scripts.path() + QStringLiteral("/plates.scad"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "module mw_plate_1() { cube([4, 5, 6]); }\nmodule mw_plate_2() { }\nmw_plate_1();\n");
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

    void logKeepsItsTail()
    {
        Job job(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("yes 0123456789 | head -c 600000; printf END")},
            m_temp.path());
        QCOMPARE(QCoro::waitFor(job.run(10.0, nullptr)), 0);
        QVERIFY(job.log().size() <= Job::logLimit);
        QVERIFY(job.log().size() >= Job::logKeep);
        QVERIFY(job.log().endsWith("END"));
        Job cut(QStringLiteral("/bin/true"), {}, m_temp.path());
        cut.append(QByteArray(Job::logLimit, 'a'));
        cut.append(QByteArray("\xC3\xA9") + QByteArray(Job::logKeep - 1, 'b'));
        QCOMPARE(cut.logText().front(), QChar(0xFFFD));
    }

    void readingTheLog_data()
    {
        QTest::addColumn<QString>("line");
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

    void versionText_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("version");
        QTest::newRow("debian") << "OpenSCAD version 2021.01\n"
                                << "2021.01";
        QTest::newRow("after noise") << "warming up\r\n  openscad VERSION 2025.06.21 (git)\n"
                                     << "2025.06.21";
        QTest::newRow("no word") << "OpenSCAD version\nOpenSCAD version 2021.01"
                                 << "";
        QTest::newRow("none") << "usage: openscad"
                              << "";
    }

    void versionText()
    {
        QFETCH(QString, output);
        QFETCH(QString, version);
        QCOMPARE(OpenSCAD::parseVersion(output).value_or(QString()), version);
    }

    void locating()
    {
        const QString missing = m_scripts.path() + QStringLiteral("/nothing");
        QCOMPARE(OpenSCAD::locate(missing), std::nullopt);
        QVERIFY(OpenSCAD::notFoundMessage(missing).contains(missing));
        QCOMPARE(OpenSCAD::locate(QString()), std::optional(QStringLiteral("/usr/bin/openscad")));
        QCOMPARE(OpenSCAD::committablePath(QStringLiteral(" \t\n")), std::optional(QString()));
        QCOMPARE(OpenSCAD::committablePath(m_scripts.path()), std::nullopt);
        QCOMPARE(OpenSCAD::committablePath(QStringLiteral("  /usr/bin/openscad\n")),
            std::optional(QStringLiteral("/usr/bin/openscad")));
    }
};

TOLVAN_TEST_MAIN(TestOpenSCAD)
#include "tst_openscad.moc"
