/*
 * Tests the OpenSCAD settings pane as a user meets it, through its child widgets found by name and
 * the settings it writes. Bench builds a fresh home, a Studio on it and the pane, and showing the
 * pane starts a version check that ends with the checked signal. Small shell scripts play OpenSCAD
 * programs that answer, say something else or take their time, while InstallFixture supplies the
 * flatpak and the release page. Results arrive through the event loop, so a test creates its
 * signal spy before the action that leads to the signal.
 */
#include "WidgetTest.h"

#include "InstallFixture.h"
#include "Studio/StudioFixture.h"

#include "App/Settings/OpenSCADPane.h"
#include "App/Settings/OpenSCADSetup.h"
#include "App/Settings/VersionCheck.h"
#include "App/Studio/OpenSCADInstaller.h"
#include "App/Theme/PlainText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>

using namespace InstallTest;
using StudioTest::Home;

namespace {

// A path that does not exist, for a Studio that finds no OpenSCAD.
const QString missingProgram = QStringLiteral("/nowhere/openscad");

// A pane over its own home, shown in a window of the settings window's width.
struct Bench
{
    // The install options have to be in the environment before the Studio is built, because the
    // Studio takes the environment over. The pane then works on the Studio's own objects, not on
    // copies made here.
    explicit Bench(const QString &program = StudioTest::openscad,
        OpenSCADInstall::Options options = OpenSCADInstall::Options::standard())
    {
        home.skipSamples();
        StudioEnvironment environment = home.environment(program);
        environment.openscadInstall = std::move(options);
        studio = std::make_unique<Studio>(std::move(environment));
        pane = std::make_unique<OpenSCADPane>(
            studio->openscad(), studio->openscadInstaller(), studio->builds());
        pane->resize(632, 560);
    }

    // A setting that was never written and one that holds the empty text both read as empty here.
    QString stored()
    {
        return home.defaults().stringValue(QStringLiteral("openscadPath")).value_or(QString());
    }
    // Gives null when the pane has no child of that type and name. The helpers text and shown use
    // the result directly, so they need a name that exists.
    template <typename T> T *child(const QString &name) const { return pane->findChild<T *>(name); }
    QString text(const QString &name) const { return child<QLabel>(name)->text(); }
    // A widget counts as visible once its parents are shown too, so this is false for everything
    // until the pane is shown.
    bool shown(const QString &name) const { return child<QWidget>(name)->isVisible(); }
    // Shows the pane and waits for the check its showing starts.
    bool showAndCheck()
    {
        // The spy exists before the pane is shown, because the check may end while the window is
        // still being exposed. In that case, or when no check is running, checking is false and
        // there is nothing to wait for.
        QSignalSpy checked(pane.get(), &OpenSCADPane::checked);
        pane->show();
        return QTest::qWaitForWindowExposed(pane.get())
            && (!pane->checking() || checked.wait(15000));
    }
    // Saves the pane in both appearances under names such as openscadpane-found-dark. The
    // appearance is shared by the whole program, so it is set back to light for the tests that
    // follow.
    void shoot(const QString &name)
    {
        for (auto appearance : {Theme::Appearance::light, Theme::Appearance::dark}) {
            Theme::setAppearance(appearance);
            // The palette reaches the widgets through the event queue.
            WidgetTest::settleForScreenshot();
            QVERIFY(WidgetTest::screenshot(*pane,
                QStringLiteral("openscadpane-") + name
                    + (appearance == Theme::Appearance::dark ? "-dark" : "-light")));
        }
        Theme::setAppearance(Theme::Appearance::light);
    }

    // Members are destroyed from the last to the first: the pane goes before the Studio whose
    // objects it uses, and the home goes last.
    Home home;
    std::unique_ptr<Studio> studio;
    std::unique_ptr<OpenSCADPane> pane;
};

} // namespace

class TestOpenSCADPane : public QObject
{
    Q_OBJECT

private:
    // Holds the scripts for the whole run of the class; the folder is removed with the test
    // object.
    QTemporaryDir m_dir;
    LoopbackFiles m_files;

    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

private Q_SLOTS:
    void initTestCase()
    {
        // The version differs from the 2021.01 of the installed OpenSCAD, so a test can tell which
        // of the two programs answered.
        writeExecutable(
            path(QStringLiteral("openscad")), "#!/bin/sh\necho 'OpenSCAD version 2019.05'\n");
        // Runs without an error but prints no OpenSCAD version.
        writeExecutable(path(QStringLiteral("silent")), "#!/bin/sh\necho hello\n");
        // Leaves 1.5 seconds in which the pane is still checking.
        writeExecutable(path(QStringLiteral("slow")),
            "#!/bin/sh\nsleep 1.5\necho 'OpenSCAD version 2021.01'\n");
        // Opening the file for writing creates it, empty and without the permission to execute.
        QFile plain(path(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        QDir().mkpath(path(QStringLiteral("folder")));
    }

    // Debian's OpenSCAD, found in the standard place, answers the automatic check.
    void findsDebiansOpenSCAD()
    {
        Bench bench;
        QVERIFY(bench.showAndCheck());
        QCOMPARE(bench.pane->binary(), std::optional(StudioTest::openscad));
        QCOMPARE(bench.pane->versionText(), QStringLiteral("2021.01"));
        // A program found automatically appears as the placeholder, not as typed text.
        QCOMPARE(bench.pane->pathField()->placeholderText(), StudioTest::openscad);
        QVERIFY(bench.shown(QStringLiteral("found")));
        QVERIFY(!bench.shown(QStringLiteral("notFound")));
        QVERIFY(!bench.shown(QStringLiteral("install")));
        QVERIFY(bench.child<QPushButton>(QStringLiteral("test"))->isEnabled());
        QCOMPARE(bench.text(QStringLiteral("footer")),
            QStringLiteral("Tolvan finds OpenSCAD itself unless you choose a binary."));
        bench.shoot(QStringLiteral("found"));
    }

    void nothingFound()
    {
        Bench bench(missingProgram);
        QVERIFY(bench.showAndCheck());
        QCOMPARE(bench.pane->pathField()->placeholderText(), QStringLiteral("Not found"));
        QVERIFY(bench.shown(QStringLiteral("notFound")));
        QCOMPARE(bench.child<QWidget>(QStringLiteral("notFound"))->toolTip(),
            PlainText::toolTip(QStringLiteral("Not found")));
        QCOMPARE(bench.pane->versionText(), QStringLiteral("No binary"));
        // Without a binary there is nothing to run, so Test is disabled and the install row takes
        // its place.
        QVERIFY(!bench.child<QPushButton>(QStringLiteral("test"))->isEnabled());
        QVERIFY(bench.shown(QStringLiteral("install")));
        // Switching to the copy that was found makes sense only when there is one.
        QVERIFY(!bench.shown(QStringLiteral("useFound")));
        QCOMPARE(bench.text(QStringLiteral("footer")),
            QStringLiteral(
                "Install OpenSCAD, then press Test. A build without it stops before it starts."));
        bench.shoot(QStringLiteral("nothing-found"));
    }

    // Return stores a typed path only when it resolves; the stored setting is always empty or an
    // executable.
    void storesOnlyPathsThatResolve_data()
    {
        // The columns are the typed text, the setting before and after Return, and whether the
        // pane says, before Return, that the text cannot be found.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("cannotFind");
        const QString program = path(QStringLiteral("openscad"));
        QTest::newRow("an executable") << program << QString() << program << false;
        // The space makes the text a path that does not exist, so the pane complains while typing;
        // Return trims it and the rest resolves.
        QTest::newRow("trailing space stores it trimmed")
            << program + QLatin1Char(' ') << QString() << program << true;
        // Trimmed, this is empty, and the empty text is accepted: it replaces the stored program
        // and leaves the search to Tolvan.
        QTest::newRow("only spaces stores the empty text")
            << QStringLiteral("   ") << program << QString() << true;
        // A refused path leaves the stored program as it was.
        QTest::newRow("missing file") << path(QStringLiteral("gone")) << program << program << true;
        QTest::newRow("a folder") << path(QStringLiteral("folder")) << QString() << QString()
                                  << true;
        QTest::newRow("not executable")
            << path(QStringLiteral("plain.txt")) << program << program << true;
        // A bare name does not resolve, so it is refused as well.
        QTest::newRow("relative name")
            << QStringLiteral("openscad") << QString() << QString() << true;
    }
    void storesOnlyPathsThatResolve()
    {
        QFETCH(QString, typed);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, cannotFind);
        Bench bench;
        // The setting and the field start out equal, so a later difference comes from the typing.
        bench.home.defaults().setString(QStringLiteral("openscadPath"), before);
        bench.pane->pathField()->setText(before);
        QVERIFY(bench.showAndCheck());
        QLineEdit *field = bench.pane->pathField();
        // Key clicks insert at the cursor, so the earlier text has to go first.
        field->clear();
        QTest::keyClicks(field, typed);
        // The live line follows the text as typed, untrimmed.
        QCOMPARE(bench.shown(QStringLiteral("cannotFind")), cannotFind);
        QCOMPARE(bench.shown(QStringLiteral("notFound")), cannotFind);
        QCOMPARE(bench.shown(QStringLiteral("found")), !cannotFind);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(bench.stored(), after);
        QVERIFY(bench.stored().isEmpty() || OpenSCAD::resolve(bench.stored()));
        // Accepted text is replaced by what was stored, so trimmed spaces vanish from the field.
        // Refused text stays for the user to correct: the path ending in "gone" is still shown
        // while the setting keeps the old program.
        if (after != before)
            QCOMPARE(field->text(), after);
        else
            QCOMPARE(field->text(), typed);
        // One row is enough for the picture; the others would write the same file again.
        if (QTest::currentDataTag() == QByteArray("missing file"))
            bench.shoot(QStringLiteral("not-found-typed"));
    }

    void useItAndUseTheCopyTolvanFinds()
    {
        Bench bench;
        QVERIFY(bench.showAndCheck());
        QLineEdit *field = bench.pane->pathField();
        // Typed without Return, so the path resolves but is not stored yet, and that is when the
        // pane offers to use it.
        QTest::keyClicks(field, path(QStringLiteral("openscad")));
        QVERIFY(bench.shown(QStringLiteral("useIt")));
        // The check begun by showing the pane has ended by now, so the spy sees just those that
        // follow a change of program.
        QSignalSpy checked(bench.pane.get(), &OpenSCADPane::checked);
        bench.child<QPushButton>(QStringLiteral("useIt"))->click();
        QCOMPARE(bench.stored(), path(QStringLiteral("openscad")));
        QVERIFY(!bench.shown(QStringLiteral("useIt")));
        // The new executable is checked by itself.
        QVERIFY(checked.wait(15000));
        QCOMPARE(bench.pane->versionText(), QStringLiteral("2019.05"));
        bench.child<QPushButton>(QStringLiteral("useFound"))->click();
        // Going back to the found copy empties the setting instead of storing that copy's path,
        // which keeps the choice automatic.
        QCOMPARE(bench.stored(), QString());
        QCOMPARE(field->text(), QString());
        QVERIFY(checked.wait(15000));
        QCOMPARE(bench.pane->versionText(), QStringLiteral("2021.01"));
    }

    void silentProgramGetsNoAnswer()
    {
        Bench bench;
        // Written after the pane is built but before it is shown, so the first check already runs
        // this program.
        bench.home.defaults().setString(
            QStringLiteral("openscadPath"), path(QStringLiteral("silent")));
        QVERIFY(bench.showAndCheck());
        QCOMPARE(bench.pane->versionText(), QStringLiteral("No answer"));
        // The message names the program by its file name, without the folder.
        QCOMPARE(bench.text(QStringLiteral("checkMessage")),
            QStringLiteral("silent did not answer --version as OpenSCAD. Check that it is the "
                           "OpenSCAD program itself."));
        bench.shoot(QStringLiteral("no-answer"));
    }

    // The check awaits the program: the window keeps running meanwhile, and of two checks in a
    // row only the second one's answer is applied.
    void checkNeverBlocksAndTheNewestWins()
    {
        Bench bench;
        bench.home.defaults().setString(
            QStringLiteral("openscadPath"), path(QStringLiteral("slow")));
        QSignalSpy checked(bench.pane.get(), &OpenSCADPane::checked);
        // Shown directly, not with showAndCheck, because the test needs the check to be still
        // running.
        bench.pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(bench.pane.get()));
        QVERIFY(bench.pane->checking());
        // Starts a second check while the first still waits for the slow program.
        bench.pane->check();
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        // At one tick every 50 milliseconds, the 1.5 seconds of the slow program leave room for
        // about 30 ticks. The test asks for 15, half of that, to allow for a busy machine; a check
        // that blocked the event loop would hold the ticks back.
        tick.start(50);
        QCOMPARE(bench.pane->versionText(), QStringLiteral("Checking\u2026"));
        bench.shoot(QStringLiteral("checking"));
        QVERIFY(checked.wait(15000));
        QCOMPARE(bench.pane->versionText(), QStringLiteral("2021.01"));
        // The first check has ended too and its answer was dropped: one check was applied.
        const VersionCheck *versions = bench.pane->findChild<VersionCheck *>();
        QVERIFY(versions);
        // The count is taken after the task has ended, so a late answer from the dropped check
        // would be in it.
        QVERIFY(StudioTest::ended(versions->task(), 15000));
        QCOMPARE(checked.count(), 1);
        QVERIFY2(ticks >= 15, qPrintable(QString::number(ticks)));
    }

    void historyLimit_data()
    {
        // An empty optional stands for a setting that was never written, which is not the same as
        // any number.
        QTest::addColumn<std::optional<qint64>>("stored");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("shown");
        QTest::addColumn<std::optional<qint64>>("written");
        // With nothing stored the stepper starts at 500, and one step is worth 10, which makes
        // 510.
        QTest::newRow("default, one up")
            << std::optional<qint64>() << 1 << 510 << std::optional<qint64>(510);
        QTest::newRow("stored, one down")
            << std::optional<qint64>(300) << -1 << 290 << std::optional<qint64>(290);
        QTest::newRow("stops at 2000")
            << std::optional<qint64>(2000) << 1 << 2000 << std::optional<qint64>(2000);
        // Three steps down from 10 would give -20; the stepper stays at its lower limit.
        QTest::newRow("stops at 10")
            << std::optional<qint64>(10) << -3 << 10 << std::optional<qint64>(10);
        QTest::newRow("read only")
            << std::optional<qint64>(40) << 0 << 40 << std::optional<qint64>(40);
    }
    void historyLimit()
    {
        QFETCH(std::optional<qint64>, stored);
        QFETCH(int, steps);
        QFETCH(int, shown);
        QFETCH(std::optional<qint64>, written);
        Bench bench;
        // The key stays absent in the default row, so the pane has to supply the value itself.
        if (stored)
            bench.home.defaults().setInt(QStringLiteral("historyLimit"), *stored);
        QVERIFY(bench.showAndCheck());
        auto *stepper = bench.child<QSpinBox>(QStringLiteral("historyLimit"));
        // Takes a number of steps, not of builds: -1 moves the stored 300 to 290.
        stepper->stepBy(steps);
        QCOMPARE(stepper->value(), shown);
        QCOMPARE(stepper->text(), QStringLiteral("Keep %1 builds per script").arg(shown));
        QCOMPARE(bench.home.defaults().intValue(QStringLiteral("historyLimit")), written);
        // A change of the setting elsewhere shows at once.
        bench.home.defaults().setInt(QStringLiteral("historyLimit"), 70);
        // Compared without turning the event loop, so the stepper has to follow the setting within
        // the call.
        QCOMPARE(stepper->value(), 70);
    }

    // Install while nothing is found: progress in the install row, then the installed program
    // is stored and checked.
    void installStoresAndChecks()
    {
        FakeFlatpak flatpak(installingFlatpak("1"));
        Bench bench(missingProgram);
        QVERIFY(bench.showAndCheck());
        QSignalSpy checked(bench.pane.get(), &OpenSCADPane::checked);
        bench.child<QPushButton>(QStringLiteral("install"))->click();
        QVERIFY(bench.pane->installer().running());
        QVERIFY(bench.shown(QStringLiteral("installStep")));
        QCOMPARE(bench.text(QStringLiteral("installStep")),
            QStringLiteral("Installing with Flatpak\u2026"));
        QVERIFY(!bench.child<QPushButton>(QStringLiteral("install"))->isEnabled());
        bench.shoot(QStringLiteral("installing"));
        // The end of the install is awaited first, because the stored path and the field are to be
        // right by then, whatever the check is doing.
        QVERIFY(QTest::qWaitFor([&] { return !bench.pane->installer().running(); }, 20000));
        QCOMPARE(bench.stored(), OpenSCADInstall::flatpakLauncher());
        QCOMPARE(bench.pane->pathField()->text(), OpenSCADInstall::flatpakLauncher());
        QVERIFY(!bench.shown(QStringLiteral("install")));
        // The check of the new program may have ended during the wait above. Waiting on the spy
        // notices just signals still to come, so those already counted are looked at first.
        QVERIFY(checked.count() > 0 || checked.wait(15000));
        QCOMPARE(bench.pane->versionText(), QStringLiteral("2024.12"));
    }

    void installFailureShowsTheProblem()
    {
        // The printed line has to appear between the pane's own heading and its advice.
        FakeFlatpak flatpak("echo 'error: No remote refs found for flathub'\nexit 1\n");
        Bench bench(missingProgram);
        QVERIFY(bench.showAndCheck());
        bench.child<QPushButton>(QStringLiteral("install"))->click();
        QVERIFY(QTest::qWaitFor([&] { return !bench.pane->installer().running(); }, 20000));
        QCOMPARE(bench.text(QStringLiteral("problem")),
            QStringLiteral("Flatpak could not install OpenSCAD.\nerror: No remote refs found for "
                           "flathub\nTry Install again, or choose a copy you already have."));
        QVERIFY(bench.shown(QStringLiteral("problem")));
        // Nothing is stored after a failure, so the pane still has no program and goes on offering
        // the install.
        QCOMPARE(bench.stored(), QString());
        QVERIFY(bench.shown(QStringLiteral("install")));
        bench.shoot(QStringLiteral("install-failed"));
    }

    void releaseCheck_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("get");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("note");
        // This program answers 2019.05, which is older than the tag. The button shows the release
        // as plain numbers, so the 01 in the tag becomes 1.
        QTest::newRow("newer release") << path(QStringLiteral("openscad"))
                                       << QByteArray("{\"tag_name\": \"openscad-2021.01\"}") << true
                                       << QStringLiteral("Get 2021.1") << QString();
        // An equal version is not newer, so no button appears and the note gives both the
        // installed version and the tag.
        QTest::newRow("up to date")
            << StudioTest::openscad << QByteArray("{\"tag_name\": \"openscad-2021.01\"}") << false
            << QString() << QStringLiteral("Up to date: 2021.01 (latest openscad-2021.01)");
        // Neither side yields a version to compare, and the pane then offers nothing to get.
        QTest::newRow("no version known")
            << path(QStringLiteral("silent")) << QByteArray("{\"tag_name\": \"nightly\"}") << false
            << QString() << QStringLiteral("Up to date: no version (latest nightly)");
        // The body is valid JSON but holds no tag. The expected note is just the beginning, as the
        // reason follows it.
        QTest::newRow("answer without a tag") << StudioTest::openscad << QByteArray("[]") << false
                                              << QString() << QStringLiteral("Could not check: ");
    }
    void releaseCheck()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, body);
        QFETCH(bool, get);
        QFETCH(QString, label);
        QFETCH(QString, note);
        // Makes a path for each row from its name, such as /up-to-date, so the rows do not share
        // an answer on the common server.
        const QString page
            = QStringLiteral("/") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        m_files.serve(page, body);
        OpenSCADInstall::Options options = OpenSCADInstall::Options::standard();
        options.release = m_files.url(page);
        Bench bench(program, options);
        QVERIFY(bench.showAndCheck());
        // Asking for the release starts with a click, not with the showing of the pane, and its
        // end has a signal of its own.
        QSignalSpy updated(bench.pane.get(), &OpenSCADPane::updateChecked);
        bench.child<QToolButton>(QStringLiteral("update"))->click();
        QVERIFY(updated.wait(15000));
        auto *getButton = bench.child<QPushButton>(QStringLiteral("get"));
        QCOMPARE(getButton->isVisible(), get);
        // The two buttons take turns: the one that gets a newer release replaces the one that asks
        // for it.
        QCOMPARE(bench.shown(QStringLiteral("update")), !get);
        // Without a newer release the result is in the tooltip. The last four characters of the
        // expected tooltip are cut off before comparing, so a note given only by its beginning
        // still matches when a reason comes after it.
        if (get)
            QCOMPARE(getButton->text(), label);
        else
            QVERIFY2(bench.child<QToolButton>(QStringLiteral("update"))
                         ->toolTip()
                         .startsWith(PlainText::toolTip(note).chopped(4)),
                qPrintable(bench.child<QToolButton>(QStringLiteral("update"))->toolTip()));
        if (get)
            bench.shoot(QStringLiteral("newer-release"));
    }

    // The button opens the set-up sheet on the pane's window.
    void setUpOpensTheSheet()
    {
        Bench bench;
        QVERIFY(bench.showAndCheck());
        bench.child<QPushButton>(QStringLiteral("setUp"))->click();
        // The sheet is found as a child of the pane, so it belongs to the pane and does not
        // outlive it.
        auto *sheet = bench.pane->findChild<OpenSCADSetup *>();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        // Window modal means that the sheet holds up the pane's window but not other windows of
        // the program.
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        sheet->close();
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestOpenSCADPane)
#include "tst_openscadpane.moc"
