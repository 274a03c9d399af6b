#include "TolvanTest.h"

#include "WexaCore/Meshes/FloatText.h"

#include <clocale>
#include <cstdlib>
#include <random>

namespace {

// The value as it stands in an attribute: the closing quote, and more of the line after it, as
// the fast forms read eight bytes at a time past the number's end.
QByteArray inAttribute(const QByteArray &value)
{
    return value + "\" y=\"0\" z=\"0\"/>\n";
}

} // namespace

class FloatTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

    // Each row: the value, and whether the fast form takes it; what it takes, it reads as strtof
    // does, and what it leaves, readFloat() still reads.
    void quotedDecimalsReadAsStrtof_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("fast");
        QTest::newRow("mesh writer's form") << QByteArray("-39.999800") << true;
        QTest::newRow("whole number") << QByteArray("40") << true;
        QTest::newRow("zero") << QByteArray("0") << true;
        QTest::newRow("negative zero") << QByteArray("-0") << true;
        QTest::newRow("point without fraction") << QByteArray("5.") << true;
        QTest::newRow("fraction without whole") << QByteArray("-.5") << true;
        QTest::newRow("seven and seven digits") << QByteArray("1234567.1234567") << true;
        QTest::newRow("leading zeros") << QByteArray("0000001.5") << true;
        QTest::newRow("eight whole digits") << QByteArray("12345678") << false;
        QTest::newRow("eight decimals") << QByteArray("0.12345678") << false;
        QTest::newRow("plus sign") << QByteArray("+1.5") << false;
        QTest::newRow("exponent") << QByteArray("1.5e-05") << false;
        QTest::newRow("eight digits, halfway between floats") << QByteArray("16777217") << false;
        QTest::newRow("near halfway") << QByteArray("0.1000000") << true;
    }

    void quotedDecimalsReadAsStrtof()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, fast);
        const QByteArray text = inAttribute(value);
        const char *end = text.constData() + text.size();
        float quick = 0;
        const char *quote = FloatText::readQuotedDecimal(text.constData(), end, &quick);
        QCOMPARE(quote != nullptr, fast);
        const float exact = std::strtof(value.constData(), nullptr);
        float general = 0;
        QVERIFY(FloatText::readFloat(
            value.constData(), value.constData() + value.size(), &general, false));
        QCOMPARE(general, exact);
        if (quote) {
            QCOMPARE(quote - text.constData(), value.size());
            QCOMPARE(quick, exact);
            QCOMPARE(std::signbit(quick), std::signbit(exact));
        }
    }

    // Numbers of every length the fast form takes, against strtof, and the text too short to
    // read eight bytes from, which it leaves.
    void quotedDecimalsOfEveryLength()
    {
        std::mt19937 random(3);
        int fast = 0;
        for (int round = 0; round < 200'000; ++round) {
            const int whole = int(random() % 8);
            const int decimals = int(random() % 8);
            QByteArray value = random() % 2 ? "-" : "";
            for (int i = 0; i < whole; ++i)
                value += char('0' + random() % 10);
            if (decimals > 0 || random() % 2)
                value += '.';
            for (int i = 0; i < decimals; ++i)
                value += char('0' + random() % 10);
            const QByteArray text = inAttribute(value);
            float quick = 0;
            const char *quote = FloatText::readQuotedDecimal(
                text.constData(), text.constData() + text.size(), &quick);
            if (whole + decimals == 0) {
                QVERIFY2(!quote, value.constData());
                continue;
            }
            if (!quote)
                continue; // near halfway: the exact path's
            ++fast;
            QCOMPARE(quick, std::strtof(value.constData(), nullptr));
            QCOMPARE(quote - text.constData(), value.size());
        }
        QVERIFY(fast > 190'000);
        const QByteArray shortText = "1.5\"/>";
        float ignored = 0;
        QVERIFY(!FloatText::readQuotedDecimal(
            shortText.constData(), shortText.constData() + shortText.size(), &ignored));
    }

    void quotedIndices_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("fast");
        QTest::newRow("one digit") << QByteArray("0") << true;
        QTest::newRow("seven digits") << QByteArray("9999999") << true;
        QTest::newRow("eight digits") << QByteArray("12345678") << false;
        QTest::newRow("no digits") << QByteArray("") << false;
        QTest::newRow("sign") << QByteArray("-1") << false;
        QTest::newRow("point") << QByteArray("1.0") << false;
    }

    void quotedIndices()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, fast);
        const QByteArray text = inAttribute(value);
        const std::optional<FloatText::QuotedIndex> index
            = FloatText::readQuotedIndex(text.constData(), text.constData() + text.size());
        QCOMPARE(index.has_value(), fast);
        if (index) {
            QCOMPARE(qint64(index->value), std::strtoll(value.constData(), nullptr, 10));
            QCOMPARE(index->quote - text.constData(), value.size());
        }
    }
};

TOLVAN_TEST_MAIN(FloatTextTest)
#include "tst_floattext.moc"
