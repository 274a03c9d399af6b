#include "TolvanTest.h"

#include "RunTestSupport.h"

#include "WexaCore/Library/BuildReuse.h"
#include "WexaCore/Library/CoarseCard.h"
#include "WexaCore/Library/ParamImport.h"
#include "WexaCore/Library/PreviewQuality.h"
#include "WexaCore/Library/PreviewSlot.h"
#include "WexaCore/Library/RunCards.h"
#include "WexaCore/Library/SourceKey.h"
#include "WexaCore/Scripts/IncludedFile.h"
#include "WexaCore/Scripts/ParameterSets.h"
#include "WexaCore/Scripts/ScriptSchema.h"

using namespace RunTestSupport;

namespace {

const QString gear = QStringLiteral("/tmp/gear.scad");
const ParamValues tall {{QStringLiteral("height"), number(40)}};
const ParamValues flat {{QStringLiteral("height"), number(5)}};

QList<QUuid> ids(const QList<Run> &runs)
{
    QList<QUuid> result;
    for (const Run &run : runs)
        result.append(run.id);
    return result;
}

Run made(
    double seconds, const ParamValues &values, bool preview, std::optional<QString> source = {})
{
    Run result = run(gear, seconds, values);
    result.preview = preview;
    result.sourceHash = std::move(source);
    return result;
}

} // namespace

class BuildReuseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sourceKeys()
    {
        QCOMPARE(SourceKey::of(QStringLiteral("abc")), QStringLiteral("ba7816bf8f01cfea"));
        QCOMPARE(SourceKey::of(QStringLiteral("abc"), {}, std::nullopt),
            QStringLiteral("0616290e0a450010"));
        const IncludedFile a {QStringLiteral("/lib/a.scad"), QStringLiteral("cube(1);")};
        const IncludedFile b {QStringLiteral("/lib/b.scad"), QStringLiteral("sphere(2);")};
        const std::optional<QString> version = QStringLiteral("2021.01");
        const QString key = SourceKey::of(QStringLiteral("use <a.scad>"), {a, b}, version);
        QCOMPARE(SourceKey::of(QStringLiteral("use <a.scad>"), {b, a}, version), key);

        IncludedFile renamed = a;
        renamed.name = QStringLiteral("/lib/c.scad");
        IncludedFile edited = a;
        edited.text = QStringLiteral("cube(2);");
        const QList<QString> others {
            SourceKey::of(QStringLiteral("use <a.scad>"), {renamed, b}, version),
            SourceKey::of(QStringLiteral("use <a.scad>"), {edited, b}, version),
            SourceKey::of(QStringLiteral("use <a.scad>"), {a, b}, QStringLiteral("2021.02")),
            SourceKey::of(QStringLiteral("use <a.scad>"), {a, b}, std::nullopt),
            SourceKey::of(QStringLiteral("use <a.scad>"), {a}, version),
        };
        for (const QString &other : others) {
            QCOMPARE(other.size(), 16);
            QVERIFY(other != key);
        }
        // Names and texts are kept apart: moving a byte from one to the other changes the key.
        QVERIFY(SourceKey::of(QStringLiteral("s"), {{QStringLiteral("ab"), QStringLiteral("c")}},
                    std::nullopt)
            != SourceKey::of(
                QStringLiteral("s"), {{QStringLiteral("a"), QStringLiteral("bc")}}, std::nullopt));
    }

    void previewQuality_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("facets");
        QTest::newRow("none") << 0 << 3;
        QTest::newRow("too many") << 200 << 64;
        QTest::newRow("inside") << 24 << 24;
        QTest::newRow("lowest") << 3 << 3;
        QTest::newRow("negative") << -5 << 3;
    }
    void previewQuality()
    {
        QFETCH(int, asked);
        QFETCH(int, facets);
        const PreviewQuality quality(asked);
        QCOMPARE(quality.facets, facets);
        QCOMPARE(quality.tag(), QStringLiteral("fn%1").arg(facets));
        QCOMPARE(quality.defines(),
            (QStringList {QStringLiteral("$fn=%1").arg(facets), "$fa=12", "$fs=2"}));
        QCOMPARE(SourceKey::preview(QStringLiteral("0616290e0a450010"), quality),
            QStringLiteral("0616290e0a450010-fn%1").arg(facets));
    }

    void matching_data()
    {
        QTest::addColumn<Run>("stored");
        QTest::addColumn<ParamValues>("values");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<std::optional<QString>>("source");
        QTest::addColumn<std::optional<QDateTime>>("modified");
        QTest::addColumn<bool>("matches");
        const std::optional<QString> key = QStringLiteral("k1");
        const std::optional<QString> noKey;
        const std::optional<QDateTime> noDate;
        QTest::newRow("same key") << made(10, tall, false, key) << tall << false << key << noDate
                                  << true;
        QTest::newRow("other values")
            << made(10, tall, false, key) << flat << false << key << noDate << false;
        QTest::newRow("other preview flag")
            << made(10, tall, true, key) << tall << false << key << noDate << false;
        QTest::newRow("other key though newer")
            << made(10, tall, false, key) << tall << false << std::optional<QString>("k2")
            << std::optional<QDateTime>(at(0)) << false;
        QTest::newRow("no stored key, newer than the script")
            << made(10, tall, false) << tall << false << key << std::optional<QDateTime>(at(10))
            << true;
        QTest::newRow("no stored key, older than the script")
            << made(10, tall, false) << tall << false << key << std::optional<QDateTime>(at(11))
            << false;
        QTest::newRow("no stored key and no date does not match")
            << made(10, tall, false) << tall << false << key << noDate << false;
        QTest::newRow("nothing to go by does not match")
            << made(10, tall, false, key) << tall << false << noKey << noDate << false;
        QTest::newRow("stored key, none given, date decides")
            << made(10, tall, false, key) << tall << false << noKey
            << std::optional<QDateTime>(at(5)) << true;
        QTest::newRow("zero equals negative zero")
            << made(10, {{QStringLiteral("height"), number(0.0)}}, false, key)
            << ParamValues {{QStringLiteral("height"), number(-0.0)}} << false << key << noDate
            << true;
    }
    void matching()
    {
        QFETCH(Run, stored);
        QFETCH(ParamValues, values);
        QFETCH(bool, preview);
        QFETCH(std::optional<QString>, source);
        QFETCH(std::optional<QDateTime>, modified);
        QFETCH(bool, matches);
        QCOMPARE(stored.isBuild(values, preview, source, modified), matches);
        QCOMPARE(
            BuildReuse::existing(values, preview, source, modified, {stored}).has_value(), matches);
    }

    void previewPrefersAFullBuild()
    {
        const std::optional<QString> key = QStringLiteral("k");
        const Run preview = made(20, tall, true, key);
        const Run full = made(10, tall, false, key);
        const Run other = made(30, flat, false, key);
        QCOMPARE(PreviewReuse::existing(tall, key, std::nullopt, {other, preview, full}), full);
        QCOMPARE(PreviewReuse::existing(tall, key, std::nullopt, {other, preview}), preview);
        QCOMPARE(PreviewReuse::existing(tall, key, std::nullopt, {other}), std::nullopt);
        QCOMPARE(BuildReuse::existing(tall, false, key, std::nullopt, {preview}), std::nullopt);
    }

    void replacedRuns()
    {
        Run fresh = made(100, tall, true);
        Run preview = made(90, flat, true);
        Run pinnedPreview = made(80, flat, true);
        pinnedPreview.pinned = true;
        Run imported = made(70, tall, true);
        imported.imported = true;
        Run pinnedImported = made(60, tall, true);
        pinnedImported.imported = pinnedImported.pinned = true;
        Run importedOther = made(55, flat, true);
        importedOther.imported = importedOther.pinned = true;
        Run full = made(50, tall, false);
        Run exportedPreview = made(40, flat, true);
        exportedPreview.exports = {{at(41), QStringLiteral("stl"), QStringLiteral("/x.stl")}};
        const QList<Run> runs {fresh, preview, pinnedPreview, imported, pinnedImported,
            importedOther, full, exportedPreview};

        QCOMPARE(ids(PreviewSlot::replaced(runs, fresh.id)),
            (QList<QUuid> {preview.id, exportedPreview.id}));
        QCOMPARE(ids(PreviewSlot::replaced(runs, std::nullopt)),
            (QList<QUuid> {fresh.id, preview.id, exportedPreview.id}));
        QCOMPARE(ids(CoarseCard::replaced(tall, runs, fresh.id)),
            (QList<QUuid> {preview.id, imported.id, pinnedImported.id}));
    }

    void paramImport()
    {
        ScriptSchema schema;
        schema.parameters
            = {{QStringLiteral("w"), QStringLiteral("Parameters"), {}, ParamKind(), number(1)},
                {QStringLiteral("d"), QStringLiteral("Parameters"), {}, ParamKind(), number(2)}};
        ParameterSets ten;
        for (int i = 1; i <= 10; ++i)
            ten.sets.insert(QStringLiteral("set %1").arg(i), {{"w", QString::number(i * 10)}});
        QList<QString> names;
        for (const ParamImport::Missing &pair :
            ParamImport::missing(ten, schema, {}, std::nullopt, std::nullopt, ParamImport::limit))
            names.append(pair.name);
        QCOMPARE(names,
            (QList<QString> {
                "set 1", "set 2", "set 3", "set 4", "set 5", "set 6", "set 7", "set 8"}));
        QVERIFY(ParamImport::missing(ten, schema, {}, std::nullopt, std::nullopt, 0).isEmpty());

        ParameterSets mixed;
        mixed.sets = {{"a", {{"w", "5"}}}, {"b", {{"w", "5"}, {"d", "2"}}},
            {"c", {{"w", "6"}, {"old", "1"}}}, {"d", {{"w", "7"}}}, {"e", {{"w", "not a number"}}},
            {"f", {}}, {"g", {{"d", "9"}}}};
        const std::optional<QString> key = QStringLiteral("k");
        Run built = made(1, {{"w", number(7)}, {"d", number(2)}}, true, key);
        const QList<ParamImport::Missing> result
            = ParamImport::missing(mixed, schema, {built}, key, std::nullopt, 8);
        QCOMPARE(result,
            (QList<ParamImport::Missing> {{"a", {{"w", number(5)}, {"d", number(2)}}},
                {"g", {{"w", number(1)}, {"d", number(9)}}}}));
        // With another source the built set is missing again.
        QCOMPARE(
            ParamImport::missing(mixed, schema, {built}, QStringLiteral("other"), std::nullopt, 8)
                .size(),
            3);
    }

    void cards()
    {
        QVERIFY(RunCards::cards({}).isEmpty());
        const QUuid s = QUuid::createUuid();
        Run a = made(5, tall, false);
        a.name = QStringLiteral("A");
        Run b = made(4, tall, false);
        Run c = made(3, tall, false);
        Run d = made(2, tall, false);
        Run e = made(1, tall, false);
        b.stack = c.stack = e.stack = s;
        b.stackName = c.stackName = e.stackName = QStringLiteral("Tall");
        b.name = QStringLiteral("own name");
        const QList<BuildCard> cards = RunCards::cards({a, b, c, d, e});
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards[0],
            (BuildCard {
                "run:" + a.id.toString(QUuid::WithoutBraces).toUpper(), {a}, std::nullopt}));
        QCOMPARE(cards[1],
            (BuildCard {"stack:" + s.toString(QUuid::WithoutBraces).toUpper(), {b, c, e}, s}));
        QCOMPARE(cards[2].runs, QList<Run> {d});
        QVERIFY(!cards[0].isStack());
        QCOMPARE(cards[0].name(), std::optional<QString>("A"));
        QVERIFY(cards[1].isStack());
        QCOMPARE(cards[1].cover(), b);
        QCOMPARE(cards[1].name(), std::optional<QString>("Tall"));

        // A stack with one run in the list still stands as a stack card.
        const QList<BuildCard> lone = RunCards::cards({e});
        QCOMPARE(lone.size(), 1);
        QVERIFY(!lone[0].isStack());
        QCOMPARE(lone[0].stack, std::optional<QUuid>(s));
        QCOMPARE(lone[0].name(), std::optional<QString>("Tall"));
    }
};

TOLVAN_TEST_MAIN(BuildReuseTest)
#include "tst_buildreuse.moc"
