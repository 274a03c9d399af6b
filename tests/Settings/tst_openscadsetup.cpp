/*
 * Drives the OpenSCAD setup sheet through its buttons and labels, with real child processes behind
 * it: an openscad, a fake flatpak and small shell scripts. Tests of the sheet itself build a
 * Bench, which chains stored defaults, settings, location, installer and sheet over a fresh Home;
 * the last test lets a main window make the sheet instead. Version checks run asynchronously, so a
 * test waits for the sheet's checked signal before it reads the version. What a click or choice
 * must do at once, such as storing or clearing openscadPath, is compared without waiting.
 */
#include "WidgetTest.h"

#include "InstallFixture.h"
#include "Studio/StudioFixture.h"

#include "App/Settings/OpenSCADSetup.h"
#include "App/Settings/SetupStep.h"
#include "App/Settings/VersionCheck.h"
#include "App/Studio/OpenSCADInstaller.h"
#include "App/Studio/OpenSCADLocation.h"
#include "App/Studio/SettingsWriter.h"
#include "App/Window/MainPanes.h"
#include "App/Window/MainWindow.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

using namespace InstallTest;
using StudioTest::Home;

namespace {

// Given as the program to look for, this path leaves a Bench with nothing stored in the state
// where no OpenSCAD is found.
const QString missingProgram = QStringLiteral("/nowhere/openscad");

struct Bench
{
    // `program` is where the location looks when nothing is stored; `stored` is an openscadPath
    // from an earlier session, and empty leaves the key unset.
    explicit Bench(const QString &program = StudioTest::openscad, const QString &stored = QString())
    {
        home.skipSamples();
        // Written before the settings, location and sheet are made, so that they meet the stored
        // path from the start.
        if (!stored.isEmpty())
            home.defaults().setString(QStringLiteral("openscadPath"), stored);
        settings = std::make_unique<SettingsWriter>(&home.defaults());
        location = std::make_unique<OpenSCADLocation>(*settings, program);
        sheet = std::make_unique<OpenSCADSetup>(*location, installer);
    }

    // An unset key and an empty string both come back as empty, so comparing with QString() means
    // "no path is stored".
    QString stored()
    {
        return home.defaults().stringValue(QStringLiteral("openscadPath")).value_or(QString());
    }
    // Looks a widget up by type and object name. Without a match the result is null, and text()
    // and shown() use it unchecked, so the names here must follow those the sheet sets.
    template <typename T> T *child(const QString &name) const
    {
        return sheet->findChild<T *>(name);
    }
    QString text(const QString &name) const { return child<QLabel>(name)->text(); }
    // isVisible() is also false while the sheet itself is hidden, so this tells something only
    // after showAndCheck().
    bool shown(const QString &name) const { return child<QWidget>(name)->isVisible(); }
    SetupStep *step(int number) const
    {
        return child<SetupStep>(QStringLiteral("step%1").arg(number));
    }
    // Shows the sheet and waits for the check its opening starts.
    bool showAndCheck()
    {
        // The spy exists before show(), so a check that ends while the window is still being
        // exposed is not missed.
        QSignalSpy checked(sheet.get(), &OpenSCADSetup::checked);
        sheet->show();
        // Waits only if a check is still running. With no program to check, or a check that has
        // already ended, checking() is false and wait() would sit out its 15 seconds for a signal
        // that never comes.
        return QTest::qWaitForWindowExposed(sheet.get())
            && (!sheet->checking() || checked.wait(15000));
    }
    // Takes the sheet in both appearances: "ready" gives openscadsetup-ready-light and
    // openscadsetup-ready-dark. A failing QVERIFY in here returns only from shoot(), so the
    // calling test is marked failed but goes on.
    void shoot(const QString &name)
    {
        for (auto appearance : {Theme::Appearance::light, Theme::Appearance::dark}) {
            Theme::setAppearance(appearance);
            WidgetTest::settleForScreenshot();
            QVERIFY(WidgetTest::screenshot(*sheet,
                QStringLiteral("openscadsetup-") + name
                    + (appearance == Theme::Appearance::dark ? "-dark" : "-light")));
        }
        // The appearance is shared by all widgets, so it is put back for the rest of the test and
        // for those that follow.
        Theme::setAppearance(Theme::Appearance::light);
    }

    // Members are destroyed in reverse order: the sheet goes before the installer and location it
    // was built on, and Home, which holds the defaults, goes last. Keep this order when adding a
    // member.
    Home home;
    std::unique_ptr<SettingsWriter> settings;
    std::unique_ptr<OpenSCADLocation> location;
    OpenSCADInstaller installer;
    std::unique_ptr<OpenSCADSetup> sheet;
};

} // namespace

class TestOpenSCADSetup : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run, filled once by initTestCase() and removed with the test
    // object.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs well and exits with 0 but names no version, so only its output can tell that it is
        // not OpenSCAD.
        writeExecutable(path(QStringLiteral("silent")), "#!/bin/sh\necho hello\n");
        // Gives a proper version, but late, and one that differs from the 2021.01 of the real
        // program, so the two answers cannot be confused.
        writeExecutable(path(QStringLiteral("slow")),
            "#!/bin/sh\nsleep 1.5\necho 'OpenSCAD version 2019.05'\n");
        // Opening for writing creates an empty file without execute permission, which is all the
        // "not a program" row needs.
        QFile plain(path(QStringLiteral("notes.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }

    // Debian's openscad, found in its standard place, is checked at once and its version shown.
    void findsDebiansOpenSCAD()
    {
        Bench bench;
        QVERIFY(bench.showAndCheck());
        QCOMPARE(bench.text(QStringLiteral("heading")), QStringLiteral("OpenSCAD is ready"));
        QCOMPARE(bench.sheet->binary(), std::optional(StudioTest::openscad));
        QCOMPARE(bench.text(QStringLiteral("path")), StudioTest::openscad);
        QCOMPARE(bench.text(QStringLiteral("version")), QStringLiteral("2021.01"));
        QVERIFY(bench.step(1)->done());
        QVERIFY(bench.step(2)->done());
        QVERIFY(bench.step(3)->done());
        QVERIFY(!bench.shown(QStringLiteral("install")));
        QVERIFY(!bench.shown(QStringLiteral("plan")));
        QVERIFY(!bench.shown(QStringLiteral("useFound")));
        QCOMPARE(bench.sheet->width(), OpenSCADSetup::sheetWidth);
        bench.shoot(QStringLiteral("ready"));
    }

    // Nothing found: the commands Install would run are shown, and nothing runs before the
    // button is pressed; then exactly those commands run.
    void showsTheCommandsBeforeInstalling()
    {
        // Declared before the bench, so the fake is still there while the sheet and installer are
        // destroyed.
        FakeFlatpak flatpak(installingFlatpak("1"));
        Bench bench(missingProgram);
        QVERIFY(bench.showAndCheck());
        QCOMPARE(bench.text(QStringLiteral("heading")), QStringLiteral("Set up OpenSCAD"));
        QVERIFY(!bench.step(1)->done());
        QVERIFY(!bench.step(2)->done());
        QVERIFY(!bench.step(3)->done());
        QVERIFY(bench.shown(QStringLiteral("install")));
        QVERIFY(!bench.child<QPushButton>(QStringLiteral("test"))->isEnabled());
        QCOMPARE(bench.text(QStringLiteral("path")), QStringLiteral("Nothing yet"));
        QCOMPARE(bench.text(QStringLiteral("version")), QString());
        QVERIFY(!bench.shown(QStringLiteral("useFound")));
        auto *plan = bench.child<QLabel>(QStringLiteral("plan"));
        QVERIFY(plan->isVisible());
        // As plain text the commands appear character for character, with nothing in them read as
        // markup, and they can be selected for copying.
        QCOMPARE(plan->textFormat(), Qt::PlainText);
        QVERIFY(plan->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Split before Install is pressed, so the comparison further down is with what the user
        // saw. The two lines are one command each.
        const QStringList lines = plan->text().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        bench.shoot(QStringLiteral("nothing-found"));
        QVERIFY(!bench.sheet->installer().running());
        QCOMPARE(flatpak.call(QStringLiteral("remote-add")), QStringList());
        QCOMPARE(flatpak.call(QStringLiteral("install")), QStringList());

        // Made before the click, because the check that follows the installation may end while the
        // loop below still waits for the installer.
        QSignalSpy checked(bench.sheet.get(), &OpenSCADSetup::checked);
        bench.child<QPushButton>(QStringLiteral("install"))->click();
        QVERIFY(bench.sheet->installer().running());
        QCOMPARE(bench.step(1)->detail(), QStringLiteral("Installing with Flatpak\u2026"));
        bench.shoot(QStringLiteral("installing"));
        QVERIFY(QTest::qWaitFor([&] { return !bench.sheet->installer().running(); }, 20000));
        // The lines shown are the programs and arguments that ran, as a shell reads them.
        for (const QString &line : lines) {
            // printf repeats its format for each argument, so the shell undoes the quoting and
            // prints one word per line. A line "flatpak install x" would give the words flatpak,
            // install and x.
            QProcess shell;
            shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("printf '%s\\n' ") + line});
            QVERIFY(shell.waitForFinished());
            const QStringList words
                = QString::fromUtf8(shell.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            QCOMPARE(words.first(), flatpak.program());
            // The second word is the subcommand, used to look up the recorded call; that call
            // holds the subcommand and its arguments, hence mid(1).
            QCOMPARE(flatpak.call(words.at(1)), words.mid(1));
        }
        QCOMPARE(bench.stored(), OpenSCADInstall::flatpakLauncher());
        QVERIFY(checked.count() > 0 || checked.wait(15000));
        QCOMPARE(bench.text(QStringLiteral("heading")), QStringLiteral("OpenSCAD is ready"));
        QCOMPARE(bench.text(QStringLiteral("version")), QStringLiteral("2024.12"));
        QVERIFY(bench.step(3)->done());
    }

    // A stored path is used alone; "Use the copy Tolvan finds" clears it and checks what it finds.
    void storedPathThatDoesNotResolve()
    {
        // initTestCase() writes nothing called "gone", so the stored path leads nowhere, while the
        // standard place does hold a working program that must not be used in its stead.
        Bench bench(StudioTest::openscad, path(QStringLiteral("gone")));
        QVERIFY(bench.showAndCheck());
        QCOMPARE(bench.text(QStringLiteral("heading")), QStringLiteral("Set up OpenSCAD"));
        QVERIFY(bench.shown(QStringLiteral("install")));
        QVERIFY(bench.shown(QStringLiteral("useFound")));
        bench.shoot(QStringLiteral("stored-path-gone"));
        QSignalSpy checked(bench.sheet.get(), &OpenSCADSetup::checked);
        bench.child<QPushButton>(QStringLiteral("useFound"))->click();
        QCOMPARE(bench.stored(), QString());
        // The heading depends on a program being found, not on its answer: it already says ready
        // while the check is still running.
        QCOMPARE(bench.text(QStringLiteral("heading")), QStringLiteral("OpenSCAD is ready"));
        QVERIFY(bench.sheet->checking());
        QVERIFY(checked.wait(15000));
        QCOMPARE(bench.text(QStringLiteral("version")), QStringLiteral("2021.01"));
    }

    void choosing_data()
    {
        // `stored` tells whether choose() must keep the file as openscadPath, and `problem` is the
        // message expected, empty for none.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("problem");
        QTest::newRow("Debian's openscad") << StudioTest::openscad << true << QString();
        // This one is stored too: choosing asks only for something that can be run, and the
        // version check finds out the rest.
        QTest::newRow("a program that is not OpenSCAD")
            << path(QStringLiteral("silent")) << true << QString();
        QTest::newRow("a file that is not a program")
            << path(QStringLiteral("notes.txt")) << false
            << QStringLiteral("notes.txt is not a program Tolvan can run.\n"
                              "Pick the OpenSCAD program or its AppImage.");
        // Folders usually carry execute permission as well, so that bit alone does not make a
        // program. The temporary folder's name differs from run to run and is therefore read from
        // its path.
        QTest::newRow("a folder") << m_dir.path() << false
                                  << QFileInfo(m_dir.path()).fileName()
                + QStringLiteral(" is not a program Tolvan can run.\n"
                                 "Pick the OpenSCAD program or its AppImage.");
    }
    void choosing()
    {
        QFETCH(QString, file);
        QFETCH(bool, stored);
        QFETCH(QString, problem);
        Bench bench(missingProgram);
        QVERIFY(bench.showAndCheck());
        QSignalSpy checked(bench.sheet.get(), &OpenSCADSetup::checked);
        bench.sheet->choose(file);
        // Compared straight after choose(), with no event loop in between. A refused file leaves
        // the setting empty, as it was.
        QCOMPARE(bench.stored(), stored ? file : QString());
        QCOMPARE(bench.sheet->installer().problem(),
            problem.isEmpty() ? std::nullopt : std::optional(problem));
        QCOMPARE(bench.shown(QStringLiteral("problem")), !problem.isEmpty());
        // A refused file starts no check, so waiting for one would only time out.
        if (!stored) {
            bench.shoot(QStringLiteral("chose-no-program"));
            return;
        }
        // The chosen program is checked by itself.
        QVERIFY(checked.wait(15000));
        if (file == StudioTest::openscad) {
            QCOMPARE(bench.text(QStringLiteral("version")), QStringLiteral("2021.01"));
            return;
        }
        // From here on only the "silent" row is left: the program is found, so step 1 is done, but
        // step 3 is not without a version.
        QCOMPARE(bench.text(QStringLiteral("version")), QStringLiteral("No answer"));
        QVERIFY(bench.step(1)->done());
        QVERIFY(!bench.step(3)->done());
        QCOMPARE(bench.step(3)->detail(),
            QStringLiteral("silent did not answer --version. Pick the OpenSCAD program again."));
        bench.shoot(QStringLiteral("no-answer"));
        // Test clears the mark at once while the new answer is awaited.
        bench.child<QPushButton>(QStringLiteral("test"))->click();
        QCOMPARE(bench.text(QStringLiteral("version")), QString());
        QCOMPARE(bench.step(3)->detail(),
            QStringLiteral("Tolvan runs the program with --version, once."));
        // The signal also comes when a program gives no version; it marks the end of a check, not
        // its success.
        QVERIFY(checked.wait(15000));
    }

    // Choosing again while the first choice is still being checked: the late answer of the
    // first program must not stand for the second.
    void theNewestCheckWins()
    {
        Bench bench(missingProgram);
        QVERIFY(bench.showAndCheck());
        QSignalSpy checked(bench.sheet.get(), &OpenSCADSetup::checked);
        // The script sleeps for 1.5 seconds and no events are handled before the second choose(),
        // so the first check is surely still open then.
        bench.sheet->choose(path(QStringLiteral("slow")));
        QVERIFY(bench.sheet->checking());
        bench.sheet->choose(StudioTest::openscad);
        QVERIFY(checked.wait(15000));
        QCOMPARE(bench.text(QStringLiteral("version")), QStringLiteral("2021.01"));
        // The slow program's check has ended as well, and its answer was dropped.
        const VersionCheck *versions = bench.sheet->findChild<VersionCheck *>();
        QVERIFY(versions);
        QVERIFY(StudioTest::ended(versions->task(), 15000));
        // Counted only after the wait above: a signal for the late 2019.05 would make it 2, and
        // counting earlier could miss it.
        QCOMPARE(checked.count(), 1);
        QCOMPARE(bench.sheet->version(), std::optional(QStringLiteral("2021.01")));
    }

    void returnPressesDone()
    {
        Bench bench;
        QVERIFY(bench.showAndCheck());
        QVERIFY(WidgetTest::activate(*bench.sheet));
        QSignalSpy closed(bench.sheet.get(), &QDialog::finished);
        // The key goes to the dialog and not to a button, so this relies on the dialog's default
        // button being the one that accepts.
        QTest::keyClick(bench.sheet.get(), Qt::Key_Return);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(bench.sheet->result(), int(QDialog::Accepted));
    }

    // The main window offers the sheet when it first shows without an OpenSCAD, and only then.
    void mainWindowOffersTheSheetAtStart_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("offered");
        QTest::newRow("missing") << missingProgram << true;
        QTest::newRow("found") << StudioTest::openscad << false;
    }
    void mainWindowOffersTheSheetAtStart()
    {
        QFETCH(QString, program);
        QFETCH(bool, offered);
        Home home;
        home.skipSamples();
        Studio studio(home.environment(program));
        MainWindow window(studio, MainPanes::make(studio, nullptr));
        // Building the window must not make the sheet yet; the offer hangs on the first show.
        QVERIFY(!window.findChild<OpenSCADSetup *>());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *sheet = window.findChild<OpenSCADSetup *>();
        QCOMPARE(sheet != nullptr, offered);
        if (!sheet)
            return;
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QVERIFY(WidgetTest::screenshot(*sheet, QStringLiteral("openscadsetup-at-start")));
        // The pointer turns null once the sheet is deleted. That has to happen before the window
        // is shown again, or the last search would find the old sheet.
        QPointer<OpenSCADSetup> gone(sheet);
        sheet->accept();
        QTRY_VERIFY(!gone);
        // Shown again later, the window does not offer it again.
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.findChild<OpenSCADSetup *>());
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestOpenSCADSetup)
#include "tst_openscadsetup.moc"
