#include "TolvanTest.h"

#include "WexaCore/Builds/AppImageRun.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Builds/OpenSCADInstall.h"
#include "WexaCore/Builds/VersionMemo.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A failed QVERIFY in here returns from this helper alone: the failure is recorded, but the
// calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes, bool executable)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    // Closing writes out the buffered bytes before anything reads or runs the file.
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    // The permissions are set outright rather than added to, so a file rewritten under the same
    // name loses an execute bit it had before.
    QVERIFY(file.setPermissions(permissions));
}

// A copy of the stand-in program with the mark of an AppImage of the given type in its header.
QString markedCopy(const QString &folder, char type)
{
    QFile program(QStringLiteral(TOLVAN_FAKE_APPIMAGE));
    if (!program.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = program.readAll();
    // Bytes 8 to 10 lie in the identification part of the ELF header, and overwriting them leaves
    // the copy able to run.
    bytes[8] = 'A';
    bytes[9] = 'I';
    bytes[10] = type;
    // The type is a raw value such as 2, not the digit '2'. Without the int cast, arg would insert
    // the control character itself; with it the name becomes OpenSCAD-2.AppImage.
    const QString path = folder + QStringLiteral("/OpenSCAD-%1.AppImage").arg(int(type));
    writeFile(path, bytes, true);
    return path;
}

} // namespace

class TestAppImageRun : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // PATH as it was at the start, for cleanup to restore.
    QByteArray m_path;

    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

private Q_SLOTS:
    // The folders differ in what they offer: withFuse and withFuse3 hold an executable under the
    // older and the newer name, and plain holds a fusermount without the execute bit. The empty
    // file "device" takes the place of the FUSE device, so findsFuse gives the same answer on a
    // machine that has none.
    void initTestCase()
    {
        m_path = qgetenv("PATH");
        QDir().mkpath(path(QStringLiteral("withFuse")));
        QDir().mkpath(path(QStringLiteral("withFuse3")));
        QDir().mkpath(path(QStringLiteral("plain")));
        writeFile(path(QStringLiteral("withFuse/fusermount")), "#!/bin/sh\n", true);
        writeFile(path(QStringLiteral("withFuse3/fusermount3")), "#!/bin/sh\n", true);
        writeFile(path(QStringLiteral("plain/fusermount")), "not a program\n", false);
        writeFile(path(QStringLiteral("device")), {}, false);
    }

    // Runs after each data row too, even a failed one, so a changed PATH cannot reach the next
    // row.
    void cleanup() { qputenv("PATH", m_path); }

    void recognisesTheMark_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("appImage");
        QTest::newRow("type 2 AppImage") << markedCopy(m_dir.path(), 2) << true;
        QTest::newRow("type 1 AppImage") << markedCopy(m_dir.path(), 1) << true;
        QTest::newRow("ELF without the mark") << QStringLiteral(TOLVAN_FAKE_APPIMAGE) << false;
        // Neither the file name nor the text may decide: the doubled backslash puts the four
        // characters \x02 in the script, not the byte 2. The lambda is called on the spot, so the
        // file exists by the time the row is stored.
        QTest::newRow("script named .AppImage") << [this] {
            writeFile(path(QStringLiteral("Script.AppImage")),
                "#!/bin/sh\necho AI\\x02 on its first line\n", true);
            return path(QStringLiteral("Script.AppImage"));
        }() << false;
        QTest::newRow("short file") << [this] {
            // Four bytes end before the mark's place at byte 8. The literal is split because
            // "\x7fE" would be read as one longer hex escape.
            writeFile(path(QStringLiteral("short")),
                "\x7f"
                "ELF",
                true);
            return path(QStringLiteral("short"));
        }() << false;
        QTest::newRow("missing file") << path(QStringLiteral("nothing")) << false;
        QTest::newRow("folder") << m_dir.path() << false;
    }
    void recognisesTheMark()
    {
        QFETCH(QString, file);
        QFETCH(bool, appImage);
        // An empty path means markedCopy failed. Without this check, the failure would show up as
        // a wrong answer from isAppImage.
        QVERIFY(!file.isEmpty());
        QCOMPARE(AppImageRun::isAppImage(file), appImage);
    }

    void findsFuse_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("searchPath");
        QTest::addColumn<bool>("usable");
        const QString device = path(QStringLiteral("device"));
        const QString noDevice = path(QStringLiteral("no-device"));
        // The folder with the non-executable fusermount comes first, so the search has to go on
        // past it to the second folder.
        QTest::newRow("device and fusermount")
            << device
            << QStringList {path(QStringLiteral("plain")), path(QStringLiteral("withFuse"))}
            << true;
        QTest::newRow("device and fusermount3")
            << device << QStringList {path(QStringLiteral("withFuse3"))} << true;
        QTest::newRow("fusermount without the device")
            << noDevice << QStringList {path(QStringLiteral("withFuse"))} << false;
        QTest::newRow("device, fusermount not executable")
            << device << QStringList {path(QStringLiteral("plain"))} << false;
        // An empty entry, as a doubled colon in PATH would give, must not count as a place where
        // fusermount was found.
        QTest::newRow("device, empty folders only") << device << QStringList {QString()} << false;
    }
    void findsFuse()
    {
        QFETCH(QString, device);
        QFETCH(QStringList, searchPath);
        QFETCH(bool, usable);
        QCOMPARE(AppImageRun::fuseUsable(device, searchPath), usable);
    }

    // Without a fusermount on PATH FUSE cannot mount, so only an AppImage is told to unpack.
    void environmentTellsOnlyAnAppImageToUnpack_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("searchPath");
        QTest::addColumn<bool>("unpacks");
        const QByteArray plain
            = QFile::encodeName(path(QStringLiteral("plain"))) + ":/usr/bin:/bin";
        QTest::newRow("AppImage without FUSE") << markedCopy(m_dir.path(), 2) << plain << true;
        QTest::newRow("plain program without FUSE")
            << QStringLiteral("/usr/bin/openscad") << plain << false;
        // environment takes the program but no device path, so unlike findsFuse this row needs the
        // machine's own device and is left out where there is none.
        if (QFileInfo::exists(QStringLiteral("/dev/fuse")))
            QTest::newRow("AppImage with FUSE")
                << markedCopy(m_dir.path(), 2)
                << QFile::encodeName(path(QStringLiteral("withFuse"))) + ":" + plain << false;
    }
    void environmentTellsOnlyAnAppImageToUnpack()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, searchPath);
        QFETCH(bool, unpacks);
        // Set before the call, because environment is given no search path and has to take it from
        // this process.
        qputenv("PATH", searchPath);
        const QProcessEnvironment environment = AppImageRun::environment(program);
        // A variable that is not set gives an empty string, so the comparison also covers the rows
        // where it must be absent.
        QCOMPARE(
            environment.value(QString::fromLatin1(AppImageRun::extractVariable)) == "1", unpacks);
        QCOMPARE(environment.value(QStringLiteral("PATH")), QString::fromLocal8Bit(searchPath));
    }

    // The stand-in fails like a real AppImage without FUSE unless it is told to unpack; every
    // way OpenSCAD is run gets its version.
    void anAppImageAnswersWithoutFuse()
    {
        const QString program = markedCopy(m_dir.path(), 2);
        qputenv("PATH", QFile::encodeName(path(QStringLiteral("plain"))) + ":/usr/bin:/bin");
        QProcess bare;
        bare.start(program, {QStringLiteral("--version")});
        QVERIFY(bare.waitForFinished());
        QCOMPARE(bare.exitCode(), 127);

        QCOMPARE(OpenSCAD::query(program, OpenSCAD::versionTimeout).version,
            std::optional(QStringLiteral("2099.01")));
        // The query above may have left an answer in the shared memo. Forgetting it keeps
        // askVersion from passing on a remembered version.
        VersionMemo::shared().forget(program);
        QCOMPARE(QCoro::waitFor(OpenSCAD::askVersion(program, OpenSCAD::versionTimeout)),
            std::optional(QStringLiteral("2099.01")));
    }

    // What the set-up sheet shows before Install is what the installer runs.
    void planNamesTheCommands_data()
    {
        QTest::addColumn<QString>("flatpak");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("plain path")
            << QStringLiteral("/usr/bin/flatpak")
            << QStringList {"/usr/bin/flatpak remote-add --user --if-not-exists "
                            "flathub https://dl.flathub.org/repo/flathub.flatpakrepo",
                   "/usr/bin/flatpak install --user --noninteractive -y "
                   "flathub org.openscad.OpenSCAD"};
        // A single quote cannot stand inside single quotes, so it's becomes 'it'\''s': close the
        // quotes, add an escaped quote, open them again.
        QTest::newRow("path with a space and a quote")
            << QStringLiteral("/opt/my tools/it's/flatpak")
            << QStringList {"'/opt/my tools/it'\\''s/flatpak' remote-add --user --if-not-exists "
                            "flathub https://dl.flathub.org/repo/flathub.flatpakrepo",
                   "'/opt/my tools/it'\\''s/flatpak' install --user --noninteractive -y flathub "
                   "org.openscad.OpenSCAD"};
    }
    void planNamesTheCommands()
    {
        QFETCH(QString, flatpak);
        QFETCH(QStringList, lines);
        const OpenSCADInstall::Route route {OpenSCADInstall::Route::Kind::flatpak, flatpak};
        const QStringList plan = OpenSCADInstall::plan(route);
        QCOMPARE(plan, lines);
        // A shell reads each line back as the program and the arguments the installer passes.
        const QList<QStringList> steps = OpenSCADInstall::flatpakSteps();
        // Compared first so that plan[i] and steps[i] below have the same range.
        QCOMPARE(plan.size(), steps.size());
        for (qsizetype i = 0; i < plan.size(); ++i) {
            // The planned command is not run but handed to printf as arguments. printf repeats its
            // format for each one, so each word the shell sees lands on its own line, and a path
            // with a space stays on one line if it was quoted well.
            QProcess shell;
            shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("printf '%s\\n' ") + plan[i]});
            QVERIFY(shell.waitForFinished());
            QCOMPARE(
                QString::fromUtf8(shell.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
                QStringList {flatpak} + steps[i]);
        }
    }

    // With a default route, the plan describes a download instead of flatpak commands. Address,
    // folder and architecture are all given, so the expected text does not depend on the machine.
    void planNamesTheDownload()
    {
        OpenSCADInstall::Options options;
        options.release = QUrl(QStringLiteral("http://127.0.0.1:9/release.json"));
        options.folder = m_dir.path() + QStringLiteral("/OpenSCAD");
        options.arch = QStringLiteral("aarch64");
        const QStringList plan = OpenSCADInstall::plan({}, options);
        QCOMPARE(plan,
            (QStringList {"Download the aarch64 AppImage named at http://127.0.0.1:9/release.json",
                "Save it as " + options.folder + "/OpenSCAD.AppImage once it answers --version"}));
    }
};

TOLVAN_TEST_MAIN(TestAppImageRun)
#include "tst_appimagerun.moc"
