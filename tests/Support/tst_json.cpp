#include "TolvanTest.h"

#include "WexaCore/Support/Json.h"

#include <QJsonArray>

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
        QVERIFY(pretty.indexOf("alpha") < pretty.indexOf("mid"));
        QCOMPARE(Json::parseObject(pretty), std::optional<QJsonObject>(object));
    }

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
        QVERIFY2(error.startsWith(expected), qPrintable(error));
    }

    void finiteNumber()
    {
        QCOMPARE(Json::finiteNumber(QJsonValue(3.0)), std::optional<double>(3.0));
        QCOMPARE(Json::finiteNumber(QJsonValue(QStringLiteral("3"))), std::nullopt);
        QCOMPARE(
            Json::finiteNumber(QJsonValue(std::numeric_limits<double>::infinity())), std::nullopt);
    }
};

TOLVAN_TEST_MAIN(JsonTest)
#include "tst_json.moc"
