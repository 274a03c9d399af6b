/*
 * Calls the tools paint_report, paint and erase_paint with JSON arguments and checks the reply,
 * the error and the calls that reached the host. One table covers single calls, each row on a
 * World of its own with the same three solids. Two further tests cover what the table cannot: a
 * sequence of calls sharing one World, and calls made with no model open.
 */
#include "AgentFixture.h"

#include "TolvanTest.h"

#include <QTest>

using namespace AgentFixture;

// The paint tools against a built model of three solids: one red by the script, two without
// colour. The texts below write "@" for the hash of a colour: moc skips the classes of a file that
// holds a quote followed by a hash.
class PaintToolsTest : public QObject
{
    Q_OBJECT

private:
    static QString hashed(QString text)
    {
        return text.replace(QLatin1Char('@'), QLatin1Char(0x23));
    }
    static std::optional<RGB> colour(const QString &text) { return RGB::fromHex(hashed(text)); }

private Q_SLOTS:
    // A row expects either a result or an error. The calls column shows how far a request got: bad
    // arguments are refused before the host is called, while a target that cannot be painted is
    // refused only after applyPaint was recorded.
    void paintTools_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");

        // Replies are compared as exact text, so the keys must stay in alphabetical order. The
        // colour is filled in as JSON, either a quoted string or a bare null.
        const QString solid = QStringLiteral(
            R"({"centre":[0,0,2.5],"colour":%1,"index":%2,"size":[10,10,5],"triangles":%3})");
        // The total of 36 triangles is the sum of the three solids, 12 + 20 + 4, and has to change
        // along with them.
        const auto report = [&solid](const QString &palette, bool painted, const QString &first,
                                const QString &second, const QString &third) {
            return QStringLiteral(
                R"({"has_paint":%1,"palette":[%2],"solids":[%3,%4,%5],"triangles":36})")
                .arg(painted ? "true" : "false", palette, solid.arg(first, "0", "12"),
                    solid.arg(second, "1", "20"), solid.arg(third, "2", "4"));
        };
        const QString red = QStringLiteral(R"("@D92B2B")");
        const QString blue = QStringLiteral(R"("@2040FF")");
        const auto painted = [&report](const QString &palette, const QString &first,
                                 const QString &second, const QString &third) {
            // A paint reply is the report with the applied colour as its first key. Position 1 is
            // just behind the opening brace.
            QString text = report(palette, true, first, second, third);
            return text.insert(1, QStringLiteral(R"("colour":"@2040FF",)"));
        };

        // The script's red appears in the palette, yet has_paint is false: a colour from the
        // script is not paint.
        QTest::newRow("paint_report") << "paint_report"
                                      << "{}" << report(red, false, red, "null", "null") << ""
                                      << QStringList {"paintSummary"};
        // The solids win over the scope and keep the order given, 2 before 0. Red leaves the
        // palette because solid 0 was the only one showing it.
        QTest::newRow("paint solids in their order, scope ignored")
            << "paint"
            << R"({"colour":"@2040ff","solids":[2,0],"scope":"all"})"
            << painted(blue, blue, "null", blue) << ""
            << QStringList {"applyPaint @2040FF solids 2 0"};
        // The fraction is cut off, not rounded, so 1.9 means solid 1. The colour may also come
        // without its hash.
        QTest::newRow("paint a solid index with a fraction")
            << "paint"
            << R"({"colour":"2040FF","solids":[1.9]})"
            << painted(red + "," + blue, red, blue, "null") << ""
            << QStringList {"applyPaint @2040FF solids 1"};
        // Spaces around the colour, its alpha digits and the case of the scope make no difference
        // to the call.
        QTest::newRow("paint a colour with alpha")
            << "paint"
            << R"({"colour":" @2040FFFF ","scope":"ALL"})" << painted(blue, blue, blue, blue) << ""
            << QStringList {"applyPaint @2040FF all"};
        // Solid 0 turns blue as well, because its red comes from the script and so it counts as
        // unpainted.
        QTest::newRow("paint the unpainted")
            << "paint"
            << R"({"colour":"@2040FF","scope":"unpainted"})" << painted(blue, blue, blue, blue)
            << "" << QStringList {"applyPaint @2040FF unpainted"};
        // Replacing goes by the colour a solid shows, so it also matches the script's red. Solids
        // without a colour are left alone.
        QTest::newRow("paint over one colour")
            << "paint"
            << R"({"colour":"@2040FF","replace":"d92b2b"})" << painted(blue, blue, "null", "null")
            << "" << QStringList {"applyPaint @2040FF replace @D92B2B"};
        QTest::newRow("paint over a colour nothing shows")
            << "paint"
            << R"({"colour":"@2040FF","replace":"@00FF00"})"
            << ""
            << "That target has no triangles to paint."
            << QStringList {"applyPaint @2040FF replace @00FF00"};
        // The indexes run from 0 to 2, so 3 is the first one out of range. The 3 at the end of the
        // message is the number of solids.
        QTest::newRow("paint a solid the build lacks")
            << "paint"
            << R"({"colour":"@2040FF","solids":[3]})"
            << ""
            << "There is no solid 3. paint_report lists 3."
            << QStringList {"applyPaint @2040FF solids 3"};
        // Both arguments are wrong, which pins the order of the checks: the colour comes before
        // the target.
        QTest::newRow("paint with a colour name")
            << "paint"
            << R"({"colour":"red","solids":"nonsense"})"
            << ""
            << "paint needs a colour like @RRGGBB." << QStringList {};
        QTest::newRow("paint with five digits")
            << "paint"
            << R"({"colour":"@12345","scope":"all"})"
            << ""
            << "paint needs a colour like @RRGGBB." << QStringList {};
        QTest::newRow("paint a negative solid")
            << "paint"
            << R"({"colour":"@2040FF","solids":[-1]})"
            << ""
            << "paint: solids are index numbers from paint_report." << QStringList {};
        QTest::newRow("paint a solid given as text")
            << "paint"
            << R"({"colour":"@2040FF","solids":["1"]})"
            << ""
            << "paint: solids are index numbers from paint_report." << QStringList {};
        // An empty list is an error of its own and is not treated as if no solids had been given.
        QTest::newRow("paint no solids")
            << "paint"
            << R"({"colour":"@2040FF","solids":[]})"
            << ""
            << "paint: solids is empty. Omit it to paint everything." << QStringList {};
        QTest::newRow("paint some scope") << "paint"
                                          << R"({"colour":"@2040FF","scope":"some"})"
                                          << ""
                                          << "paint: scope is all or unpainted." << QStringList {};
        // A replace that is no colour and solids that are no list do not count as targets, so the
        // call is left with none.
        QTest::newRow("paint without a target")
            << "paint"
            << R"({"colour":"@2040FF","replace":"blue","solids":{}})"
            << ""
            << "paint needs one target: solids, scope all/unpainted, or replace." << QStringList {};
        // Erasing where nothing was painted is not an error, and the reply is the same report that
        // paint_report gives.
        QTest::newRow("erase_paint keeps the script's colour")
            << "erase_paint"
            << "{}" << report(red, false, red, "null", "null") << ""
            << QStringList {"erasePaintColours"};
    }

    void paintTools()
    {
        QFETCH(QString, tool);
        QFETCH(QString, arguments);
        QFETCH(QString, result);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);

        World world;
        world.open(world.box);
        // The build is set by hand on the host. Each solid starts with its triangle count, and
        // only the first has a colour from the script.
        world.host->built = QList<double> {20, 20, 10};
        world.host->solids = {{12, colour(QStringLiteral("@D92B2B")), std::nullopt},
            {20, std::nullopt, std::nullopt}, {4, std::nullopt, std::nullopt}};
        const Outcome outcome = world.call(tool, hashed(arguments));
        QCOMPARE(outcome.error, hashed(error));
        QCOMPARE(outcome.text, hashed(result));
        QStringList expectedCalls;
        for (const QString &call : calls)
            expectedCalls << hashed(call);
        // The whole list is compared, so an extra call, a missing one or a different order fails
        // the row.
        QCOMPARE(world.host->calls, expectedCalls);
    }

    void paintAndEraseGoBack()
    {
        World world;
        world.open(world.box);
        world.host->built = QList<double> {20, 20, 10};
        world.host->solids = {{12, colour(QStringLiteral("@D92B2B")), std::nullopt},
            {20, std::nullopt, std::nullopt}};
        const QString before
            = world.call(QStringLiteral("paint_report"), QStringLiteral("{}")).text;
        QCOMPARE(world
                     .call(QStringLiteral("paint"),
                         hashed(QStringLiteral(R"({"colour":"@00FF00","scope":"all"})")))
                     .error,
            QString());
        // Without this check the last comparison would also pass if paint had changed nothing.
        QVERIFY(world.call(QStringLiteral("paint_report"), QStringLiteral("{}"))
                    .text.contains(QStringLiteral(R"("has_paint":true)")));
        // The reply to erase_paint must equal the first report to the letter, with the script's
        // red still on solid 0.
        QCOMPARE(world.call(QStringLiteral("erase_paint"), QStringLiteral("{}")).text, before);
    }

    void withoutABuild()
    {
        World world;
        QCOMPARE(world.call(QStringLiteral("paint_report"), QStringLiteral("{}")).error,
            QStringLiteral("No model is open. Call load_model first."));
        // In the table erase_paint works without an earlier paint_report, because a model is open
        // and its solids are set. Here neither holds, and its message differs from the one
        // paint_report gives.
        QCOMPARE(world.call(QStringLiteral("erase_paint"), QStringLiteral("{}")).error,
            QStringLiteral("Call paint_report first, so the solids are known."));
    }
};

TOLVAN_TEST_MAIN(PaintToolsTest)
#include "tst_painttools.moc"
