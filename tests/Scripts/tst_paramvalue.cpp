#include "TolvanTest.h"

#include "WexaCore/Scripts/ParamKind.h"
#include "WexaCore/Scripts/Parameter.h"
#include "WexaCore/Scripts/ScriptSchema.h"

#include <QJsonDocument>

#include <limits>

namespace {

Parameter parameter(
    const QString &name, const QString &tab, const ParamKind &kind, const ParamValue &value)
{
    return Parameter {name, tab, {}, kind, value};
}

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class ParamValueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberText_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 3.0 << "3";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative whole") << -12.0 << "-12";
        QTest::newRow("half") << 2.5 << "2.5";
        QTest::newRow("largest integer form") << 999999999999999.0 << "999999999999999";
        QTest::newRow("1e15 is no integer form") << 1e15 << "1e+15";
        QTest::newRow("shortest round trip") << 0.1 << "0.1";
    }

    void numberText()
    {
        QFETCH(double, number);
        QFETCH(QString, text);
        QCOMPARE(ParamValue::format(number), text);
    }

    void displayAndLiteral_data()
    {
        QTest::addColumn<ParamValue>("value");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("literal");
        QTest::newRow("vector") << ParamValue::vector({10, 20, 5}) << "10×20×5"
                                << "[10,20,5]";
        QTest::newRow("fractions") << ParamValue::vector({0.5, 1}) << "0.5×1"
                                   << "[0.5,1]";
        QTest::newRow("empty vector") << ParamValue::vector({}) << ""
                                      << "[]";
        QTest::newRow("switch") << ParamValue::boolean(true) << "on"
                                << "true";
        QTest::newRow("off") << ParamValue::boolean(false) << "off"
                             << "false";
        QTest::newRow("quote and backslash") << ParamValue::string("a\"b\\c") << "a\"b\\c"
                                             << "\"a\\\"b\\\\c\"";
        QTest::newRow("line breaks escaped")
            << ParamValue::string("one\ntwo\r\tthree") << "one\ntwo\r\tthree"
            << "\"one\\ntwo\\r\\tthree\"";
        QTest::newRow("empty text") << ParamValue::string("") << ""
                                    << "\"\"";
    }

    void displayAndLiteral()
    {
        QFETCH(ParamValue, value);
        QFETCH(QString, display);
        QFETCH(QString, literal);
        QCOMPARE(value.display(), display);
        QCOMPARE(value.scadLiteral(), literal);
    }

    void equalityAndHash()
    {
        QCOMPARE(ParamValue::number(0), ParamValue::number(-0.0));
        QCOMPARE(qHash(ParamValue::number(0)), qHash(ParamValue::number(-0.0)));
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!(ParamValue::number(nan) == ParamValue::number(nan)));
        // é precomposed and as e with a combining accent.
        const ParamValue composed = ParamValue::string(QStringLiteral("caf\u00E9"));
        const ParamValue decomposed = ParamValue::string(QStringLiteral("cafe\u0301"));
        QCOMPARE(composed, decomposed);
        QCOMPARE(qHash(composed), qHash(decomposed));
        QVERIFY(!(ParamValue::number(1) == ParamValue::boolean(true)));
        QVERIFY(!(ParamValue::vector({1, 2}) == ParamValue::vector({1, 2, 3})));
        QCOMPARE(ParamValue::vector({0, 1}), ParamValue::vector({-0.0, 1}));
    }

    void taggedJsonRoundTrip()
    {
        const Parameter size {"size", "Box", "Outer size",
            ParamKind::choice({{ParamValue::string("S"), "Small"}, {ParamValue::number(2), "Two"}}),
            ParamValue::string("S")};
        const Parameter slider {
            "w", "Parameters", "", ParamKind::slider(10, 1, 0), ParamValue::vector({10, 20.5})};
        for (const Parameter &original : {size, slider}) {
            QString error;
            const std::optional<Parameter> read = Parameter::fromJson(original.toJson(), &error);
            QVERIFY2(read, qPrintable(error));
            QCOMPARE(*read, original);
        }
        QCOMPARE(ParamValue::number(12).toJson(), object("{\"number\":{\"_0\":12}}"));
        QCOMPARE(ParamKind(ParamKind::Type::toggle).toJson(), object("{\"toggle\":{}}"));
    }

    void taggedJsonRefusals_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        const QString keys = QStringLiteral("Invalid number of keys found, expected one.");
        QTest::newRow("no case") << QByteArray("{}") << keys;
        QTest::newRow("two cases")
            << QByteArray("{\"number\":{\"_0\":1},\"bool\":{\"_0\":true}}") << keys;
        QTest::newRow("payload of another type") << QByteArray(
            "{\"number\":{\"_0\":\"1\"}}") << "The value of “number” is not of the expected type.";
        QTest::newRow("missing payload")
            << QByteArray("{\"string\":{}}") << "The key “_0” of “string” is missing.";
    }

    void taggedJsonRefusals()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QString said;
        QVERIFY(!ParamValue::fromJson(QJsonDocument::fromJson(json).object(), &said));
        QCOMPARE(said, error);
    }

    void unknownKeysBesideOneCaseAreIgnored()
    {
        const auto read = ParamValue::fromJson(object("{\"number\":{\"_0\":1.5},\"other\":1}"));
        QCOMPARE(read, std::optional<ParamValue>(ParamValue::number(1.5)));
        QString error;
        QVERIFY(!ParamKind::fromJson(object("{\"slider\":{\"min\":1,\"max\":2}}"), &error));
        QCOMPARE(error, QStringLiteral("The slider has no number under “step”."));
    }

    void valuesKeepOnlyWhatFits()
    {
        ScriptSchema schema;
        schema.parameters = {
            parameter("width", "Size", ParamKind::slider(10, 20, 1), ParamValue::number(15)),
            parameter("count", "Size",
                ParamKind::choice({{ParamValue::number(1), "1"}, {ParamValue::number(2), "2"}}),
                ParamValue::number(1)),
            parameter(
                "size", "Size", ParamKind(ParamKind::Type::vector), ParamValue::vector({1, 2})),
            parameter("label", "Size", ParamKind(ParamKind::Type::text), ParamValue::string("a")),
        };
        const ParamValues kept {{"width", ParamValue::string("wide")},
            {"count", ParamValue::number(4)}, {"size", ParamValue::vector({})},
            {"label", ParamValue::string("kept")}, {"gone", ParamValue::number(1)}};
        QStringList refused;
        ParamValues expected = schema.defaults();
        expected.insert("label", ParamValue::string("kept"));
        QCOMPARE(schema.values(kept, &refused), expected);
        QCOMPARE(refused,
            (QStringList {"count: 4 is not one of the listed options.",
                "size: expected a list of finite numbers.", "width: wrong kind of value."}));
        QCOMPARE(schema.values({}), schema.defaults());
        QVERIFY(ScriptSchema::empty().values(kept).isEmpty());
    }

    void laterParameterOfOneNameWins()
    {
        ScriptSchema schema;
        schema.parameters = {
            parameter("x", "Parameters", ParamKind(ParamKind::Type::text), ParamValue::string("a")),
            parameter("x", "Parameters", ParamKind(ParamKind::Type::number), ParamValue::number(2)),
        };
        QCOMPARE(schema.defaults().value("x"), ParamValue::number(2));
        QCOMPARE(schema.values({{"x", ParamValue::number(5)}}).value("x"), ParamValue::number(5));
        QCOMPARE(schema.values({{"x", ParamValue::string("b")}}).value("x"), ParamValue::number(2));
    }

    void globalParametersShowOnEveryOtherTab()
    {
        ScriptSchema schema;
        const ParamKind number(ParamKind::Type::number);
        schema.parameters = {parameter("a", "Parameters", number, ParamValue::number(1)),
            parameter("g", "Global", number, ParamValue::number(2)),
            parameter("h", "global", number, ParamValue::number(3)),
            parameter("b", "Parameters", number, ParamValue::number(4))};
        const auto names = [&](const QString &tab) {
            QStringList names;
            for (const Parameter &shown : schema.parametersOnTab(tab))
                names.append(shown.name);
            return names;
        };
        QCOMPARE(names("Parameters"), (QStringList {"a", "g", "h", "b"}));
        QCOMPARE(names("Global"), QStringList {"g"});
        QCOMPARE(names("GLOBAL"), QStringList());
    }

    void labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("underscores") << "wall_thickness"
                                     << "Wall thickness";
        QTest::newRow("leading underscore") << "_x"
                                            << " x";
        QTest::newRow("rest unchanged") << "innerDiameter"
                                        << "InnerDiameter";
        QTest::newRow("one letter becomes two") << "\u00DFize"
                                                << "SSize";
    }

    void labels()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        Parameter shown;
        shown.name = name;
        QCOMPARE(shown.label(), label);
    }
};

TOLVAN_TEST_MAIN(ParamValueTest)
#include "tst_paramvalue.moc"
