#include "LaunchTestSupport.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Launch/Applications.h"
#include "WexaCore/Launch/OpenWith.h"

#include <QStandardPaths>

using namespace LaunchTestSupport;

namespace {

DesktopEntry named(const QString &id)
{
    DesktopEntry entry;
    entry.id = id;
    return entry;
}

} // namespace

class TestOpenWith : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_system;
    QString m_home;
    QString m_models;

    QString model(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_models + QLatin1Char('/') + name;
        return TestFiles::write(path, bytes) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_system = useDataFolders(m_root);
        m_home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        m_models = m_root.filePath(QStringLiteral("my models"));
        QVERIFY(writeEntry(m_home, "tolvan-user.desktop", "User", "user %f", "model/stl;"));
        QVERIFY(writeEntry(m_system, "tolvan-a.desktop", "A", "a %f", "model/3mf;"));
        QVERIFY(writeEntry(
            m_system, "tolvan-b.desktop", "B", "b %F", "application/vnd.ms-3mfdocument;"));
        QVERIFY(writeEntry(m_system, "tolvan-zip.desktop", "Zip", "zip %f", "application/zip;"));
        QVERIFY(writeEntry(m_system, "tolvan-sla.desktop", "Sla", "sla %f", "application/sla;"));
        QVERIFY(writeEntry(m_system, "tolvan-removed.desktop", "Removed", "r %f", "model/3mf;"));
        QVERIFY(writeEntry(m_system, "tolvan-added.desktop", "Added", "add %f", "text/plain;"));
        QVERIFY(writeEntry(
            m_system, "tolvan-term.desktop", "Term", "t %f", "model/3mf;", "Terminal=true\n"));
        QVERIFY(
            TestFiles::write(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                    + QStringLiteral("/mimeapps.list"),
                "[Default Applications]\n"
                "model/3mf=tolvan-missing.desktop;tolvan-b.desktop;\n"
                "model/x.stl-ascii=tolvan-sla.desktop\n"
                "[Removed Associations]\n"
                "application/vnd.ms-3mfdocument=tolvan-removed.desktop;\n"));
        QVERIFY(TestFiles::write(m_system + QStringLiteral("/applications/mimeapps.list"),
            "[Added Associations]\nmodel/3mf=tolvan-added.desktop;tolvan-removed.desktop;\n"));
    }

    void ordersTheApplicationsOfAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("ids");
        // 3MF: the user's default (after one that is not installed), the distribution's added
        // association, the entries that list the type or its alias, then those of its parent
        // type application/zip. The removed one and the terminal one never appear.
        QTest::newRow("3mf") << "part.3mf" << QByteArray("PK\x03\x04")
                             << QStringList {"tolvan-b.desktop", "tolvan-added.desktop",
                                    "tolvan-a.desktop", "tolvan-zip.desktop"};
        // STL: the default, given under an alias of model/stl, comes before the user's own
        // entry; the entry of the other type the name matches, application/sla, is there too.
        QTest::newRow("stl") << "part one.stl" << QByteArray("solid x\nendsolid x\n")
                             << QStringList {"tolvan-sla.desktop", "tolvan-user.desktop"};
        QTest::newRow("a type nobody opens")
            << "notes.tolvan-unknown" << QByteArray("\x01\x02") << QStringList {};
    }

    void ordersTheApplicationsOfAFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, ids);
        QCOMPARE(ownIds(OpenWith::applicationsFor(model(name, bytes))), ids);
    }

    void aDesktopsOwnDefaultComesFirst()
    {
        const QString list = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/test-mimeapps.list");
        QVERIFY(TestFiles::write(list,
            "[Default Applications]\nmodel/3mf=tolvan-a.desktop\n"
            "[Added Associations]\nmodel/3mf=tolvan-removed.desktop\n"));
        qputenv("XDG_CURRENT_DESKTOP", "Other:TEST");
        const QStringList ids = ownIds(OpenWith::applicationsFor(model("part.3mf", "PK\x03\x04")));
        qunsetenv("XDG_CURRENT_DESKTOP");
        QFile::remove(list);
        // Its added association is ignored: only plain mimeapps.list files may add.
        QCOMPARE(ids,
            (QStringList {"tolvan-a.desktop", "tolvan-b.desktop", "tolvan-added.desktop",
                "tolvan-zip.desktop"}));
    }

    void findsTheInstalledPrusaSlicerFor3mfAndStl()
    {
        for (const QString &name : {QStringLiteral("plate.3mf"), QStringLiteral("plate.stl")}) {
            const QList<DesktopEntry> entries = OpenWith::applicationsFor(model(name, "x"));
            const auto prusa = std::find_if(entries.cbegin(), entries.cend(),
                [](const DesktopEntry &entry) { return entry.id == "PrusaSlicer.desktop"; });
            QVERIFY2(prusa != entries.cend(), qPrintable(name));
            QCOMPARE(prusa->path, QStringLiteral("/usr/share/applications/PrusaSlicer.desktop"));
        }
    }

    void offersWithBambuChosenInAdvance_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("selected");
        QTest::newRow("bambu after another")
            << QStringList {"org.prusa.Slicer.desktop", "com.bambulab.BambuStudio.desktop"} << 1;
        QTest::newRow("the first of two bambus")
            << QStringList {"a.desktop", "BAMBU-one.desktop", "bambu-two.desktop"} << 1;
        QTest::newRow("no bambu: the first") << QStringList {"a.desktop", "b.desktop"} << 0;
    }

    void offersWithBambuChosenInAdvance()
    {
        QFETCH(QStringList, ids);
        QFETCH(int, selected);
        QList<DesktopEntry> applications;
        for (const QString &id : ids)
            applications.append(named(id));
        const std::optional<OpenWith> offer
            = OpenWith::offer(QStringLiteral("/out/part.3mf"), applications);
        QVERIFY(offer);
        QCOMPARE(offer->message, QStringLiteral("Open part.3mf?"));
        QCOMPARE(offer->applications, applications);
        QCOMPARE(offer->selected, selected);
    }

    void noApplicationNoOffer()
    {
        QVERIFY(!OpenWith::offer(QStringLiteral("/out/part.3mf"), {}));
        QVERIFY(!OpenWith::offer(model("x.tolvan-unknown", "\x01")));
    }
};

TOLVAN_TEST_MAIN(TestOpenWith)
#include "tst_openwith.moc"
