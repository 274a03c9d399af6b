#include "TestErrors.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Support/DefaultsError.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using TestErrors::failureOf;

class UserDefaultsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultFolderIsUnderXdgConfig()
    {
        QCOMPARE(UserDefaults::defaultFolder(),
            QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Tolvan"));
        UserDefaults defaults;
        QCOMPARE(
            defaults.filePath(), UserDefaults::defaultFolder() + QStringLiteral("/Tolvan.json"));
    }

    void typedValuesSurviveReopening()
    {
        QTemporaryDir folder;
        const QJsonObject groups {{QStringLiteral("names"), QJsonArray {QStringLiteral("Tools")}},
            {QStringLiteral("members"), QJsonObject {}}};
        {
            UserDefaults defaults(QStringLiteral("Tolvan"), folder.path());
            defaults.setBool(QStringLiteral("showHidden"), true);
            defaults.setInt(QStringLiteral("mcpPort"), 51234);
            defaults.setInt(QStringLiteral("negative"), -7);
            defaults.setDouble(QStringLiteral("split"), 0.375);
            defaults.setString(QStringLiteral("projectSort"), QStringLiteral("édité “x”"));
            defaults.setStringList(
                QStringLiteral("imported"), {QStringLiteral("/a/b.scad"), QString()});
            defaults.setJson(QStringLiteral("projectGroups"), groups);
            defaults.setBool(QStringLiteral("/home/u/Gear/src/main.scad"), false);
        }
        UserDefaults reopened(QStringLiteral("Tolvan"), folder.path());
        QVERIFY(reopened.problem().isEmpty());
        QCOMPARE(reopened.boolValue(QStringLiteral("showHidden")), std::optional<bool>(true));
        QCOMPARE(reopened.intValue(QStringLiteral("mcpPort")), std::optional<qint64>(51234));
        QCOMPARE(reopened.intValue(QStringLiteral("negative")), std::optional<qint64>(-7));
        QCOMPARE(reopened.doubleValue(QStringLiteral("split")), std::optional<double>(0.375));
        QCOMPARE(reopened.stringValue(QStringLiteral("projectSort")),
            std::optional<QString>(QStringLiteral("édité “x”")));
        QCOMPARE(reopened.stringListValue(QStringLiteral("imported")),
            std::optional<QStringList>({QStringLiteral("/a/b.scad"), QString()}));
        QCOMPARE(
            reopened.jsonValue(QStringLiteral("projectGroups")), std::optional<QJsonValue>(groups));
        // A key with slashes is one key, not a path of groups.
        QCOMPARE(reopened.boolValue(QStringLiteral("/home/u/Gear/src/main.scad")),
            std::optional<bool>(false));
        QCOMPARE(reopened.keys().size(), 8);
    }

    void wrongTypeReadsAsAbsent_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<bool>("asInt");
        QTest::addColumn<bool>("asDouble");
        QTest::addColumn<bool>("asString");
        QTest::addColumn<bool>("asList");
        QTest::newRow("bool") << QJsonValue(true) << true << false << false << false << false;
        QTest::newRow("whole number") << QJsonValue(3) << false << true << true << false << false;
        QTest::newRow("fraction") << QJsonValue(2.5) << false << false << true << false << false;
        QTest::newRow("past exact ints")
            << QJsonValue(1e300) << false << false << true << false << false;
        QTest::newRow("numeric text")
            << QJsonValue(QStringLiteral("3")) << false << false << false << true << false;
        QTest::newRow("text list") << QJsonValue(QJsonArray {QStringLiteral("a")}) << false << false
                                   << false << false << true;
        QTest::newRow("mixed list") << QJsonValue(QJsonArray {QStringLiteral("a"), 1}) << false
                                    << false << false << false << false;
        QTest::newRow("object") << QJsonValue(QJsonObject {{QStringLiteral("a"), 1}}) << false
                                << false << false << false << false;
    }
    void wrongTypeReadsAsAbsent()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(bool, asBool);
        QFETCH(bool, asInt);
        QFETCH(bool, asDouble);
        QFETCH(bool, asString);
        QFETCH(bool, asList);
        QTemporaryDir folder;
        UserDefaults defaults(QStringLiteral("d"), folder.path());
        const QString key = QStringLiteral("k");
        defaults.setJson(key, stored);
        QCOMPARE(defaults.boolValue(key).has_value(), asBool);
        QCOMPARE(defaults.intValue(key).has_value(), asInt);
        QCOMPARE(defaults.doubleValue(key).has_value(), asDouble);
        QCOMPARE(defaults.stringValue(key).has_value(), asString);
        QCOMPARE(defaults.stringListValue(key).has_value(), asList);
        QCOMPARE(defaults.jsonValue(key), std::optional<QJsonValue>(stored));
        QVERIFY(!defaults.jsonValue(QStringLiteral("absent")).has_value());
    }

    void changeSignalNamesTheKeyOnce()
    {
        QTemporaryDir folder;
        UserDefaults defaults(QStringLiteral("d"), folder.path());
        QSignalSpy spy(&defaults, &UserDefaults::changed);
        defaults.setString(QStringLiteral("a"), QStringLiteral("x"));
        defaults.setString(QStringLiteral("a"), QStringLiteral("x"));
        defaults.setInt(QStringLiteral("b"), 1);
        defaults.remove(QStringLiteral("a"));
        defaults.remove(QStringLiteral("a"));
        defaults.setJson(QStringLiteral("b"), QJsonValue::Null);
        QCOMPARE(spy.size(), 4);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("a"));
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("b"));
        QCOMPARE(spy.at(2).at(0).toString(), QStringLiteral("a"));
        QCOMPARE(spy.at(3).at(0).toString(), QStringLiteral("b"));
        QVERIFY(defaults.keys().isEmpty());
    }

    void nonFiniteNumbersAreRefused()
    {
        QTemporaryDir folder;
        UserDefaults defaults(QStringLiteral("d"), folder.path());
        defaults.setDouble(QStringLiteral("x"), 1.0);
        QVERIFY_THROWS_EXCEPTION(
            DefaultsError, defaults.setDouble(QStringLiteral("x"), std::nan("")));
        QVERIFY_THROWS_EXCEPTION(DefaultsError,
            defaults.setJson(QStringLiteral("x"), std::numeric_limits<double>::infinity()));
        QCOMPARE(defaults.doubleValue(QStringLiteral("x")), std::optional<double>(1.0));
    }

    void everyWriteReplacesTheWholeFile()
    {
        QTemporaryDir folder;
        UserDefaults defaults(QStringLiteral("d"), folder.path());
        defaults.setInt(QStringLiteral("a"), 1);
        defaults.setInt(QStringLiteral("b"), 2);
        // Only the domain's file is left: no temporary file stays beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("d.json")});
        const QByteArray bytes = TestFiles::read(defaults.filePath());
        QVERIFY2(bytes.contains("\"a\": 1") && bytes.contains("\"b\": 2"), bytes.constData());
    }

    void failedWriteChangesNothing()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("config"));
        UserDefaults defaults(QStringLiteral("d"), folder);
        defaults.setInt(QStringLiteral("a"), 1);
        const QByteArray before = TestFiles::read(defaults.filePath());
        // A plain file where the folder was: the write cannot happen.
        const QString away = home.filePath(QStringLiteral("away"));
        QVERIFY(QDir().rename(folder, away));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSignalSpy spy(&defaults, &UserDefaults::changed);
        QVERIFY_THROWS_EXCEPTION(FileError, defaults.setInt(QStringLiteral("a"), 2));
        QCOMPARE(defaults.intValue(QStringLiteral("a")), std::optional<qint64>(1));
        QCOMPARE(spy.size(), 0);
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(away, folder));
        QCOMPARE(TestFiles::read(defaults.filePath()), before);
    }

    void changesAreAppliedTogether()
    {
        QTemporaryDir folder;
        UserDefaults defaults(QStringLiteral("d"), folder.path());
        defaults.setInt(QStringLiteral("kept"), 1);
        defaults.setInt(QStringLiteral("gone"), 2);
        QSignalSpy spy(&defaults, &UserDefaults::changed);
        defaults.apply(UserDefaults::Changes()
                           .setString(QStringLiteral("a"), QStringLiteral("x"))
                           .setInt(QStringLiteral("kept"), 1)
                           .remove(QStringLiteral("gone"))
                           .setBool(QStringLiteral("b"), true)
                           .setBool(QStringLiteral("b"), false)
                           .setInt(QStringLiteral("undone"), 3)
                           .remove(QStringLiteral("undone")));
        // The last change of a key wins; a key left as it was is not signalled.
        const QJsonObject expected {
            {QStringLiteral("a"), QStringLiteral("x")},
            {QStringLiteral("b"), false},
            {QStringLiteral("kept"), 1},
        };
        QCOMPARE(defaults.values(), expected);
        QCOMPARE(UserDefaults(QStringLiteral("d"), folder.path()).values(), expected);
        QStringList signalled;
        for (const QList<QVariant> &arguments : std::as_const(spy))
            signalled.append(arguments.at(0).toString());
        QCOMPARE(signalled, (QStringList {"a", "gone", "b"}));
        // Changes that leave every key as it is write nothing, so even a store that cannot
        // be written takes them.
        QVERIFY(QFile::remove(defaults.filePath()));
        defaults.apply(UserDefaults::Changes().setInt(QStringLiteral("kept"), 1));
        QVERIFY(!QFile::exists(defaults.filePath()));
        QVERIFY_THROWS_EXCEPTION(
            DefaultsError, UserDefaults::Changes().setDouble(QStringLiteral("x"), std::nan("")));
    }

    void failedChangesChangeNoKey()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("config"));
        UserDefaults defaults(QStringLiteral("d"), folder);
        defaults.setInt(QStringLiteral("a"), 1);
        const QJsonObject before = defaults.values();
        const QString away = home.filePath(QStringLiteral("away"));
        QVERIFY(QDir().rename(folder, away));
        QVERIFY(TestFiles::write(folder, {}));
        QSignalSpy spy(&defaults, &UserDefaults::changed);
        const QString failure = failureOf([&] {
            defaults.apply(UserDefaults::Changes()
                               .setInt(QStringLiteral("a"), 2)
                               .setString(QStringLiteral("b"), QStringLiteral("y"))
                               .remove(QStringLiteral("a")));
        });
        QVERIFY2(failure.startsWith(QStringLiteral("Cannot ")) && failure.contains(folder),
            qPrintable(failure));
        QCOMPARE(defaults.values(), before);
        QCOMPARE(spy.size(), 0);
    }

    void linkedFileIsNotWrittenThrough()
    {
        QTemporaryDir folder;
        const QString elsewhere = folder.filePath(QStringLiteral("elsewhere.json"));
        QVERIFY(TestFiles::write(elsewhere, "{}"));
        QVERIFY(QFile::link(elsewhere, folder.filePath(QStringLiteral("d.json"))));
        UserDefaults defaults(QStringLiteral("d"), folder.path());
        QVERIFY_THROWS_EXCEPTION(FileError, defaults.setInt(QStringLiteral("a"), 1));
        QCOMPARE(TestFiles::read(elsewhere), QByteArray("{}"));
    }

    void unreadableFileIsKeptAside()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("d.json"));
        QVERIFY(TestFiles::write(path, "{\"a\": 1,"));

        UserDefaults defaults(QStringLiteral("d"), folder.path());
        QVERIFY2(defaults.problem().contains(QStringLiteral("“") + path + QStringLiteral("”")),
            qPrintable(defaults.problem()));
        QVERIFY(defaults.keys().isEmpty());
        defaults.setInt(QStringLiteral("b"), 2);
        QCOMPARE(TestFiles::read(path + QStringLiteral(".unreadable")), QByteArray("{\"a\": 1,"));
        UserDefaults reopened(QStringLiteral("d"), folder.path());
        QVERIFY(reopened.problem().isEmpty());
        QCOMPARE(reopened.intValue(QStringLiteral("b")), std::optional<qint64>(2));
    }

    void oddFileIsRefusedAndLeftAsItIs_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a named pipe") << true << QStringLiteral("It is not a regular file.");
        QTest::newRow("past the cap")
            << false << QStringLiteral("It is 16777217 bytes, past the limit of 16777216 bytes.");
    }
    void oddFileIsRefusedAndLeftAsItIs()
    {
        QFETCH(bool, pipe);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("d.json"));
        QVERIFY(pipe ? TestFiles::makeFifo(path)
                     : TestFiles::makeSparse(path, UserDefaults::maxFile + 1));
        const QDateTime modified = QFileInfo(path).lastModified();

        // A pipe without a writer would hold a blocking reader here until the test times out.
        UserDefaults defaults(QStringLiteral("d"), folder.path());
        const QString problem = QStringLiteral("Cannot read the settings file “%1”. %2 The "
                                               "settings start empty and no change is saved, so "
                                               "the file is left as it is.")
                                    .arg(path, reason);
        QCOMPARE(defaults.problem(), problem);
        QVERIFY(defaults.keys().isEmpty());
        QCOMPARE(failureOf([&] { defaults.setInt(QStringLiteral("a"), 1); }), problem);
        QVERIFY(!defaults.contains(QStringLiteral("a")));

        QCOMPARE(
            QDir(folder.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
            QStringList {QStringLiteral("d.json")});
        QCOMPARE(TestFiles::isFifo(path), pipe);
        if (!pipe)
            QCOMPARE(QFileInfo(path).size(), UserDefaults::maxFile + 1);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
    }
};

TOLVAN_TEST_MAIN(UserDefaultsTest)
#include "tst_userdefaults.moc"
