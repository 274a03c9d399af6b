/*
 * Fixes the stored JSON form of a Run, the reading of an index made of such records, and the
 * folder name derived from a script's path. Most record tests start from a fully filled Run, write
 * it with toJson, change one key and read it back. Run::fromJson gives no value for a record it
 * cannot accept, and RunIndex::decode builds on the same form but keeps the good records around a
 * bad one. Writing is strict too: toJson throws for numbers that JSON cannot hold.
 */
#include "TolvanTest.h"

#include "RunTestSupport.h"

#include "WexaCore/Library/RunIndex.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Library/RunStoreError.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

using namespace RunTestSupport;

namespace {

// Sets the optional fields as well, so that a field forgotten in writing or reading shows up as a
// difference. The stack id is new on each call, so two results are not equal; a test that compares
// must hold on to one of them.
Run fullRun()
{
    // The quarter second checks that dates keep their fraction: the stored number must end in .25.
    Run made = run(QStringLiteral("/tmp/gear.scad"), 0.25,
        {{QStringLiteral("teeth"), number(24)}, {QStringLiteral("size"), vector({10, 20.5})},
            {QStringLiteral("label"), text(QStringLiteral("Hi"))}});
    made.exports = {{at(60), QStringLiteral("stl"), QStringLiteral("/tmp/out/gear.stl")}};
    made.pinned = true;
    made.name = QStringLiteral("Tall");
    made.stack = QUuid::createUuid();
    made.stackName = QStringLiteral("Batch");
    made.sourceHash = QStringLiteral("0616290e0a450010");
    made.note = QStringLiteral("first\nsecond");
    return made;
}

QJsonObject storedForm()
{
    return fullRun().toJson();
}

} // namespace

class RunRecordTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripKeepsEveryField()
    {
        const Run original = fullRun();
        const std::optional<Run> read = Run::fromJson(original.toJson());
        QVERIFY(read);
        QCOMPARE(*read, original);
        // Equal runs must hash alike, or a run read from disk would not be found in a hash or set.
        QCOMPARE(qHash(*read), qHash(original));
        // QJsonObject returns its keys sorted, so this list is alphabetical whatever the order of
        // writing.
        QCOMPARE(original.toJson().keys(),
            (QStringList {"date", "duration", "exports", "id", "imported", "name", "note", "pinned",
                "preview", "scriptPath", "size", "sourceHash", "stack", "stackName",
                "triangleCount", "values"}));
        // QUuid writes lower-case letters, but the stored form is upper-case, hence the
        // conversion.
        QCOMPARE(original.toJson().value("id").toString(),
            original.id.toString(QUuid::WithoutBraces).toUpper());
        // 2025-01-31 14:05:00.25 UTC in seconds since 2001-01-01.
        QCOMPARE(original.toJson().value("date").toDouble(), 760025100.25);
    }

    void unsetOptionalsAreLeftOutNeverNull()
    {
        // Compared with the full record, name, note, sourceHash, stack and stackName are missing.
        // Flags and lists are written even when false or empty.
        const QJsonObject json = run(QStringLiteral("/tmp/gear.scad"), 0).toJson();
        QCOMPARE(json.keys(),
            (QStringList {"date", "duration", "exports", "id", "imported", "pinned", "preview",
                "scriptPath", "size", "triangleCount", "values"}));
        QVERIFY(json.value("exports").isArray());
    }

    void reading_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("replacement");
        QTest::addColumn<bool>("readable");

        // Undefined is the sign for removing the key, which is a different case from a key that
        // holds null.
        const QJsonValue gone(QJsonValue::Undefined);
        const QJsonValue null(QJsonValue::Null);
        QTest::newRow("no exports") << "exports" << gone << true;
        QTest::newRow("null exports") << "exports" << null << true;
        QTest::newRow("no pinned") << "pinned" << gone << true;
        QTest::newRow("null preview") << "preview" << null << true;
        QTest::newRow("no imported") << "imported" << gone << true;
        QTest::newRow("null name") << "name" << null << true;
        QTest::newRow("no stack") << "stack" << gone << true;
        // Ids are written in upper case but read in either.
        QTest::newRow("lower-case id")
            << "id" << QJsonValue(fullRun().id.toString(QUuid::WithoutBraces)) << true;
        QTest::newRow("key that is no field") << "colour" << QJsonValue("red") << true;
        QTest::newRow("no size") << "size" << gone << false;
        // A single bad element makes the whole size unreadable, and with it the record.
        QTest::newRow("size with text") << "size" << QJsonValue(QJsonArray {1, "2", 3}) << false;
        QTest::newRow("no id") << "id" << gone << false;
        QTest::newRow("id not a uuid") << "id" << QJsonValue("run-1") << false;
        QTest::newRow("no script path") << "scriptPath" << gone << false;
        QTest::newRow("date as text") << "date" << QJsonValue("yesterday") << false;
        QTest::newRow("no values") << "values" << gone << false;
        QTest::newRow("value of no case")
            << "values" << QJsonValue(QJsonObject {{"a", QJsonObject {}}}) << false;
        // Null stands for "not set" only where a field may be missing. The duration is required,
        // so null is refused.
        QTest::newRow("duration null") << "duration" << null << false;
        QTest::newRow("fractional triangle count") << "triangleCount" << QJsonValue(2.5) << false;
        // A broken export is not skipped: it makes the whole run unreadable.
        QTest::newRow("export without path")
            << "exports" << QJsonValue(QJsonArray {QJsonObject {{"date", 1.0}, {"format", "stl"}}})
            << false;
        // A field that may be absent must still have the right type when present. From here on,
        // the rows give such fields a wrong value.
        QTest::newRow("stack not a uuid") << "stack" << QJsonValue("S") << false;
        QTest::newRow("pinned as text") << "pinned" << QJsonValue("yes") << false;
        QTest::newRow("note as number") << "note" << QJsonValue(3) << false;
    }
    void reading()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, replacement);
        QFETCH(bool, readable);
        QJsonObject json = storedForm();
        if (replacement.isUndefined())
            json.remove(key);
        else
            json.insert(key, replacement);
        const std::optional<Run> read = Run::fromJson(json);
        QCOMPARE(bool(read), readable);
        if (!read)
            return;
        // What was absent or null reads as none or false and is left out when written again.
        if (!json.contains(key) || json.value(key).isNull()) {
            // For example, a missing "exports" reads as an empty list and is written as [], a
            // missing "pinned" comes back as false, and a null "name" is not written at all.
            QVERIFY(!read->toJson().contains(key) || read->toJson().value(key) == QJsonArray {}
                || read->toJson().value(key) == QJsonValue(false));
        }
    }

    void nonFiniteNumbersAreRefused_data()
    {
        QTest::addColumn<Run>("refused");
        // JSON has no NaN or infinity, and Qt would write null in their place. A null duration
        // cannot be read back, so the run would be lost later; refusing it while writing shows the
        // problem at once.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        Run duration = fullRun();
        duration.duration = nan;
        QTest::newRow("duration") << duration;
        Run size = fullRun();
        size.size = {1, inf, 2};
        QTest::newRow("size") << size;
        Run value = fullRun();
        value.values.insert(QStringLiteral("w"), number(nan));
        QTest::newRow("number value") << value;
        Run element = fullRun();
        element.values.insert(QStringLiteral("v"), vector({1, -inf}));
        QTest::newRow("vector element") << element;
        Run exportDate = fullRun();
        // A default QDateTime is invalid and has no time to turn into seconds, so it is refused
        // like a number that is not finite.
        exportDate.exports.append({QDateTime(), QStringLiteral("stl"), QStringLiteral("/x")});
        QTest::newRow("invalid export date") << exportDate;
    }
    void nonFiniteNumbersAreRefused()
    {
        QFETCH(Run, refused);
        QVERIFY_THROWS_EXCEPTION(RunStoreError, refused.toJson());
    }

    void indexKeepsTheRecordsThatRead()
    {
        QJsonObject broken = storedForm();
        broken.remove(QStringLiteral("size"));
        const Run older = run(QStringLiteral("/tmp/gear.scad"), 10);
        const Run newer = run(QStringLiteral("/tmp/gear.scad"), 20);
        // The broken record sits between two good ones, to show that reading goes on after it. The
        // result is marked damaged, yet it holds both good runs, newest first.
        const QJsonArray array {older.toJson(), broken, newer.toJson()};
        const RunIndex::Contents contents = RunIndex::decode(QJsonDocument(array).toJson());
        QCOMPARE(contents.state, RunIndex::Contents::State::damaged);
        QCOMPARE(contents.runs, (QList<Run> {newer, older}));

        // This is valid JSON, but an object and not a list, so it counts as damaged. An empty list
        // is a sound index.
        QCOMPARE(RunIndex::decode("{\"a\":1}").state, RunIndex::Contents::State::damaged);
        QCOMPARE(RunIndex::decode("[]").state, RunIndex::Contents::State::sound);
    }

    void equalDatesKeepTheirOrder()
    {
        const Run a = run(QStringLiteral("/tmp/gear.scad"), 5);
        const Run b = run(QStringLiteral("/tmp/gear.scad"), 5);
        const Run later = run(QStringLiteral("/tmp/gear.scad"), 6);
        const QJsonArray array {a.toJson(), b.toJson(), later.toJson()};
        // Runs are sorted newest first, and runs of the same date keep the order of the file. The
        // swapped array below rules out that a and b came out right by chance.
        QCOMPARE(RunIndex::decode(QJsonDocument(array).toJson()).runs, (QList<Run> {later, a, b}));
        const QJsonArray swapped {b.toJson(), a.toJson()};
        QCOMPARE(RunIndex::decode(QJsonDocument(swapped).toJson()).runs, (QList<Run> {b, a}));
    }

    void key_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // This key is given in full. The expected texts ending in a dash are only the start, as
        // the last eight characters depend on the path.
        QTest::newRow("loose script") << "/tmp/gear.scad"
                                      << "gear-gear-6a99f3f8";
        QTest::newRow("project main") << "/home/u/Gear/src/main.scad"
                                      << "Gear-main-";
        // The leading dot is dropped from the first part only, because a folder name starting with
        // a dot would be hidden.
        QTest::newRow("hidden script is not hidden") << "/tmp/.x.scad"
                                                     << "x-.x-";
        QTest::newRow("spaces and marks") << "/tmp/My Part!.scad"
                                          << "My-Part-My-Part-";
    }
    void key()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QString key = RunStore::key(path);
        QVERIFY2(key.startsWith(expected), qPrintable(key));
        // "Gear-main-" has 10 characters, so its key must have 18.
        QCOMPARE(key.size(),
            expected.endsWith(QLatin1Char('-')) ? expected.size() + 8 : expected.size());
    }

    void keyOfALongNameFitsAFolderName()
    {
        // The script's name alone is longer than the 255 bytes a folder name may have, so the key
        // has to shorten it.
        const QString path
            = QStringLiteral("/tmp/") + QString(300, QLatin1Char('w')) + QStringLiteral(".scad");
        const QString key = RunStore::key(path);
        QVERIFY(key.toUtf8().size() <= 255);
        // Shortening must not make two long paths share a folder; the keys still have to differ.
        QVERIFY(key != RunStore::key(path + QStringLiteral("x")));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(key));
    }
};

TOLVAN_TEST_MAIN(RunRecordTest)
#include "tst_runrecord.moc"
