/*
 * Pins down how Json writes values as text and how strictly it reads them back. Writing is checked
 * for sorted keys and for scalars standing alone. The readers finiteNumber(), integer() and uuid()
 * answer with an empty optional when a value has the wrong type or range, and do not convert it.
 * parseObject() can also give a reason through its error argument.
 */
#include "TolvanTest.h"

#include "WexaCore/Support/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <limits>

class JsonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesSortedKeysInBothForms()
    {
        const QJsonObject object {{"zeta", 1}, {"alpha", QJsonArray {true, "x"}}, {"mid", 0.5}};
        QCOMPARE(
            Json::compact(object), QByteArray("{\"alpha\":[true,\"x\"],\"mid\":0.5,\"zeta\":1}"));
        const QByteArray pretty = Json::pretty(object);
        QVERIFY(pretty.contains('\n'));
        // Checks the order alone, so the indentation of the pretty form stays free to change.
        QVERIFY(pretty.indexOf("alpha") < pretty.indexOf("mid"));
        QCOMPARE(Json::parseObject(pretty), std::optional<QJsonObject>(object));
    }

    // A QJsonDocument holds an array or an object at its top, so a bare scalar is a case of its
    // own for compact().
    void compactScalars_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("string") << QJsonValue(QStringLiteral("a\"b")) << QByteArray("\"a\\\"b\"");
        QTest::newRow("number") << QJsonValue(2.5) << QByteArray("2.5");
        QTest::newRow("bool") << QJsonValue(false) << QByteArray("false");
        QTest::newRow("null") << QJsonValue() << QByteArray("null");
    }

    void compactScalars()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QByteArray, text);
        QCOMPARE(Json::compact(value), text);
    }

    void parseObjectSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // Cut off after the colon, so the object never gets its value or its closing brace.
        QTest::newRow("not json") << QByteArray("{\"a\": ") << "It is not valid JSON";
        QTest::newRow("empty") << QByteArray() << "It is not valid JSON";
        QTest::newRow("array") << QByteArray("[1,2]") << "Its top level is not a JSON object";
    }

    void parseObjectSaysWhy()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QString error;
        QVERIFY(!Json::parseObject(bytes, &error));
        // Only the start is fixed; details may follow it.
        QVERIFY2(error.startsWith(expected), qPrintable(error));
    }

    void finiteNumber()
    {
        QCOMPARE(Json::finiteNumber(QJsonValue(3.0)), std::optional<double>(3.0));
        // Text that looks like a number is still text and is not converted.
        QCOMPARE(Json::finiteNumber(QJsonValue(QStringLiteral("3"))), std::nullopt);
        // JSON has no way to write infinity, so it does not count as a number here.
        QCOMPARE(
            Json::finiteNumber(QJsonValue(std::numeric_limits<double>::infinity())), std::nullopt);
    }

    void integer_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<std::optional<qint64>>("number");
        QTest::newRow("integer") << QByteArray("[3]") << std::optional<qint64>(3);
        QTest::newRow("written with a point") << QByteArray("[-3.0]") << std::optional<qint64>(-3);
        // This is 2^53 + 1, which a double cannot hold: it would come back as 9007199254740992.
        // The row passes only if the number never goes through a double.
        QTest::newRow("past the integers of a double")
            << QByteArray("[9007199254740993]") << std::optional<qint64>(9007199254740993);
        // As a double this would round up to 2^63, one past the range of qint64.
        QTest::newRow("largest") << QByteArray("[9223372036854775807]")
                                 << std::optional<qint64>(std::numeric_limits<qint64>::max());
        QTest::newRow("fraction") << QByteArray("[2.5]") << std::optional<qint64>();
        // A whole number, but far beyond qint64, so it has to be refused and not clamped or
        // wrapped.
        QTest::newRow("out of range") << QByteArray("[1e300]") << std::optional<qint64>();
        QTest::newRow("text") << QByteArray("[\"3\"]") << std::optional<qint64>();
        QTest::newRow("flag") << QByteArray("[true]") << std::optional<qint64>();
        QTest::newRow("null") << QByteArray("[null]") << std::optional<qint64>();
    }

    void integer()
    {
        QFETCH(QByteArray, text);
        QFETCH(std::optional<qint64>, number);
        // The texts wrap their value in an array because the parser is given a document; at(0)
        // takes the value out again.
        QCOMPARE(Json::integer(QJsonDocument::fromJson(text).array().at(0)), number);
    }

    void uuid_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("read");
        QTest::newRow("upper case") << QJsonValue("11111111-2222-3333-4444-AAAAAAAAAAAA") << true;
        QTest::newRow("lower case") << QJsonValue("11111111-2222-3333-4444-aaaaaaaaaaaa") << true;
        // The nil UUID is a valid value, so success has to be read from the optional and not from
        // QUuid::isNull().
        QTest::newRow("nil") << QJsonValue("00000000-0000-0000-0000-000000000000") << true;
        QTest::newRow("braces") << QJsonValue("{11111111-2222-3333-4444-AAAAAAAAAAAA}") << false;
        // Also 36 characters long, like the hyphenated form, so checking the length alone would
        // let it through.
        QTest::newRow("no hyphens") << QJsonValue("111111112222333344445555AAAAAAAAAAAA") << false;
        QTest::newRow("not hexadecimal")
            << QJsonValue("11111111-2222-3333-4444-AAAAAAAAAAAZ") << false;
        QTest::newRow("number") << QJsonValue(12) << false;
    }

    void uuid()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, read);
        const std::optional<QUuid> id = Json::uuid(value);
        QCOMPARE(id.has_value(), read);
        // uuidText() writes upper case, so the lower case row comes back changed in case only.
        if (id)
            QCOMPARE(Json::uuidText(*id), value.toString().toUpper());
    }
};

TOLVAN_TEST_MAIN(JsonTest)
#include "tst_json.moc"
