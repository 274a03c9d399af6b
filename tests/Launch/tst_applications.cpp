/*
 * Checks which desktop entries the launcher finds and in what order, using entries the test writes
 * itself plus the machine's own /usr/share. initTestCase writes them once, and the later slots
 * only look them up. One slot changes XDG_DATA_DIRS for a single call and puts it back, so the
 * slots share one set of folders.
 */
#include "LaunchTestSupport.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Launch/Applications.h"

#include <QStandardPaths>

using namespace LaunchTestSupport;

class TestApplications : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_system;
    QString m_home;

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come first: it sets the XDG variables that put the test's system folder ahead of
        // /usr/share for the lookups below.
        m_system = useDataFolders(m_root);
        m_home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString mime = "model/3mf;";
        // The same ID in both folders: the home folder is searched first, so its copy wins and the
        // ID is listed once.
        QVERIFY(writeEntry(m_home, "tolvan-both.desktop", "Home copy", "home %f", mime));
        QVERIFY(writeEntry(m_system, "tolvan-both.desktop", "System copy", "system %f", mime));
        // A hidden home copy masks the visible system copy, so this ID is neither listed nor
        // found.
        QVERIFY(
            writeEntry(m_home, "tolvan-hidden.desktop", "Hidden", "h %f", mime, "Hidden=true\n"));
        QVERIFY(writeEntry(m_system, "tolvan-hidden.desktop", "Shown", "s %f", mime));
        // The subfolder becomes part of the ID, joined with a dash: vendor/tolvan-sub.desktop is
        // found as vendor-tolvan-sub.desktop.
        QVERIFY(writeEntry(m_system, "vendor/tolvan-sub.desktop", "Sub", "sub %f", mime));
        QVERIFY(writeEntry(
            m_system, "tolvan-tryexec.desktop", "Try", "t %f", mime, "TryExec=tolvan-missing\n"));
        // NoDisplay alone does not keep an entry out of the list; a TryExec program that cannot be
        // found does, as in the entry above.
        QVERIFY(writeEntry(m_system, "tolvan-tryexec-ok.desktop", "Try ok", "t %f", mime,
            "TryExec=sh\nNoDisplay=true\n"));
        QVERIFY(writeEntry(
            m_system, "tolvan-terminal.desktop", "Term", "t %f", mime, "Terminal=true\n"));
        QVERIFY(TestFiles::write(m_system + "/applications/tolvan-broken.desktop", "not an entry"));
        // This folder is not in XDG_DATA_DIRS; its entry is listed because dataFolders adds the
        // Flatpak export folders at the end.
        QVERIFY(writeEntry(m_home + "/flatpak/exports/share", "tolvan-flatpak.desktop", "Flat",
            "/usr/bin/flatpak run --file-forwarding org.x.Flat @@ %F @@", mime));
    }

    void searchesTheDataFoldersInOrder()
    {
        const QStringList folders = Applications::dataFolders();
        QCOMPARE(folders.mid(0, 3), (QStringList {m_home, m_system, "/usr/share"}));
        QCOMPARE(folders.mid(3),
            (QStringList {m_home + "/flatpak/exports/share", "/var/lib/flatpak/exports/share"}));
    }

    void flatpakFoldersTheSessionListsAreNotRepeated()
    {
        const QByteArray before = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", "/var/lib/flatpak/exports/share:" + before);
        const QStringList folders = Applications::dataFolders();
        // Restored before the comparisons, since a failing QCOMPARE returns at once and would
        // leave the changed variable to the later slots.
        qputenv("XDG_DATA_DIRS", before);
        QCOMPARE(folders.count("/var/lib/flatpak/exports/share"), 1);
        QCOMPARE(folders.at(1), QStringLiteral("/var/lib/flatpak/exports/share"));
    }

    void listsWhatCanBeStarted()
    {
        const QList<DesktopEntry> installed = Applications::installed();
        QCOMPARE(ownIds(installed),
            (QStringList {"tolvan-both.desktop", "tolvan-tryexec-ok.desktop",
                "vendor-tolvan-sub.desktop", "tolvan-flatpak.desktop"}));
        // The ID is known to be present here, as the comparison above returns from the slot on a
        // mismatch, so the iterator can be dereferenced.
        const auto both = std::find_if(installed.cbegin(), installed.cend(),
            [](const DesktopEntry &entry) { return entry.id == "tolvan-both.desktop"; });
        QCOMPARE(both->name, QStringLiteral("Home copy"));
        QCOMPARE(both->path, m_home + "/applications/tolvan-both.desktop");
    }

    void findsAnEntryByItsId()
    {
        const std::optional<DesktopEntry> sub = Applications::find("vendor-tolvan-sub.desktop");
        QVERIFY(sub);
        QCOMPARE(sub->path, m_system + "/applications/vendor/tolvan-sub.desktop");
        QVERIFY(!Applications::find("tolvan-hidden.desktop"));
        QVERIFY(!Applications::find("tolvan-nothing.desktop"));
    }

    // Needs the package's entry in the machine's /usr/share; without it the first check fails.
    void findsThePrusaSlicerPackagesEntryWhereItIsInstalled()
    {
        const std::optional<DesktopEntry> prusa = Applications::find("PrusaSlicer.desktop");
        QVERIFY(prusa);
        QCOMPARE(prusa->path, QStringLiteral("/usr/share/applications/PrusaSlicer.desktop"));
        QCOMPARE(prusa->name, QStringLiteral("PrusaSlicer"));
        QVERIFY(prusa->mimeTypes.contains("model/stl"));
        QVERIFY(prusa->mimeTypes.contains("application/vnd.ms-3mfdocument"));
    }
};

TOLVAN_TEST_MAIN(TestApplications)
#include "tst_applications.moc"
