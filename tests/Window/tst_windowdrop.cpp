// Files dropped on the main window: what it takes, what it refuses, and what the library does
// with a drop.

#include "WidgetTest.h"

#include "../Studio/StudioFixture.h"

#include "App/Window/MainPanes.h"
#include "App/Window/MainWindow.h"

#include <QUrl>
#include <QtTest>

namespace {

using StudioTest::Home;

QList<QUrl> files(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(
            path.startsWith(QStringLiteral("http")) ? QUrl(path) : QUrl::fromLocalFile(path));
    return urls;
}

} // namespace

class TestWindowDrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dropsOnTheWindow_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("opened");
        // What the window told the user; empty for nothing.
        QTest::addColumn<QString>("told");
        // Paths are relative to the test's home; "Parts" is a folder of two scripts, "y.scad" a
        // folder of none.
        QTest::newRow("folder, two scripts and an image")
            << QStringList {"Parts", "a.scad", "b.scad", "photo.png"} << true
            << QStringList {"Parts/bolt.scad", "Parts/nut.scad", "a.scad", "b.scad"} << "b.scad"
            << QString();
        QTest::newRow("capital extension") << QStringList {"LOUD.SCAD"} << true
                                           << QStringList {"LOUD.SCAD"} << "LOUD.SCAD" << QString();
        QTest::newRow("folder alone opens its first script")
            << QStringList {"Parts"} << true << QStringList {"Parts/bolt.scad", "Parts/nut.scad"}
            << "Parts/bolt.scad" << QString();
        QTest::newRow("only an image")
            << QStringList {"photo.png"} << false << QStringList {} << QString() << QString();
        QTest::newRow("a script that is gone")
            << QStringList {"gone.scad"} << false << QStringList {} << QString() << QString();
        QTest::newRow("a web address") << QStringList {"https://example.org/a.scad"} << false
                                       << QStringList {} << QString() << QString();
        QTest::newRow("a folder named like a script")
            << QStringList {"y.scad"} << true << QStringList {} << QString()
            << QString::fromUtf8("Cannot open \u201Cy.scad\u201D. It is a folder, not an OpenSCAD "
                                 "script.");
    }
    void dropsOnTheWindow()
    {
        QFETCH(QStringList, dropped);
        QFETCH(bool, accepted);
        QFETCH(QStringList, added);
        QFETCH(QString, opened);
        QFETCH(QString, told);
        Home home;
        home.skipSamples();
        const QString root = home.path(QStringLiteral("drop"));
        QDir().mkpath(root + QStringLiteral("/Parts"));
        QDir().mkpath(root + QStringLiteral("/y.scad"));
        for (const QString &name :
            {"Parts/bolt.scad", "Parts/nut.scad", "a.scad", "b.scad", "LOUD.SCAD", "photo.png"})
            Home::write(root + QLatin1Char('/') + name, StudioTest::boxScript());
        const auto under = [&](const QStringList &names) {
            QStringList paths;
            for (const QString &name : names)
                paths.append(name.startsWith(QStringLiteral("http"))
                        ? name
                        : root + QLatin1Char('/') + name);
            return paths;
        };

        Studio studio(home.environment());
        QVERIFY(StudioTest::started(studio));
        const QString libraryFolder = studio.library().libraryFolder();
        MainWindow window(studio, MainPanes::make(studio, nullptr));
        QSignalSpy received(&studio.receiver(), &LibraryReceiver::receivedFiles);
        const WidgetTest::Dropped result = WidgetTest::dropUrls(window, files(under(dropped)));
        QCOMPARE(result.enterAccepted, accepted);
        QCOMPARE(result.dropAccepted, accepted);
        if (!accepted) {
            QVERIFY(!received.wait(300));
            QVERIFY(studio.library().imported().isEmpty());
            return;
        }
        QVERIFY(received.wait(10000));
        QCOMPARE(studio.library().imported(), under(added));
        QVERIFY(StudioTest::settled(studio));
        QCOMPARE(studio.scriptModel().script(),
            opened.isEmpty() ? std::optional<QString>() : std::optional(under({opened}).first()));
        QCOMPARE(home.prompts().told, told.isEmpty() ? QStringList() : QStringList {told});
        // A drop adds to the library; where new projects are made stays as it was.
        QCOMPARE(studio.library().libraryFolder(), libraryFolder);
    }

    void aDroppedFolderGivesAtMostItsCap()
    {
        Home home;
        home.skipSamples();
        const QString folder = home.path(QStringLiteral("many"));
        QDir().mkpath(folder);
        const qsizetype count = LibraryReceiver::maxReceivedPerFolder + 5;
        for (qsizetype i = 0; i < count; ++i)
            Home::write(folder + QStringLiteral("/part%1.scad").arg(i, 5, 10, QLatin1Char('0')),
                QStringLiteral("cube(1);\n"));
        Studio studio(home.environment());
        QVERIFY(StudioTest::started(studio));
        MainWindow window(studio, MainPanes::make(studio, nullptr));
        QSignalSpy received(&studio.receiver(), &LibraryReceiver::receivedFiles);
        QVERIFY(WidgetTest::dropUrls(window, files({folder})).dropAccepted);
        QVERIFY(received.wait(30000));
        QCOMPARE(studio.library().imported().size(), LibraryReceiver::maxReceivedPerFolder);
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestWindowDrop)
#include "tst_windowdrop.moc"
