/*
 * Exercises the settings store from outside, through its getters and setters, its two signals and
 * the JSON file it leaves on disk. The usual path is to change a store, let flush or the
 * destructor bring the file up to date, then open a second store on the same folder and compare.
 * Other tests put a broken, odd or blocked file in the way and check both the sentence reported
 * and that the file is not lost. Memory and file are checked apart, because a change shows in the
 * getters before it is written.
 */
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
#include <QThread>

#include <cmath>
#include <limits>

using TestErrors::failureOf;

namespace {

// Ways the folder or the file can go wrong between two writes of the store.
enum class Breakage { folderIsAFile, parentIsAFile, fileIsALink, fileIsAFolder };

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. Nearly every test makes its own temporary folder, declared before the
// stores that use it so that it is removed after they are gone.
class UserDefaultsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The one test that lets the store pick its own folder. It depends on TOLVAN_TEST_MAIN having
    // pointed XDG_CONFIG_HOME into the temporary home; elsewhere the folder is passed in.
    void defaultFolderIsUnderXdgConfig()
    {
        QCOMPARE(UserDefaults::defaultFolder(),
            QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Tolvan"));
        UserDefaults defaults;
        QCOMPARE(
            defaults.filePath(), UserDefaults::defaultFolder() + QStringLiteral("/Tolvan.json"));
    }

    // Writes one value of each kind in an inner scope. Leaving the scope destroys the first store,
    // which writes what is pending, so the second store reads a finished file without any call to
    // flush.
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
            // 0.375 is 3/8, which binary floating point holds exactly, so the comparison after
            // reopening can ask for equality.
            defaults.setDouble(QStringLiteral("split"), 0.375);
            defaults.setString(QStringLiteral("projectSort"), QStringLiteral("édité “x”"));
            // The second entry is a null string. It has to keep its place in the list; QString
            // compares null and empty as equal, so either may come back.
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
        // Eight setters with eight different keys ran above, so a lost or split key would change
        // this count.
        QCOMPARE(reopened.keys().size(), 8);
    }

    // Each row stores one JSON value and says which typed getters should return something for it.
    // A mismatch must read as no value, not as a converted one.
    void wrongTypeReadsAsAbsent_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<bool>("asInt");
        QTest::addColumn<bool>("asDouble");
        QTest::addColumn<bool>("asString");
        QTest::addColumn<bool>("asList");
        QTest::newRow("bool") << QJsonValue(true) << true << false << false << false << false;
        // JSON has one kind of number, so a whole number answers both as an integer and as a
        // double, while 2.5 below answers only as a double.
        QTest::newRow("whole number") << QJsonValue(3) << false << true << true << false << false;
        QTest::newRow("fraction") << QJsonValue(2.5) << false << false << true << false << false;
        // 1e300 is whole but far beyond the range of qint64 (about 9.2e18), so the integer getter
        // must give nothing instead of a clipped value.
        QTest::newRow("past exact ints")
            << QJsonValue(1e300) << false << false << true << false << false;
        QTest::newRow("numeric text")
            << QJsonValue(QStringLiteral("3")) << false << false << false << true << false;
        QTest::newRow("text list") << QJsonValue(QJsonArray {QStringLiteral("a")}) << false << false
                                   << false << false << true;
        // One element that is not text makes the whole list unreadable as a string list; it is not
        // shortened to the entries that fit.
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
        // setJson takes any JSON value, which lets a row put a type under the key that a given
        // typed getter does not expect.
        defaults.setJson(key, stored);
        QCOMPARE(defaults.boolValue(key).has_value(), asBool);
        QCOMPARE(defaults.intValue(key).has_value(), asInt);
        QCOMPARE(defaults.doubleValue(key).has_value(), asDouble);
        QCOMPARE(defaults.stringValue(key).has_value(), asString);
        QCOMPARE(defaults.stringListValue(key).has_value(), asList);
        // Whatever the typed getters refuse, the raw value is still there unchanged. Reading with
        // the wrong type must not drop or rewrite it.
        QCOMPARE(defaults.jsonValue(key), std::optional<QJsonValue>(stored));
        QVERIFY(!defaults.jsonValue(QStringLiteral("absent")).has_value());
    }

    // Six calls, four signals: setting "a" to the same text again and removing it a second time
    // change nothing, so they stay silent.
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
        // Storing JSON null counts as removing the key. It signals "b" like a removal, and the key
        // list is empty afterwards.
        defaults.setJson(QStringLiteral("b"), QJsonValue::Null);
        QCOMPARE(spy.size(), 4);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("a"));
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("b"));
        QCOMPARE(spy.at(2).at(0).toString(), QStringLiteral("a"));
        QCOMPARE(spy.at(3).at(0).toString(), QStringLiteral("b"));
        QVERIFY(defaults.keys().isEmpty());
    }

    // JSON has no way to write NaN or infinity, so they are refused when set, not when the file is
    // written. The value stored before, 1.0, must survive both refusals.
    void nonFiniteNumbersAreRefused()
    {
        QTemporaryDir folder;
        UserDefaults defaults(QStringLiteral("d"), folder.path());
        defaults.setDouble(QStringLiteral("x"), 1.0);
        QVERIFY_THROWS_EXCEPTION(
            DefaultsError, defaults.setDouble(QStringLiteral("x"), std::nan("")));
        // The infinity turns into a QJsonValue on the way in, so this covers the untyped setter as
        // well as setDouble.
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
        // flush has to return only once the file is complete, since the folder and the bytes are
        // looked at straight after it.
        defaults.flush();
        // Only the domain's file is left: no temporary file stays beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("d.json")});
        const QByteArray bytes = TestFiles::read(defaults.filePath());
        // The file is compared as text, so a change of layout, such as dropping the space after
        // the colon, fails here even if the JSON means the same.
        QVERIFY2(bytes.contains("\"a\": 1") && bytes.contains("\"b\": 2"), bytes.constData());
    }

    void quickWritesEndWithTheLast()
    {
        QTemporaryDir folder;
        UserDefaults defaults(QStringLiteral("d"), folder.path());
        // Large enough that the worker is still writing while the next changes come.
        constexpr int writes = 300;
        // Built before the loop so that the rounds below do little but change the store. Round i
        // stores the first i paths, so the list differs every time and each call is a real change.
        QStringList imported;
        for (int i = 0; i < writes; ++i)
            imported.append(
                QStringLiteral("/home/u/Documents/Tolvan/Project %1/src/main.scad").arg(i));
        QSignalSpy changed(&defaults, &UserDefaults::changed);
        QSignalSpy failed(&defaults, &UserDefaults::writeFailed);
        for (int i = 1; i <= writes; ++i) {
            defaults.setInt(QStringLiteral("count"), i);
            defaults.setStringList(QStringLiteral("imported"), imported.mid(0, i));
            // The store answers the new value at once, before its file is written.
            QCOMPARE(defaults.intValue(QStringLiteral("count")), std::optional<qint64>(i));
        }
        // Two changes in each of 300 rounds give 600 signals, counted without running the event
        // loop: changed is emitted during the setter itself, and none are merged even if writes
        // are.
        QCOMPARE(changed.size(), 2 * writes);
        defaults.flush();
        // The first store is still alive here, so what this one reads can only have come from
        // flush, not from the destructor.
        const UserDefaults reopened(QStringLiteral("d"), folder.path());
        QVERIFY(reopened.problem().isEmpty());
        QCOMPARE(reopened.intValue(QStringLiteral("count")), std::optional<qint64>(writes));
        QCOMPARE(reopened.stringListValue(QStringLiteral("imported")),
            std::optional<QStringList>(imported.mid(0, writes)));
        // A failure queued for this thread reaches the spy only when events are processed, so
        // without this call the count of zero would prove little.
        QCoreApplication::processEvents();
        QCOMPARE(failed.size(), 0);
    }

    // No flush is called: the destructor alone must write the pending state. Fifty values of "n"
    // and then its removal have to end with just "last" in the file, so a late write of an older
    // state would show.
    void destroyingTheStoreWritesWhatWaits()
    {
        QTemporaryDir folder;
        {
            UserDefaults defaults(QStringLiteral("d"), folder.path());
            for (int i = 1; i <= 50; ++i)
                defaults.setInt(QStringLiteral("n"), i);
            defaults.remove(QStringLiteral("n"));
            defaults.setString(QStringLiteral("last"), QStringLiteral("kept"));
        }
        const UserDefaults reopened(QStringLiteral("d"), folder.path());
        QCOMPARE(
            reopened.values(), (QJsonObject {{QStringLiteral("last"), QStringLiteral("kept")}}));
    }

    void failedWriteIsReportedAndRetried_data()
    {
        QTest::addColumn<Breakage>("breakage");
        QTest::newRow("the folder is a plain file") << Breakage::folderIsAFile;
        QTest::newRow("a parent of the folder is a plain file") << Breakage::parentIsAFile;
        QTest::newRow("the file became a symbolic link") << Breakage::fileIsALink;
        QTest::newRow("the file became a folder") << Breakage::fileIsAFolder;
    }
    // Runs in four steps: write a good file, move it or a folder above it away and put an obstacle
    // in its place, change the store and wait for the report, then undo the damage and write
    // again.
    void failedWriteIsReportedAndRetried()
    {
        QFETCH(Breakage, breakage);
        QTemporaryDir home;
        // The extra level gives the parentIsAFile row something to replace that is not the
        // temporary home itself. Neither level exists yet, so the first write must create both.
        const QString parent = home.filePath(QStringLiteral("config"));
        const QString folder = parent + QStringLiteral("/Tolvan");
        UserDefaults defaults(QStringLiteral("d"), folder);
        defaults.setInt(QStringLiteral("a"), 1);
        defaults.flush();
        // Kept to show later that the failed write did not touch the good file while it lay under
        // its other name.
        const QByteArray before = TestFiles::read(defaults.filePath());
        const QString elsewhere = home.filePath(QStringLiteral("elsewhere.json"));

        const QString away = home.filePath(QStringLiteral("away"));
        // The path that gets blocked. In the two file cases it is still the folder, which serves
        // below because the sentence names a path inside it.
        const QString moved = breakage == Breakage::parentIsAFile ? parent : folder;
        const bool movesFolder
            = breakage == Breakage::folderIsAFile || breakage == Breakage::parentIsAFile;
        // For parentIsAFile, "config" is renamed to "away" and an empty plain file takes the name
        // "config", so the path config/Tolvan/d.json no longer leads anywhere.
        if (movesFolder) {
            QVERIFY(QDir().rename(moved, away));
            QVERIFY(TestFiles::write(moved, {}));
        } else {
            QVERIFY(QDir().rename(defaults.filePath(), away));
            if (breakage == Breakage::fileIsALink) {
                // The link's target holds known bytes, so a store that wrote through the link
                // would be caught by comparing them afterwards.
                QVERIFY(TestFiles::write(elsewhere, "{}"));
                QVERIFY(QFile::link(elsewhere, defaults.filePath()));
            } else {
                // One call makes a folder under the settings file's name and another inside it, so
                // the obstacle is not an empty folder.
                QVERIFY(QDir().mkpath(defaults.filePath() + QStringLiteral("/inside")));
            }
        }

        // The spies start only now, so the first value of "a" and its successful write are not
        // counted.
        QSignalSpy changed(&defaults, &UserDefaults::changed);
        QSignalSpy failed(&defaults, &UserDefaults::writeFailed);
        bool reportedOnMainThread = false;
        connect(&defaults, &UserDefaults::writeFailed, this,
            [&] { reportedOnMainThread = QThread::currentThread() == thread(); });
        defaults.apply(UserDefaults::Changes()
                           .setInt(QStringLiteral("a"), 2)
                           .setString(QStringLiteral("b"), QStringLiteral("y")));
        // The store changed at once; the file could not follow.
        const QJsonObject changes {
            {QStringLiteral("a"), 2}, {QStringLiteral("b"), QStringLiteral("y")}};
        QCOMPARE(defaults.values(), changes);
        QCOMPARE(changed.size(), 2);
        // Runs the event loop until the report arrives. The two changes went in with one apply, so
        // they make one write and one failure, though two changed signals.
        QVERIFY(failed.wait());
        QCOMPARE(failed.size(), 1);
        QVERIFY(reportedOnMainThread);
        const QString sentence = failed.at(0).at(0).toString();
        QVERIFY2(sentence.startsWith(QStringLiteral("Cannot ")) && sentence.contains(moved)
                && sentence.endsWith(QLatin1Char('.')),
            qPrintable(sentence));
        // A failed write does not roll the store back; the values stay in memory for the next
        // write to carry.
        QCOMPARE(defaults.values(), changes);
        if (breakage == Breakage::fileIsALink)
            QCOMPARE(TestFiles::read(elsewhere), QByteArray("{}"));

        // Mended, the next write carries the whole file, the change that failed included.
        if (movesFolder) {
            // The obstacle is removed first because the real folder moves back to that very name.
            QVERIFY(QFile::remove(moved));
            QVERIFY(QDir().rename(away, moved));
            QCOMPARE(TestFiles::read(defaults.filePath()), before);
        } else {
            QVERIFY(breakage == Breakage::fileIsALink
                    ? QFile::remove(defaults.filePath())
                    : QDir(defaults.filePath()).removeRecursively());
            QVERIFY(QDir().rename(away, defaults.filePath()));
        }
        // Only "c" is new, yet the file must end up with a = 2 and b = "y" too, which shows that a
        // write takes the whole state and not just the latest change.
        defaults.setBool(QStringLiteral("c"), true);
        defaults.flush();
        QJsonObject expected = changes;
        expected.insert(QStringLiteral("c"), true);
        QCOMPARE(UserDefaults(QStringLiteral("d"), folder).values(), expected);
        // Lets a late report come in before checking that the successful write added none to the
        // single earlier failure.
        QCoreApplication::processEvents();
        QCOMPARE(failed.size(), 1);
    }

    // Traces one batch through apply: "kept" is set to the 1 it already has, "undone" is set and
    // removed again, and "b" goes from true to false. The result is compared with the state before
    // the batch, not call by call.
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
        defaults.flush();
        QCOMPARE(UserDefaults(QStringLiteral("d"), folder.path()).values(), expected);
        QStringList signalled;
        for (const QList<QVariant> &arguments : std::as_const(spy))
            signalled.append(arguments.at(0).toString());
        // Seven calls leave three signals: "a" is new, "gone" is removed and "b" is signalled
        // once. "kept" and "undone" end as they began.
        QCOMPARE(signalled, (QStringList {"a", "gone", "b"}));
        // Changes that leave every key as it is write nothing, so even a store that cannot
        // be written takes them.
        QVERIFY(QFile::remove(defaults.filePath()));
        defaults.apply(UserDefaults::Changes().setInt(QStringLiteral("kept"), 1));
        defaults.flush();
        QVERIFY(!QFile::exists(defaults.filePath()));
        // The refusal comes while the batch is being built, so no store is involved and none can
        // be left half changed.
        QVERIFY_THROWS_EXCEPTION(
            DefaultsError, UserDefaults::Changes().setDouble(QStringLiteral("x"), std::nan("")));
    }

    void unreadableFileIsKeptAside_data()
    {
        // How many of the names keepAside tries are taken already, and the one it then takes.
        QTest::addColumn<int>("taken");
        QTest::addColumn<QString>("aside");
        // The numbering starts at the second name: with two taken, ".unreadable" and
        // ".unreadable-2" exist, so the next is ".unreadable-3". An empty name in the last row
        // means that no place is left.
        QTest::newRow("the first name is free") << 0 << QStringLiteral("d.json.unreadable");
        QTest::newRow("earlier files lie aside") << 2 << QStringLiteral("d.json.unreadable-3");
        QTest::newRow("every name is taken") << 100 << QString();
    }
    void unreadableFileIsKeptAside()
    {
        QFETCH(int, taken);
        QFETCH(QString, aside);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("d.json"));
        // Cut off after the first member, so it is not valid JSON, although a value for "a" can
        // still be seen in it. The store must start empty and not salvage that part.
        const QByteArray broken = "{\"a\": 1,";
        QVERIFY(TestFiles::write(path, broken));
        for (int i = 1; i <= taken; ++i) {
            QVERIFY(TestFiles::write(path + QStringLiteral(".unreadable")
                    + (i == 1 ? QString() : QStringLiteral("-%1").arg(i)),
                "earlier"));
        }

        UserDefaults defaults(QStringLiteral("d"), folder.path());
        // Opening does not throw. The store stays usable for reading, and problem() holds the
        // sentence with the path in quotes.
        QVERIFY2(defaults.problem().contains(QStringLiteral("“") + path + QStringLiteral("”")),
            qPrintable(defaults.problem()));
        QVERIFY(defaults.keys().isEmpty());
        if (aside.isEmpty()) {
            // The file cannot be moved out of the way, so nothing may replace it.
            QCOMPARE(failureOf([&] { defaults.setInt(QStringLiteral("b"), 2); }),
                QStringLiteral("Cannot keep the unreadable settings file “%1” aside, so it was "
                               "not replaced.")
                    .arg(path));
            QVERIFY(!defaults.contains(QStringLiteral("b")));
            // Even a flush after the refused change must leave the broken file byte for byte as it
            // was.
            defaults.flush();
            QCOMPARE(TestFiles::read(path), broken);
            return;
        }
        defaults.setInt(QStringLiteral("b"), 2);
        // Moved aside by the setter itself, before any write of the new file is under way.
        QCOMPARE(TestFiles::read(folder.filePath(aside)), broken);
        defaults.flush();
        // The new file is sound, so the earlier problem does not come back at the next start.
        UserDefaults reopened(QStringLiteral("d"), folder.path());
        QVERIFY(reopened.problem().isEmpty());
        QCOMPARE(reopened.intValue(QStringLiteral("b")), std::optional<qint64>(2));
    }

    // Unlike a file with broken JSON, these are not moved aside: the store refuses all changes and
    // leaves them in place.
    void oddFileIsRefusedAndLeftAsItIs_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a named pipe") << true << QStringLiteral("It is not a regular file.");
        // The first figure is UserDefaults::maxFile + 1, the size the test makes below, and the
        // second is the limit itself, so a new limit means changing this text too.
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
        // The setter throws the same sentence that problem() gives, and the refused value does not
        // stay in memory either.
        QCOMPARE(failureOf([&] { defaults.setInt(QStringLiteral("a"), 1); }), problem);
        QVERIFY(!defaults.contains(QStringLiteral("a")));

        // QDir::System is needed for the named pipe to be listed at all. The single name shows
        // that nothing was put aside and no temporary file was left.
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

// The macro sets the temporary home before it creates the application and the test object, and
// exits with 2 if that folder cannot be made.
TOLVAN_TEST_MAIN(UserDefaultsTest)
#include "tst_userdefaults.moc"
