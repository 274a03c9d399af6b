/*
 * Tests PerceivedText, which counts and cuts text by the characters a reader sees and not by the
 * UTF-16 units QString counts.
 */
#include "TolvanTest.h"

#include "WexaCore/Support/PerceivedText.h"

class PerceivedTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void length_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("ascii") << QStringLiteral("Bracket") << qsizetype(7);
        // Five UTF-16 units: each accent joins the e before it, which leaves é, t, é.
        QTest::newRow("combining accent") << QString::fromUtf8("e\u0301te\u0301") << qsizetype(3);
        QTest::newRow("surrogate pair") << QString::fromUtf8("\U0001F600!") << qsizetype(2);
        // Three emoji of two units each, held together by two joiners: eight units, one character.
        QTest::newRow("family emoji")
            << QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467") << qsizetype(1);
        // Two regional indicators, four units in all, form one flag.
        QTest::newRow("flag") << QString::fromUtf8("\U0001F1E9\U0001F1EA") << qsizetype(1);
        QTest::newRow("crlf is one") << QStringLiteral("a\r\nb") << qsizetype(3);
    }

    void length()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, length);
        QCOMPARE(PerceivedText::length(text), length);
    }

    void leftNeverSplitsACharacter()
    {
        const QString text = QString::fromUtf8("ab\U0001F468\u200D\U0001F469cd");
        // The third character alone takes five units, so three characters are seven units here;
        // cutting at three units would split the first emoji.
        QCOMPARE(PerceivedText::left(text, 3), QString::fromUtf8("ab\U0001F468\u200D\U0001F469"));
        QCOMPARE(PerceivedText::left(text, 0), QString());
        // Asking for more than there is gives the whole text.
        QCOMPARE(PerceivedText::left(text, 99), text);
    }
};

TOLVAN_TEST_MAIN(PerceivedTextTest)
#include "tst_perceivedtext.moc"
