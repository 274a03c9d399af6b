/*
 * Tests the stored list of printers: its default catalogue, its JSON form, and the edits that keep
 * the current printer valid. Lists are built in memory or decoded from bytes and compared whole,
 * so ids, beds, slicers, icons and the current id all count. Decoding is all or nothing: an entry
 * of the wrong shape gives back the catalogue instead of a partial list, which is why encoding
 * must not write anything decoding refuses. The edit tests follow one rule, that a list with
 * printers has one of them as current and an empty list has none.
 */
#include "TolvanTest.h"

#include "WexaCore/Printing/PrinterList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// Fixed ids, so that JSON text and expected lists can name the same printer. The letters in idB
// make the upper or lower case of a written id visible, which the digits of idA cannot.
const QUuid idA = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
const QUuid idB = QUuid::fromString(QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"));

// The default bed equals the one in the JSON fragments of decode_data, so the two sides compare
// equal without repeating it.
Printer printer(const QUuid &id, const QString &name, const QList<double> &bed = {220, 220, 250})
{
    return Printer(id, name, bed);
}

QStringList names(const PrinterList &list)
{
    QStringList result;
    for (const Printer &item : list.items)
        result.append(item.name);
    return result;
}

// A default-constructed list holds the catalogue, unlike PrinterList({}, {}), which is empty.
QStringList seedNames()
{
    return names(PrinterList());
}

} // namespace

namespace QTest {
// Prints lists in failed comparisons. The copy from qstrdup outlives the local string, and QTest
// frees it.
template <> char *toString(const PrinterList &list)
{
    QString text;
    QDebug(&text) << list;
    return qstrdup(text.toUtf8().constData());
}
} // namespace QTest

class PrintersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A bed is brought to exactly three values: short lists are filled with zeros, extra values
    // are dropped, and negative, infinite or NaN values become 0.
    void bedHasThreeValues_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<QList<double>>("bed");
        QTest::addColumn<QList<double>>("three");
        // {300, 0, -5, 10} loses its fourth value and its -5 turns into 0, which leaves {300, 0,
        // 0}.
        QTest::newRow("negative axis and a fourth value")
            << QList<double> {300, 0, -5, 10} << QList<double> {300, 0, 0};
        QTest::newRow("one value") << QList<double> {200} << QList<double> {200, 0, 0};
        QTest::newRow("empty") << QList<double> {} << QList<double> {0, 0, 0};
        QTest::newRow("not a number") << QList<double> {nan, 10, 10} << QList<double> {0, 10, 10};
        QTest::newRow("infinite") << QList<double> {10, inf, -inf} << QList<double> {10, 0, 0};
    }

    void bedHasThreeValues()
    {
        QFETCH(QList<double>, bed);
        QFETCH(QList<double>, three);
        QCOMPARE(Printer::three(bed), three);
        // The constructor must apply the same rule, so a printer cannot start with a bed of
        // another length.
        QCOMPARE(Printer(idA, QStringLiteral("P"), bed).bed, three);
    }

    void catalogueIsTheDefault()
    {
        // Nothing stored at all reads as the catalogue, with its first printer as current.
        const PrinterList list = PrinterList::decode(std::nullopt);
        QCOMPARE(list.items.size(), 15);
        QCOMPARE(list.items.first().name, QStringLiteral("Bambu A1 mini"));
        QCOMPARE(list.items.last().name, QStringLiteral("Voron 2.4 350"));
        QCOMPARE(list.printer()->name, QStringLiteral("Bambu A1 mini"));
        QCOMPARE(list.items[3].bed, (QList<double> {340, 320, 340}));
        QCOMPARE(list.items[10].bed, (QList<double> {218, 123, 220}));
        for (const Printer &seed : list.items) {
            QCOMPARE(seed.slicer, QString());
            QCOMPARE(seed.icon, QStringLiteral("printer"));
            QVERIFY(!seed.id.isNull());
        }
        // The catalogue is made once: every use sees the same ids.
        QCOMPARE(PrinterList().items, list.items);
        // Adding the missing seeds to a full catalogue changes nothing, neither the items nor the
        // current printer.
        PrinterList merged = list;
        merged.addMissingSeeds();
        QCOMPARE(merged, list);
    }

    // What a stored list reads as. A refused list gives the catalogue.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<PrinterList>("expected");

        // Expected by the refused rows. Comparing it with a decoded list works because the
        // catalogue's ids are shared by both.
        const PrinterList catalogue;
        const QByteArray a = "\"id\": \"11111111-2222-3333-4444-555555555555\", \"name\": \"A\"";
        // Upper case here, so that reading ids in either case is tested together with the lower
        // case current id below.
        const QByteArray b = "\"id\": \"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\", \"name\": \"B\"";
        // The current printer is the second one. If it were the first, a lost current id would go
        // unnoticed, because the fallback is the first printer too.
        const PrinterList ab({printer(idA, "A"), printer(idB, "B")}, idB);
        const QByteArray both
            = "{" + a + ", \"bed\": [220, 220, 250]}, {" + b + ", \"bed\": [220, 220, 250]}";

        QTest::newRow("bed of four values") << "{\"items\": [{" + a
                + ", \"bed\": [300, 0, -5, 10], \"slicer\": \"\", \"icon\": \"printer\"}]}"
                                            << PrinterList({printer(idA, "A", {300, 0, 0})}, idA);
        // Both keys are optional and take the same defaults as a Printer made without them.
        QTest::newRow("no slicer and no icon") << "{\"items\": [{" + a
                + ", \"bed\": [200]}]}" << PrinterList({printer(idA, "A", {200, 0, 0})}, idA);
        QTest::newRow("null slicer and icon")
            << "{\"items\": [{" + a + ", \"bed\": [], \"slicer\": null, \"icon\": null}]}"
            << PrinterList({printer(idA, "A", {0, 0, 0})}, idA);
        QTest::newRow("own slicer and icon")
            << "{\"items\": [{" + a
                + ", \"bed\": [1, 2, 3], \"slicer\": \"Orca\", \"icon\": \"cube\"}]}"
            << PrinterList({Printer(idA, "A", {1, 2, 3}, "Orca", "cube")}, idA);
        QTest::newRow("current in lower case")
            << "{\"items\": [" + both + "], \"current\": \"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee\"}"
            << ab;
        // A well-formed id that matches no printer is forgiven and the first printer becomes
        // current. Text that is no id, further down, refuses the list.
        QTest::newRow("current names no printer")
            << "{\"items\": [" + both + "], \"current\": \"00000000-0000-0000-0000-000000000001\"}"
            << PrinterList({printer(idA, "A"), printer(idB, "B")}, idA);
        QTest::newRow("no current") << "{\"items\": [" + both + "]}"
                                    << PrinterList({printer(idA, "A"), printer(idB, "B")}, idA);
        QTest::newRow("null current") << "{\"items\": [" + both + "], \"current\": null}"
                                      << PrinterList({printer(idA, "A"), printer(idB, "B")}, idA);
        // An empty array is a valid list and stays empty. Reading it as the catalogue would bring
        // back printers the user had removed.
        QTest::newRow("empty items") << QByteArray("{\"items\": []}") << PrinterList({}, {});
        QTest::newRow("unknown keys ignored")
            << "{\"items\": [{" + a + ", \"bed\": [1], \"colour\": 3}], \"extra\": true}"
            << PrinterList({printer(idA, "A", {1, 0, 0})}, idA);

        // From here on each row is refused as a whole and expects the catalogue.
        QTest::newRow("not JSON") << QByteArray("{\"items\": [") << catalogue;
        QTest::newRow("empty data") << QByteArray() << catalogue;
        QTest::newRow("top level array") << QByteArray("[]") << catalogue;
        QTest::newRow("no items") << QByteArray("{\"current\": null}") << catalogue;
        QTest::newRow("items not an array") << QByteArray("{\"items\": {}}") << catalogue;
        QTest::newRow("item not an object") << QByteArray("{\"items\": [3]}") << catalogue;
        QTest::newRow("item without id")
            << QByteArray("{\"items\": [{\"name\": \"A\", \"bed\": [1]}]}") << catalogue;
        QTest::newRow("item without name") << QByteArray(
            "{\"items\": [{\"id\": \"11111111-2222-3333-4444-555555555555\", "
            "\"bed\": [1]}]}") << catalogue;
        QTest::newRow("item without bed") << "{\"items\": [{" + a + "}]}" << catalogue;
        // The third item has no bed. The two good printers before it are given up as well; they
        // are not kept as a shorter list.
        QTest::newRow("one bad item among good ones")
            << "{\"items\": [" + both + ", {" + a + "}]}" << catalogue;
        QTest::newRow("id not UUID text")
            << QByteArray("{\"items\": [{\"id\": \"printer-1\", \"name\": \"A\", \"bed\": [1]}]}")
            << catalogue;
        // QUuid's own parser accepts braces, so decoding needs a stricter check of the text than a
        // successful parse.
        QTest::newRow("id with braces")
            << QByteArray("{\"items\": [{\"id\": \"{11111111-2222-3333-4444-555555555555}\", "
                          "\"name\": \"A\", \"bed\": [1]}]}")
            << catalogue;
        QTest::newRow("name a number")
            << QByteArray("{\"items\": [{\"id\": \"11111111-2222-3333-4444-555555555555\", "
                          "\"name\": 5, \"bed\": [1]}]}")
            << catalogue;
        QTest::newRow("bed a text")
            << "{\"items\": [{" + a + ", \"bed\": \"220x220\"}]}" << catalogue;
        QTest::newRow("bed element a text")
            << "{\"items\": [{" + a + ", \"bed\": [1, \"2\"]}]}" << catalogue;
        // Null is accepted for slicer, icon and current, but not as an element of the bed.
        QTest::newRow("bed element null")
            << "{\"items\": [{" + a + ", \"bed\": [null]}]}" << catalogue;
        QTest::newRow("slicer a number")
            << "{\"items\": [{" + a + ", \"bed\": [1], \"slicer\": 2}]}" << catalogue;
        QTest::newRow("icon a flag")
            << "{\"items\": [{" + a + ", \"bed\": [1], \"icon\": true}]}" << catalogue;
        QTest::newRow("current a number")
            << "{\"items\": [" + both + "], \"current\": 1}" << catalogue;
        QTest::newRow("current not UUID text")
            << "{\"items\": [" + both + "], \"current\": \"B\"}" << catalogue;
    }

    // QCOMPARE looks at the whole list, so a refused row also checks that the current id is the
    // catalogue's.
    void decode()
    {
        QFETCH(QByteArray, stored);
        QFETCH(PrinterList, expected);
        QCOMPARE(PrinterList::decode(stored), expected);
    }

    void roundTrip()
    {
        // Chosen to strain the encoding: a name outside ASCII, a fractional and a zero axis, and a
        // slicer and icon that differ from the defaults.
        Printer odd(idB, QStringLiteral("Büro “Prusa”"), {250.5, 210, 0}, "PrusaSlicer", "cube");
        const PrinterList list({printer(idA, "A"), odd}, idB);
        const QByteArray stored = list.encoded();
        QCOMPARE(PrinterList::decode(stored), list);

        const QJsonObject object = QJsonDocument::fromJson(stored).object();
        // Ids are written in upper case, though they are read in either.
        QCOMPARE(object.value("current").toString(),
            QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"));
        const QJsonObject second = object.value("items").toArray().at(1).toObject();
        // QJsonObject returns its keys sorted, so this compares which keys exist and not the order
        // in which they were written.
        QCOMPARE(second.keys(), (QStringList {"bed", "icon", "id", "name", "slicer"}));
        QCOMPARE(
            second.value("id").toString(), QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"));
        // Written plain, on one line.
        QVERIFY(!stored.contains('\n'));

        const QByteArray empty = PrinterList({}, {}).encoded();
        // Without a current printer the key is left out, not written as null.
        QCOMPARE(empty, QByteArray("{\"items\":[]}"));
        QCOMPARE(PrinterList::decode(empty), PrinterList({}, {}));
    }

    // A bed edited in place to something JSON cannot hold must not make the stored list
    // unreadable, which would replace all the user's printers with the catalogue.
    void bedEditedInPlaceStaysReadable()
    {
        PrinterList list({printer(idA, "A"), printer(idB, "B")}, idB);
        // Writing to the public field goes around the constructor, so encoding has to repair the
        // bed itself. Qt writes NaN as null, and decode() refuses a null bed element.
        list.items[1].bed[0] = std::numeric_limits<double>::quiet_NaN();
        list.items[1].bed[2] = -4;
        const PrinterList read = PrinterList::decode(list.encoded());
        QCOMPARE(names(read), (QStringList {"A", "B"}));
        // Both bad axes come back as 0 and the untouched depth keeps its 220.
        QCOMPARE(read.items[1].bed, (QList<double> {0, 220, 0}));
        QCOMPARE(read.current, std::optional(idB));
    }

    void removeAndUpsert()
    {
        PrinterList list({printer(idA, "A"), printer(idB, "B")}, idA);
        list.remove(idA);
        // Removing the current printer passes the role to the one that is left.
        QCOMPARE(list.current, std::optional(idB));
        // An unknown id removes nothing and raises no error.
        list.remove(QUuid::createUuid());
        QCOMPARE(names(list), QStringList {"B"});
        list.remove(idB);
        QVERIFY(list.items.isEmpty());
        QCOMPARE(list.current, std::nullopt);
        QCOMPARE(list.printer(), std::nullopt);

        // The first printer put into an empty list becomes current. The next one added does not
        // take that over.
        list.upsert(printer(idA, "A"));
        QCOMPARE(list.current, std::optional(idA));
        list.upsert(printer(idB, "B"));
        QCOMPARE(list.current, std::optional(idA));
        QCOMPARE(names(list), (QStringList {"A", "B"}));
        // An id already in the list replaces that printer at its place, so the order A, B survives
        // the rename.
        list.upsert(printer(idA, "A renamed"));
        QCOMPARE(names(list), (QStringList {"A renamed", "B"}));

        // Removing a printer that is not current keeps the current one.
        list.select(idB);
        list.remove(idA);
        QCOMPARE(list.printer()->name, QStringLiteral("B"));
    }

    void select()
    {
        PrinterList list({printer(idA, "A"), printer(idB, "B")}, idA);
        list.select(idB);
        QCOMPARE(list.printer()->id, idB);
        // An id that is not in the list selects the first printer; it does not keep the previous
        // choice or clear it.
        list.select(QUuid::createUuid());
        QCOMPARE(list.current, std::optional(idA));
        // Moves the current printer off the first place again, otherwise the null selection that
        // follows would show no change.
        list.select(idB);
        list.select(std::nullopt);
        QCOMPARE(list.current, std::optional(idA));
        PrinterList empty({}, {});
        // With no printers there is nothing to fall back to, so current stays empty even though an
        // id was asked for.
        empty.select(idA);
        QCOMPARE(empty.current, std::nullopt);
    }

    void missingSeedsAreAppended()
    {
        const QUuid renamedId = QUuid::createUuid();
        // One printer carries a seed's name with an id of its own, the other a name that no seed
        // has.
        PrinterList list({printer(idA, "Bambu A1"), printer(renamedId, "My XL")}, renamedId);
        list.addMissingSeeds();
        // The expected order is the user's printers first, then the seeds in catalogue order
        // without the one already present. The two prepends run backwards, so "Bambu A1" ends up
        // in front.
        QStringList expected = seedNames();
        expected.removeOne(QStringLiteral("Bambu A1"));
        expected.prepend(QStringLiteral("My XL"));
        expected.prepend(QStringLiteral("Bambu A1"));
        QCOMPARE(names(list), expected);
        QVERIFY(names(list).contains(QStringLiteral("Prusa XL")));
        QCOMPARE(list.current, std::optional(renamedId));
        // The user's own entry stays; it is not exchanged for the seed of the same name.
        QCOMPARE(list.items.first().id, idA);

        // Names are compared exactly.
        PrinterList lower({printer(idA, "bambu a1")}, idA);
        lower.addMissingSeeds();
        // "bambu a1" matches no seed, so all 15 are added to the 1 printer present.
        QCOMPARE(lower.items.size(), 16);
    }

    void sameNamesAreKept()
    {
        PrinterList list({printer(idA, "Prusa XL"), printer(idB, "Prusa XL")}, idA);
        QCOMPARE(PrinterList::decode(list.encoded()).items.size(), 2);
        list.addMissingSeeds();
        // Two printers share one seed's name. That seed is skipped once, which adds 15 - 1 = 14,
        // and the duplicates are not merged.
        QCOMPARE(list.items.size(), 2 + 14);
        QCOMPARE(names(list).count(QStringLiteral("Prusa XL")), 2);
    }

    void equality()
    {
        const PrinterList list({printer(idA, "A"), printer(idB, "B")}, idA);
        PrinterList other = list;
        QCOMPARE(other, list);
        // Equal lists must hash alike, or a hash container would fail to find them.
        QCOMPARE(qHash(other), qHash(list));
        // The current printer is part of equality, not just the items.
        other.select(idB);
        QVERIFY(other != list);
        other = list;
        // A change to a single field of one printer must be noticed too.
        other.items[0].slicer = QStringLiteral("Orca");
        QVERIFY(other != list);
    }
};

TOLVAN_TEST_MAIN(PrintersTest)
#include "tst_printers.moc"
