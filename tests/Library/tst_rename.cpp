/*
 * Checks how data kept under an earlier application name is taken over: the support folder is
 * moved and the settings are copied. Each test sets up the old state in a temporary folder, runs
 * the step and reads back what is there. Both steps can run again without harm. The move does
 * nothing when the target exists, and the copy is held back by a marker key in the new settings.
 */
#include "TolvanTest.h"

#include "LibraryFixture.h"

#include "WexaCore/Library/Rename.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>

class RenameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void supportFolderMovesOnce()
    {
        // The base is the data directory itself, with no application folder added, because the
        // move below works on two names inside it.
        QCOMPARE(Rename::supportBase(), QFile::decodeName(qgetenv("XDG_DATA_HOME")));
        QTemporaryDir base;
        // The old name is written out here while the call uses Rename::oldFolder, so a change to
        // that constant makes this test fail.
        QVERIFY(LibraryFixture::make(base.path(), {"WexaStudio/runs/k/index.json"}));
        Rename::moveSupportFolder(base.path(), Rename::oldFolder, "Tolvan");
        QVERIFY(!QFileInfo::exists(base.filePath("WexaStudio")));
        QVERIFY(QFileInfo::exists(base.filePath("Tolvan/runs/k/index.json")));

        // Both present: neither is touched.
        QVERIFY(LibraryFixture::make(base.path(), {"WexaStudio/old.txt"}));
        Rename::moveSupportFolder(base.path(), Rename::oldFolder, "Tolvan");
        QVERIFY(QFileInfo::exists(base.filePath("WexaStudio/old.txt")));
        QVERIFY(!QFileInfo::exists(base.filePath("Tolvan/old.txt")));
        // Nothing to move: nothing happens.
        Rename::moveSupportFolder(base.path(), "Absent", "Elsewhere");
        QVERIFY(!QFileInfo::exists(base.filePath("Elsewhere")));
    }

    void settingsAreCopiedOnce()
    {
        QTemporaryDir folder;
        {
            // This store goes out of scope before the copy, which then has to find the values
            // again by domain name.
            UserDefaults old(Rename::oldDomain, folder.path());
            old.setString("projectSort", "edited");
            old.setBool("showHidden", true);
            old.setStringList("imported", {"/a.scad"});
            old.setJson("projectGroups", QJsonObject {{"names", QJsonArray {}}});
        }
        UserDefaults current(UserDefaults::standardDomain, folder.path());
        // This key is set in both domains with different values. The one already in the current
        // domain must win, so "name" stays and "edited" is dropped.
        current.setString("projectSort", "name");
        Rename::copyDefaults(Rename::oldDomain, current);
        QCOMPARE(current.stringValue("projectSort"), std::optional<QString>("name"));
        QCOMPARE(current.boolValue("showHidden"), std::optional<bool>(true));
        QCOMPARE(current.stringListValue("imported"),
            std::optional<QStringList>(QStringList {"/a.scad"}));
        QCOMPARE(current.jsonValue("projectGroups"),
            std::optional<QJsonValue>(QJsonObject {{"names", QJsonArray {}}}));
        // The marker's value is the name of the domain that was copied. It is what makes the
        // second call below do nothing.
        QCOMPARE(current.stringValue(Rename::markerKey), std::optional<QString>(Rename::oldDomain));

        // A second start reads nothing from the earlier domain, even after it changed.
        {
            UserDefaults old(Rename::oldDomain, folder.path());
            old.setInt("historyLimit", 5);
        }
        Rename::copyDefaults(Rename::oldDomain, current);
        QVERIFY(!current.contains("historyLimit"));
        // The values survive in the store's own file.
        current.flush();
        // The flush has to come first, as this second object reads from disk and not from the
        // memory of current.
        UserDefaults reopened(UserDefaults::standardDomain, folder.path());
        QCOMPARE(reopened.boolValue("showHidden"), std::optional<bool>(true));
    }

    void freshInstallOnlySetsTheMarker()
    {
        QTemporaryDir folder;
        UserDefaults current(UserDefaults::standardDomain, folder.path());
        Rename::copyDefaults(Rename::oldDomain, current);
        // The marker is set even when there was nothing to copy, so the step counts as done.
        // Comparing the whole key list also shows that no other key was added.
        QCOMPARE(current.keys(), QStringList {Rename::markerKey});
        QCOMPARE(current.stringValue(Rename::markerKey), std::optional<QString>(Rename::oldDomain));
    }
};

TOLVAN_TEST_MAIN(RenameTest)
#include "tst_rename.moc"
