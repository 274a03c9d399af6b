/*
 * Runs the agent's tools for setting values, building, batches, status, kept builds and notes
 * against a test host, and compares their JSON answers as text. Each row makes a new World,
 * prepares its host, calls one tool by name with JSON arguments and checks the answer or the
 * error. The host records the calls that reach it, so a row also shows whether a refusal came
 * before or after the host was asked. Ids are new in every run, so answers go through
 * World::normalised before they are compared.
 */
#include "AgentFixture.h"

#include "TolvanTest.h"

#include "WexaCore/Support/Json.h"

#include <QTest>
#include <QTimeZone>

using namespace AgentFixture;

// The tools that set values, build, run batches and read the status and the kept builds.
class BuildToolsTest : public QObject
{
    Q_OBJECT

private:
    static QDateTime at(int day, int hour)
    {
        // Fixed to UTC, so the order and the text of the times do not depend on the machine's time
        // zone.
        return QDateTime(QDate(2026, 3, day), QTime(hour, 5, 9), QTimeZone::utc());
    }

    // Two kept builds of the box, the newer with a note, the older exported once.
    static void keepBuilds(World &world)
    {
        const RunStore store = world.host->runStore();
        Run older;
        older.id = QUuid::createUuid();
        older.scriptPath = world.box;
        older.date = at(1, 14);
        older.values = {{QStringLiteral("width"), ParamValue::number(20)},
            {QStringLiteral("lid"), ParamValue::boolean(true)}};
        older.duration = 2.5;
        older.size = {20, 20, 10};
        older.triangleCount = 12;
        older.exports = {ExportRecord {
            at(1, 15), QStringLiteral("stl"), QStringLiteral("/home/me/exports/box.stl")}};
        store.save(older, QByteArray(84, '\0'), std::nullopt, std::nullopt);
        // Starts as a copy, so the duration, size and triangle count stay equal and the expected
        // JSON repeats them for both builds. The id must be replaced, or both builds would share
        // one.
        Run newer = older;
        newer.id = QUuid::createUuid();
        newer.date = at(2, 9);
        // Replaces the whole set of values, so lid is gone from this build and its JSON lists only
        // width, written as 1.5×2.
        newer.values = {{QStringLiteral("width"), ParamValue::vector({1.5, 2})}};
        newer.exports.clear();
        newer.note = QStringLiteral("tall one");
        store.save(newer, QByteArray(84, '\0'), std::nullopt, std::nullopt);
    }

    static QString idOf(World &world, int index)
    {
        // The index follows the store's list, where the newer build comes first: 0 is the one with
        // the note.
        return Json::uuidText(world.host->runStore().list(world.box).at(index).id);
    }

private Q_SLOTS:
    void buildTools_data()
    {
        // The setup column holds words that the test looks for one by one, so "open notkept" asks
        // for both. The calls column lists everything the host should record, in order, and an
        // empty list means the tool never asked it to set or build anything.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");

        // The answers are compared as text, so the keys must stand in the order the tools write
        // them, which is alphabetical. %1 is the place for the older build, while builds_total
        // stays 2 even when a limit leaves that build out.
        const QString builds = QStringLiteral(
            R"({"projects":[{"builds":[)"
            R"({"date":"$STAMP","exports":[],"id":"$ID","mesh":"$RUNS/$ID/mesh.stl","note":"tall one","seconds":2.5,"size":[20,20,10],"thumbnail":"$RUNS/$ID/thumb.png","triangles":12,"values":{"width":"1.5×2"}})"
            R"(%1],"builds_total":2,"exists":true,"folder":"$LIB/Box","library":"$LIB","project":"Box","script":"$BOX"}]})");
        // Begins with its own comma, so that an empty text can take its place and still leave a
        // valid list of one build.
        const QString olderBuild = QStringLiteral(
            R"(,{"date":"$STAMP","exports":[{"date":"$STAMP","format":"stl","path":"/home/me/exports/box.stl"}],"id":"$ID","mesh":"$RUNS/$ID/mesh.stl","note":null,"seconds":2.5,"size":[20,20,10],"thumbnail":"$RUNS/$ID/thumb.png","triangles":12,"values":{"lid":"on","width":"20"}})");

        // One tool call makes two host calls, first the value and then the build, and the answer
        // describes the finished build.
        QTest::newRow("set_parameter sets and builds")
            << "open"
            << "set_parameter"
            << R"({"name":"width","value":"12"})"
            << R"({"duration":1.5,"log":"ECHO: 1","name":"width","size":[20,20,10],"status":"done","triangles":12})"
            << "" << QStringList {"setParameter width 12", "build"};
        // A failure to save the value does not stop the build: the status is still done and the
        // reason is added as not_kept.
        QTest::newRow("set_parameter of a value the values file could not keep says so")
            << "open notkept"
            << "set_parameter"
            << R"({"name":"width","value":"12"})"
            << R"({"duration":1.5,"log":"ECHO: 1","name":"width","not_kept":"Could not write main.values.json beside the script: Cannot write “main.values.json”. No space left on device.","size":[20,20,10],"status":"done","triangles":12})"
            << "" << QStringList {"setParameter width 12", "build"};
        // An array becomes a vector and a boolean inside it counts as a number, so [1,true]
        // arrives as 1×1.
        QTest::newRow("set_parameter with a vector")
            << "open"
            << "set_parameter"
            << R"({"name":"width","value":[1,true]})"
            << R"({"duration":1.5,"log":"ECHO: 1","name":"width","size":[20,20,10],"status":"done","triangles":12})"
            << "" << QStringList {"setParameter width 1×1", "build"};
        QTest::newRow("set_parameter without value")
            << "open"
            << "set_parameter"
            << R"({"name":"width"})"
            << ""
            << "set_parameter needs a value." << QStringList {};
        // A null is a value that was given but cannot be used, so it gets a different text from a
        // missing one. Both are refused before the host is called.
        QTest::newRow("set_parameter with null")
            << "open"
            << "set_parameter"
            << R"({"name":"width","value":null})"
            << ""
            << "That value is not a number, boolean, string or array of numbers." << QStringList {};
        // The host is asked here, because only it knows the model's parameters. Its refusal ends
        // the tool, so no build follows.
        QTest::newRow("set_parameter of a name the model lacks")
            << "open"
            << "set_parameter"
            << R"({"name":"depth","value":3})"
            << ""
            << "No parameter called depth. Parameters: width, lid, label."
            << QStringList {"setParameter depth 3"};
        QTest::newRow("set_parameter name first") << "open"
                                                  << "set_parameter"
                                                  << R"({"value":3})"
                                                  << ""
                                                  << "name is required." << QStringList {};
        QTest::newRow("build")
            << "open"
            << "build"
            << "{}"
            << R"({"duration":1.5,"log":"ECHO: 1","size":[20,20,10],"status":"done","triangles":12})"
            << "" << QStringList {"build"};
        // The call is recorded although it fails: the host, not the tool, finds that nothing is
        // open.
        QTest::newRow("build with nothing open")
            << ""
            << "build"
            << "{}"
            << ""
            << "No model is open. Call load_model first." << QStringList {"build"};
        QTest::newRow("status does not build") << "open"
                                               << "status"
                                               << "{}"
                                               << R"({"log":"ECHO: 1","status":"idle"})"
                                               << "" << QStringList {};
        // The arguments name width first, but the axes are sorted, so angle comes first and
        // changes slowest: 0 × 10, 0 × 20, 90 × 10, 90 × 20. Two values on each of two axes make
        // the 4 that are asked for. Each build also lists label and lid, which the batch does not
        // vary.
        QTest::newRow("batch_build sorts the names, the first slowest")
            << "open"
            << "batch_build"
            << R"({"values":{"width":[10,20],"angle":[0,90]}})"
            << R"({"asked":4,"builds":[)"
               R"({"id":"$ID","mesh":"$RUNS/$ID/mesh.stl","name":"0 × 10","triangles":12,"values":{"angle":"0","label":"Box","lid":"on","width":"10"}},)"
               R"({"id":"$ID","mesh":"$RUNS/$ID/mesh.stl","name":"0 × 20","triangles":24,"values":{"angle":"0","label":"Box","lid":"on","width":"20"}},)"
               R"({"id":"$ID","mesh":"$RUNS/$ID/mesh.stl","name":"90 × 10","triangles":36,"values":{"angle":"90","label":"Box","lid":"on","width":"10"}},)"
               R"({"id":"$ID","mesh":"$RUNS/$ID/mesh.stl","name":"90 × 20","triangles":48,"values":{"angle":"90","label":"Box","lid":"on","width":"20"}}],)"
               R"("built":4,"cancelled":false,"failure":null,"log":"ECHO: 1","stack":"Angle × Width","values":["0 × 10","0 × 20","90 × 10","90 × 20"]})"
            << "" << QStringList {"buildBatch 0 × 10, 0 × 20, 90 × 10, 90 × 20"};
        // One axis without values would leave no combination at all, so it is refused by name
        // before anything is built.
        QTest::newRow("batch_build with an empty axis")
            << "open"
            << "batch_build"
            << R"({"values":{"width":[],"angle":[1]}})"
            << ""
            << "batch_build: width needs at least one value." << QStringList {};
        QTest::newRow("batch_build with no values")
            << "open"
            << "batch_build"
            << R"({"values":{}})"
            << ""
            << "batch_build needs values: a parameter name mapped to an array of values."
            << QStringList {};
        QTest::newRow("batch_build with values not an object")
            << "open"
            << "batch_build"
            << R"({"values":[1]})"
            << ""
            << "batch_build needs values: a parameter name mapped to an array of values."
            << QStringList {};
        // Five axes with one value each make a single build, so it is the number of parameters
        // that is refused here, not the number of builds.
        QTest::newRow("batch_build over the plan's limits")
            << "open"
            << "batch_build"
            << R"({"values":{"a":[1],"b":[1],"c":[1],"d":[1],"e":[1]}})"
            << ""
            << "A batch varies one to 4 parameters, not 5. Run a second batch for the rest."
            << QStringList {};
        QTest::newRow("batch_build with a value that is no value")
            << "open"
            << "batch_build"
            << R"({"values":{"width":[{}]}})"
            << ""
            << "That value is not a number, boolean, string or array of numbers." << QStringList {};
        QTest::newRow("list_builds of every model")
            << "runs"
            << "list_builds"
            << "{}" << builds.arg(olderBuild) << "" << QStringList {};
        // The \t in the raw string is a JSON escape that reaches the tool as a tab. Blanks around
        // the name are removed before it is matched.
        QTest::newRow("list_builds of a project named with blanks")
            << "runs"
            << "list_builds"
            << R"({"path":"  Box\t"})" << builds.arg(olderBuild) << "" << QStringList {};
        // A limit below one is raised to one, so the newer build is still listed.
        QTest::newRow("list_builds with limit 0 gives one")
            << "runs"
            << "list_builds"
            << R"({"limit":0})" << builds.arg("") << "" << QStringList {};
        // The fraction is cut off, not rounded: rounding 1.9 would give 2 and list the older build
        // as well.
        QTest::newRow("list_builds with limit 1.9 gives one")
            << "runs"
            << "list_builds"
            << R"({"limit":1.9})" << builds.arg("") << "" << QStringList {};
        // A limit that is not a number is ignored, even when its text reads as one. The default of
        // 20 then leaves room for both builds.
        QTest::newRow("list_builds with a text limit gives 20")
            << "runs"
            << "list_builds"
            << R"({"limit":"1"})" << builds.arg(olderBuild) << "" << QStringList {};
        QTest::newRow("list_builds without builds") << ""
                                                    << "list_builds"
                                                    << "{}"
                                                    << R"({"projects":[]})"
                                                    << "" << QStringList {};
        // The name is trimmed before it goes into the message too, so the text says Crate without
        // the blanks around it.
        QTest::newRow("list_builds of an unknown model")
            << "runs"
            << "list_builds"
            << R"({"path":" Crate "})"
            << ""
            << "No model matches Crate. Call list_models for the paths." << QStringList {};
        QTest::newRow("set_note of an unknown build")
            << "runs"
            << "set_note"
            << R"({"path":"$BOX","id":"00000000-0000-0000-0000-000000000000","text":"x"})"
            << ""
            << "No build 00000000-0000-0000-0000-000000000000 for $BOX. Call list_builds for the "
               "ids."
            << QStringList {};
        QTest::newRow("set_note without id") << "runs"
                                             << "set_note"
                                             << R"({"path":"$BOX","text":"x"})"
                                             << ""
                                             << "id is required." << QStringList {};
    }

    void buildTools()
    {
        QFETCH(QString, setup);
        QFETCH(QString, tool);
        QFETCH(QString, arguments);
        QFETCH(QString, result);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);

        World world;
        // Set before the tool runs, since the answers of status and the builds carry this log.
        world.host->log = QStringLiteral("ECHO: 1");
        world.host->triangles = 12;
        if (setup.contains(QStringLiteral("open")))
            world.open(world.box);
        if (setup.contains(QStringLiteral("runs")))
            keepBuilds(world);
        // Makes the host report that the value could not be saved. The text must match the
        // not_kept entry of its row.
        if (setup.contains(QStringLiteral("notkept")))
            world.host->notKept = QStringLiteral("Could not write main.values.json beside the "
                                                 "script: Cannot write “main.values.json”. No "
                                                 "space left on device.");

        const Outcome outcome = world.call(tool, arguments);
        // The error is compared first, so a row that fails unexpectedly shows its reason rather
        // than an empty answer.
        QCOMPARE(outcome.error, world.expand(error));
        // Kept builds lie in a folder under the store's root, named by a key made from the script
        // path. It is known only once the World exists, so $RUNS is filled in here and not in the
        // table.
        const QString runs
            = world.host->runStore().root() + QLatin1Char('/') + RunStore::key(world.box);
        QCOMPARE(World::normalised(outcome.text),
            world.expand(result).replace(QStringLiteral("$RUNS"), runs));
        QStringList expectedCalls;
        for (const QString &call : calls)
            expectedCalls << world.expand(call);
        // The whole list is compared, so an extra call, such as a build made by status, fails the
        // row.
        QCOMPARE(world.host->calls, expectedCalls);
    }

    void notes_data()
    {
        // The text column is a piece of JSON with its own leading comma, put straight after the
        // id. An empty piece therefore leaves the key out altogether, which differs from giving
        // blanks.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answer");
        // Optional, so that a cleared note, which is no note at all, differs from a stored empty
        // one.
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::newRow("a note, trimmed")
            << R"(,"text":"  second try \n")"
            << R"("second try")" << std::optional<QString>(QStringLiteral("second try"));
        QTest::newRow("blanks clear it") << R"(,"text":"  ")"
                                         << "null" << std::optional<QString>();
        QTest::newRow("no text clears it") << ""
                                           << "null" << std::optional<QString>();
        // A value that is not text is not turned into "7" and is no error either: it clears the
        // note like a missing one.
        QTest::newRow("a number clears it") << R"(,"text":7)"
                                            << "null" << std::optional<QString>();
    }

    void notes()
    {
        QFETCH(QString, text);
        QFETCH(QString, answer);
        QFETCH(std::optional<QString>, stored);

        World world;
        keepBuilds(world);
        // The newer build already has the note "tall one", so the rows that clear it really have
        // something to remove.
        const QString id = idOf(world, 0);
        const Outcome outcome = world.call(QStringLiteral("set_note"),
            QStringLiteral(R"({"path":"$BOX","id":")") + id + QStringLiteral(R"(")") + text
                + QLatin1Char('}'));
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.text,
            QStringLiteral(R"({"id":")") + id + QStringLiteral(R"(","note":)") + answer
                + QLatin1Char('}'));
        // Read back from the store, because the answer alone would not prove that the note was
        // saved.
        QCOMPARE(world.host->runStore().list(world.box).at(0).note, stored);

        // Ids must match exactly as the tool wrote them: the same id in small letters finds no
        // build.
        const Outcome lower = world.call(QStringLiteral("set_note"),
            QStringLiteral(R"({"path":"$BOX","id":")") + id.toLower()
                + QStringLiteral(R"(","text":"x"})"));
        QVERIFY2(lower.error.startsWith(QStringLiteral("No build ")), qPrintable(lower.error));
    }

    void logTail_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("finalBreak");
        QTest::addColumn<int>("first");
        QTest::newRow("100 lines keep the last 40") << 100 << false << 61;
        QTest::newRow("a final line feed counts as a line") << 100 << true << 62;
        QTest::newRow("a short log whole") << 3 << false << 1;
    }

    void logTail()
    {
        QFETCH(int, lines);
        QFETCH(bool, finalBreak);
        QFETCH(int, first);

        QStringList log;
        for (int line = 1; line <= lines; ++line)
            log << QStringLiteral("line %1").arg(line);
        World world;
        world.host->log = log.join(QLatin1Char('\n')) + (finalBreak ? QStringLiteral("\n") : "");
        // No model is opened here, so status must give the log without one.
        const Outcome outcome = world.call(QStringLiteral("status"), QStringLiteral("{}"));
        const QString tail
            = Json::parseObject(outcome.text.toUtf8())->value(QStringLiteral("log")).toString();
        const QStringList kept = tail.split(QLatin1Char('\n'));
        QCOMPARE(kept.first(), QStringLiteral("line %1").arg(first));
        // The expected count includes the empty piece after a final line feed and stops at 40: 100
        // lines give 40, and 3 lines give all 3.
        QCOMPARE(kept.size(), std::min(lines + (finalBreak ? 1 : 0), 40));
    }
};

TOLVAN_TEST_MAIN(BuildToolsTest)
#include "tst_buildtools.moc"
