#include "LaunchTestSupport.h"
#include "TestErrors.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Launch/Applications.h"
#include "WexaCore/Launch/DesktopEntry.h"
#include "WexaCore/Launch/Launcher.h"

#include <QStandardPaths>

using namespace LaunchTestSupport;

class TestLauncher : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    // A path with spaces, both kinds of quote, a dollar sign, a backslash and field codes.
    QString awkwardFile() const
    {
        const QString path
            = m_root.filePath(QStringLiteral("my models/part \"one\" 'x' $HOME \\ %f.3mf"));
        return TestFiles::write(path, "PK") ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        useDataFolders(m_root);
        QVERIFY(TestFiles::write(m_root.filePath(QStringLiteral("plain.txt")), "text"));
    }

    void anInstalledEntryGetsTheFileAsOneArgument()
    {
        QTemporaryDir folder;
        const Recorder recorder(folder.path());
        QVERIFY(recorder.ready());
        // The program's path has a space, so the Exec line quotes it, escaping as the format says.
        const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(writeEntry(home, "tolvan-recorder.desktop", "Recorder",
            "\"" + recorder.program() + "\" --open %f --name %c", "model/3mf;"));
        const std::optional<DesktopEntry> entry = Applications::find("tolvan-recorder.desktop");
        QVERIFY(entry);
        const QString file = awkwardFile();
        Launcher::open(*entry, file);
        QVERIFY(recorder.waitForRun());
        QCOMPARE(recorder.arguments(), (QStringList {"--open", file, "--name", "Recorder"}));
    }

    void startsInTheEntrysFolder()
    {
        QTemporaryDir folder;
        const QString script = folder.filePath(QStringLiteral("pwd.sh"));
        QVERIFY(
            TestFiles::write(script, "#!/bin/sh\npwd > \"$1.part\" && mv \"$1.part\" \"$1\"\n"));
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner));
        DesktopEntry entry;
        entry.displayName = QStringLiteral("Pwd");
        entry.exec = script;
        entry.workingDirectory = m_root.path();
        const QString out = folder.filePath(QStringLiteral("out"));
        Launcher::open(entry, out);
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(out); }, 10000));
        QCOMPARE(TestFiles::read(out).trimmed(), QFile::encodeName(m_root.path()));
    }

    void startedProgramsGetACleanedEnvironment_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("passed");
        QTest::newRow("our libraries")
            << QByteArray("LD_LIBRARY_PATH") << QByteArray("/opt/tolvan/lib") << false;
        QTest::newRow("preloads") << QByteArray("LD_PRELOAD") << QByteArray("/opt/tolvan/lib/x.so")
                                  << false;
        QTest::newRow("AppImage") << QByteArray("APPIMAGE") << QByteArray("/t/Tolvan.AppImage")
                                  << false;
        QTest::newRow("AppImage folder")
            << QByteArray("APPDIR") << QByteArray("/tmp/.mount_T") << false;
        QTest::newRow("AppImage argv0") << QByteArray("ARGV0") << QByteArray("Tolvan") << false;
        QTest::newRow("AppImage start folder") << QByteArray("OWD") << QByteArray("/home") << false;
        QTest::newRow("Qt plugins")
            << QByteArray("QT_PLUGIN_PATH") << QByteArray("/opt/tolvan/plugins") << false;
        QTest::newRow("Qt platform plugins")
            << QByteArray("QT_QPA_PLATFORM_PLUGIN_PATH") << QByteArray("/opt/p") << false;
        QTest::newRow("Qt platform")
            << QByteArray("QT_QPA_PLATFORM") << QByteArray("offscreen") << false;
        QTest::newRow("QML imports")
            << QByteArray("QML2_IMPORT_PATH") << QByteArray("/opt/q") << false;
        QTest::newRow("the desktop's Qt theme")
            << QByteArray("QT_QPA_PLATFORMTHEME") << QByteArray("gtk3") << true;
        QTest::newRow("the desktop's scale")
            << QByteArray("QT_SCALE_FACTOR") << QByteArray("1.5") << true;
        QTest::newRow("anything else") << QByteArray("TOLVAN_KEPT") << QByteArray("a b=c") << true;
    }

    void startedProgramsGetACleanedEnvironment()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(bool, passed);
        QTemporaryDir folder;
        const Recorder recorder(folder.path());
        QVERIFY(recorder.ready());
        const QByteArray before = qgetenv(variable.constData());
        const bool had = qEnvironmentVariableIsSet(variable.constData());
        qputenv(variable.constData(), value);
        Launcher::start(QStringLiteral("Recorder"), {recorder.program()});
        if (had)
            qputenv(variable.constData(), before);
        else
            qunsetenv(variable.constData());
        QVERIFY(recorder.waitForRun());
        const QHash<QString, QString> environment = recorder.environment();
        QCOMPARE(environment.contains(QString::fromUtf8(variable)), passed);
        if (passed)
            QCOMPARE(environment.value(QString::fromUtf8(variable)), QString::fromUtf8(value));
        QCOMPARE(environment.value("HOME"), qEnvironmentVariable("HOME"));
        QCOMPARE(environment.value("PATH"), qEnvironmentVariable("PATH"));
    }

    void aBareProgramIsLookedUpOnThePath()
    {
        QCOMPARE(Launcher::program("prusa-slicer", "PrusaSlicer"),
            QStandardPaths::findExecutable("prusa-slicer"));
        QVERIFY(!Launcher::program("sh", "Shell").isEmpty());
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("not on the path") << "tolvan-no-such-program"
                                         << "Cannot start “App”. The program "
                                            "“tolvan-no-such-program” is not on the search path.";
        QTest::newRow("missing path")
            << "/nonexistent/tolvan"
            << "Cannot start “App”. “/nonexistent/tolvan” does not exist.";
        const QString plain = m_root.filePath(QStringLiteral("plain.txt"));
        QTest::newRow("not executable")
            << plain << "Cannot start “App”. “" + plain + "” is not an executable program.";
        QTest::newRow("a folder") << "/usr/bin"
                                  << "Cannot start “App”. “/usr/bin” is not an executable program.";
    }

    void failuresAreReported()
    {
        QFETCH(QString, program);
        QFETCH(QString, sentence);
        QCOMPARE(TestErrors::failureOf([&] { Launcher::start("App", {program, "x"}); }), sentence);
    }

    void aFolderThatIsGoneIsReported()
    {
        DesktopEntry entry;
        entry.displayName = QStringLiteral("App");
        entry.exec = QStringLiteral("sh -c true");
        entry.workingDirectory = QStringLiteral("/nonexistent/folder");
        const QString failure = TestErrors::failureOf([&] { Launcher::open(entry, "/tmp/x.3mf"); });
        QVERIFY2(failure.startsWith("Cannot start “App”. The system could not run “/"),
            qPrintable(failure));
    }

    void anEmptyCommandIsReported()
    {
        QCOMPARE(TestErrors::failureOf([] { Launcher::start("App", {}); }),
            QStringLiteral("Cannot start “App”. It has no command."));
    }
};

TOLVAN_TEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
