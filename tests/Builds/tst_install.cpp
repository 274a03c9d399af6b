#include "TolvanTest.h"

#include "BuildsTestSupport.h"

#include "WexaCore/Builds/InstallError.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Builds/OpenSCADInstall.h"
#include "WexaCore/Builds/OpenSCADRelease.h"
#include "WexaCore/Builds/ReleaseError.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace BuildsTest;

namespace {

// The options are taken by value, so the coroutine frame owns them when a caller stores the task
// and awaits it in a later statement. The list is reached through a raw pointer and has to outlive
// the task.
QCoro::Task<QString> installing(QStringList *progress, OpenSCADInstall::Options options)
{
    auto task = OpenSCADInstall::install(
        [progress](const QString &text) { progress->append(text); }, CancelFlag::make(), options);
    co_return co_await std::move(task);
}

// A QVERIFY that fails in here marks the test as failed but returns only from this helper, so the
// calling test carries on.
void writeExecutable(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    // Closing flushes the text and gives up the write handle. Linux refuses to execute a file that
    // is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private:
    // Declared before m_server, so the folder outlives the server process object when the members
    // are destroyed in reverse order.
    QTemporaryDir m_served;
    QTemporaryDir m_bin;
    QProcess m_server;
    // Has no trailing slash, so callers add one. It is empty until initTestCase() has read the
    // port.
    QString m_base;
    QByteArray m_path;

    // Replaces an earlier page of the same name. The QFile destructor flushes and closes it on
    // return, so a request made afterwards gets the full bytes.
    void serve(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_served.path() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray release(const QStringList &assets)
    {
        // The two-argument arg() fills both uses of %1 in one pass. An asset named a.AppImage
        // becomes an entry with that name and the URL m_base/a.AppImage, and a comma goes before
        // every entry but the first.
        QByteArray json = "{\"tag_name\": \"openscad-2099.01\", \"assets\": [";
        for (qsizetype i = 0; i < assets.size(); ++i)
            json += (i ? "," : "")
                + QStringLiteral("{\"name\": \"%1\", \"browser_download_url\": \"%2/%1\"}")
                      .arg(assets[i], m_base)
                      .toUtf8();
        return json + "]}";
    }

    // Only the release page and the architecture are replaced; the folder stays the standard one,
    // which is why tests call options(QString()) just to read it. Fixing the architecture makes
    // the choice of asset independent of the machine running the test.
    OpenSCADInstall::Options options(const QString &releaseName)
    {
        OpenSCADInstall::Options options = OpenSCADInstall::Options::standard();
        options.release = QUrl(m_base + QLatin1Char('/') + releaseName);
        options.arch = QStringLiteral("x86_64");
        return options;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_path = qgetenv("PATH");
        // A local server: no test reaches the internet.
        m_server.setProgram(QStringLiteral("python3"));
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The -u switch
        // turns off Python's output buffering, without which the banner could stay unread in the
        // pipe.
        m_server.setArguments({QStringLiteral("-u"), QStringLiteral("-m"),
            QStringLiteral("http.server"), QStringLiteral("0"), QStringLiteral("--bind"),
            QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), m_served.path()});
        // The server logs its requests on standard error; keeping the channels apart leaves only
        // the banner on the output parsed below.
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start();
        QVERIFY(m_server.waitForStarted());
        QByteArray banner;
        // The banner may arrive in pieces. Waiting for the closing bracket, which comes after the
        // port, ensures that the number is complete.
        while (!banner.contains("port ") || !banner.contains(')')) {
            QVERIFY(m_server.waitForReadyRead(30000));
            banner += m_server.readAllStandardOutput();
        }
        // The 5 is the length of "port ". From "port 43210 (http" the two lines cut out "43210",
        // ending at the next space.
        const qsizetype at = banner.indexOf("port ") + 5;
        const QByteArray port = banner.mid(at, banner.indexOf(' ', at) - at);
        m_base = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(port);
        // The three programs differ in how they answer: this one prints a version, the aarch64 one
        // exits with status 1, and the Broken one exits normally without naming a version.
        // Installing the wrong asset therefore shows up as a failed check.
        serve(QStringLiteral("OpenSCAD-2099.01-x86_64.AppImage"),
            "#!/bin/sh\necho \"OpenSCAD version 2099.01\"\n");
        serve(QStringLiteral("OpenSCAD-2099.01-aarch64.AppImage"), "#!/bin/sh\nexit 1\n");
        serve(QStringLiteral("Broken-x86_64.AppImage"), "#!/bin/sh\necho no\n");
    }

    void cleanupTestCase()
    {
        // The server runs until it is stopped, and waiting afterwards lets the process end before
        // its QProcess is destroyed.
        m_server.kill();
        m_server.waitForFinished();
    }

    void init() { qputenv("PATH", m_path); }

    // The aarch64 asset comes first and a source archive last, so taking either end of the list
    // would not yield the working program.
    void downloadRouteInstallsAProvenAppImage()
    {
        serve(QStringLiteral("release.json"),
            release({QStringLiteral("OpenSCAD-2099.01-aarch64.AppImage"),
                QStringLiteral("OpenSCAD-2099.01-x86_64.AppImage"),
                QStringLiteral("OpenSCAD-2099.01.src.tar.gz")}));
        QStringList progress;
        const QString path
            = QCoro::waitFor(installing(&progress, options(QStringLiteral("release.json"))));
        QCOMPARE(path, options(QString()).folder + QStringLiteral("/OpenSCAD.AppImage"));
        QVERIFY(QFileInfo(path).isExecutable());
        QCOMPARE(OpenSCAD::query(path, 8).version, std::optional(QStringLiteral("2099.01")));
        QCOMPARE(progress,
            (QStringList {"Finding the latest release\u2026", "Downloading OpenSCAD\u2026",
                "Checking it runs\u2026"}));
        // Hidden files are listed too, so a partial download left under a dotted name would fail
        // the comparison.
        QCOMPARE(QDir(options(QString()).folder).entryList(QDir::Files | QDir::Hidden),
            QStringList {"OpenSCAD.AppImage"});
    }

    // The target already holds a program answering 2021.01. After the failed install it must still
    // give that answer and be the only file in the folder, which shows that the download was tried
    // out before anything replaced the old copy.
    void brokenDownloadKeepsTheWorkingCopy()
    {
        const QString target = options(QString()).folder + QStringLiteral("/OpenSCAD.AppImage");
        QDir().mkpath(options(QString()).folder);
        writeExecutable(target, "#!/bin/sh\necho \"OpenSCAD version 2021.01\"\n");
        serve(QStringLiteral("broken.json"), release({QStringLiteral("Broken-x86_64.AppImage")}));
        QStringList progress;
        auto task = installing(&progress, options(QStringLiteral("broken.json")));
        try {
            std::rethrow_exception(failureOf(std::move(task)));
        } catch (const InstallError &error) {
            QCOMPARE(error.whatFailed(), QStringLiteral("The downloaded OpenSCAD does not run."));
        } catch (...) {
            QFAIL("expected an InstallError");
        }
        QCOMPARE(OpenSCAD::query(target, 8).version, std::optional(QStringLiteral("2021.01")));
        QCOMPARE(QDir(options(QString()).folder).entryList(QDir::Files | QDir::Hidden),
            QStringList {"OpenSCAD.AppImage"});
    }

    // The two failures have different types: a readable page without a fitting asset ends in
    // InstallError, while a page the server answers with 404 ends in ReleaseError.
    void missingAssetOrPageFails()
    {
        serve(QStringLiteral("arm-only.json"),
            release({QStringLiteral("OpenSCAD-2099.01-aarch64.AppImage")}));
        QStringList progress;
        auto none = installing(&progress, options(QStringLiteral("arm-only.json")));
        try {
            std::rethrow_exception(failureOf(std::move(none)));
        } catch (const InstallError &error) {
            QCOMPARE(error.whatFailed(), QStringLiteral("No OpenSCAD download was found."));
        } catch (...) {
            QFAIL("expected an InstallError");
        }
        auto gone = installing(&progress, options(QStringLiteral("no-such-page.json")));
        try {
            std::rethrow_exception(failureOf(std::move(gone)));
        } catch (const ReleaseError &error) {
            QCOMPARE(error.kind(), ReleaseError::Kind::badStatus);
            QVERIFY2(error.message().contains(QLatin1String("404")), qPrintable(error.message()));
        } catch (...) {
            QFAIL("expected a ReleaseError");
        }
    }

    void flatpakRouteUsesTheExportedLauncher()
    {
        // A fake flatpak first on PATH: it "installs" by writing the per-user launcher.
        writeExecutable(m_bin.path() + QStringLiteral("/flatpak"),
            "#!/bin/sh\n"
            "echo \"flatpak $*\" >> \"$HOME/flatpak-calls\"\n"
            "[ \"$1\" = install ] || exit 0\n"
            "bin=\"${XDG_DATA_HOME}/flatpak/exports/bin\"\n"
            "mkdir -p \"$bin\"\n"
            "printf '#!/bin/sh\\necho \"OpenSCAD version 2099.01\"\\n' > "
            "\"$bin/org.openscad.OpenSCAD\"\n"
            "chmod +x \"$bin/org.openscad.OpenSCAD\"\n");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
        QStringList progress;
        const QString path
            = QCoro::waitFor(installing(&progress, options(QStringLiteral("release.json"))));
        QCOMPARE(path, OpenSCADInstall::flatpakLauncher());
        // A single progress text shows that the download steps did not run, although the options
        // name a valid release page.
        QCOMPARE(progress, QStringList {"Installing with Flatpak\u2026"});
        QFile calls(QDir::homePath() + QStringLiteral("/flatpak-calls"));
        QVERIFY(calls.open(QIODevice::ReadOnly));
        QVERIFY(calls.readAll().contains(
            "install --user --noninteractive -y flathub org.openscad.OpenSCAD"));
    }

    void failingFlatpakSaysItsLastLines()
    {
        writeExecutable(m_bin.path() + QStringLiteral("/flatpak"),
            "#!/bin/sh\n[ \"$1\" = install ] || exit 0\nfor i in 1 2 3 4 5 6 7 8 9 10; do echo "
            "\"line $i\"; done\nexit 1\n");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
        QStringList progress;
        auto task = installing(&progress, options(QStringLiteral("release.json")));
        try {
            std::rethrow_exception(failureOf(std::move(task)));
        } catch (const InstallError &error) {
            QCOMPARE(error.whatFailed(), QStringLiteral("Flatpak could not install OpenSCAD."));
            QCOMPARE(error.why(), QStringLiteral("line 8\nline 9\nline 10"));
        } catch (...) {
            QFAIL("expected an InstallError");
        }
    }

    void latestTagAndVersions()
    {
        QCOMPARE(QCoro::waitFor(
                     OpenSCADRelease::fetchLatest(QUrl(m_base + QStringLiteral("/release.json")))),
            QStringLiteral("openscad-2099.01"));
        // The server answers this request with success and valid JSON, but there is no tag_name in
        // it, so the failure is one of parsing and not of status.
        serve(QStringLiteral("error.json"), "{\"message\": \"rate limited\"}");
        auto task = OpenSCADRelease::fetchLatest(QUrl(m_base + QStringLiteral("/error.json")));
        try {
            std::rethrow_exception(failureOf(std::move(task)));
        } catch (const ReleaseError &error) {
            QCOMPARE(error.kind(), ReleaseError::Kind::cannotParseResponse);
        } catch (...) {
            QFAIL("expected a ReleaseError");
        }
        QVERIFY(!OpenSCADRelease::isNewer(
            QStringLiteral("openscad-2021.01"), QStringLiteral("2021.01")));
        QVERIFY(OpenSCADRelease::isNewer(
            QStringLiteral("openscad-2025.06.21"), QStringLiteral("2021.01")));
        // An extra part counts when the leading ones are equal, so 2021.01 is not newer than
        // 2021.01.1.
        QVERIFY(!OpenSCADRelease::isNewer(
            QStringLiteral("openscad-2021.01"), QStringLiteral("2021.01.1")));
        QVERIFY(!OpenSCADRelease::isNewer(QStringLiteral("21.1"), QStringLiteral("2021.01")));
        // The year is the four digits right before the dot: the leading 1 of 12021 is dropped,
        // leaving 2021 and 5.
        QCOMPARE(OpenSCADRelease::number(QStringLiteral("12021.5")),
            std::optional(QList<qint64> {2021, 5}));
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, as done below.
TOLVAN_TEST_MAIN(TestInstall)
#include "tst_install.moc"
