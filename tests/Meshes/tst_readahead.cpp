#include "TolvanTest.h"

#include "TestErrors.h"
#include "WexaCore/Meshes/ReadAhead.h"
#include "WexaCore/Meshes/ThreeMFError.h"

#include <atomic>
#include <cstring>

namespace {

using TestErrors::failureOf;

// A source of the bytes in pieces of at most `piece`, which throws instead of ending when given
// a failure.
ReadAhead::Source sourceOf(const QByteArray &bytes, qsizetype piece, const QString &failure = {})
{
    auto at = std::make_shared<qsizetype>(0);
    return [=](char *out, qsizetype capacity) {
        const qsizetype count = std::min({capacity, piece, bytes.size() - *at});
        if (count == 0 && !failure.isEmpty())
            throw ThreeMFError::brokenModel(failure);
        std::memcpy(out, bytes.constData() + *at, size_t(count));
        *at += count;
        return count;
    };
}

// Everything the reader hands out, read `capacity` bytes at a time.
QByteArray readAll(ReadAhead &ahead, qsizetype capacity, QByteArray &into)
{
    QByteArray buffer(capacity, '\0');
    while (const qsizetype count = ahead.read(buffer.data(), capacity))
        into.append(buffer.constData(), count);
    return into;
}

QByteArray sample(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131) ^ (i >> 7));
    return bytes;
}

} // namespace

class ReadAheadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handsOutTheSourcesBytesInOrder_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qsizetype>("piece");
        QTest::addColumn<qsizetype>("readAhead");
        QTest::addColumn<qsizetype>("capacity");
        QTest::newRow("nothing") << qsizetype(0) << qsizetype(10) << qsizetype(16) << qsizetype(4);
        QTest::newRow("reads smaller than the pieces")
            << qsizetype(100'000) << qsizetype(1 << 20) << qsizetype(4096) << qsizetype(333);
        QTest::newRow("reads larger than the pieces")
            << qsizetype(100'000) << qsizetype(1 << 20) << qsizetype(1000) << qsizetype(65'536);
        QTest::newRow("a source that gives less than asked")
            << qsizetype(100'000) << qsizetype(17) << qsizetype(4096) << qsizetype(5000);
    }

    void handsOutTheSourcesBytesInOrder()
    {
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, piece);
        QFETCH(qsizetype, readAhead);
        QFETCH(qsizetype, capacity);
        const QByteArray bytes = sample(size);
        ReadAhead ahead(sourceOf(bytes, piece), readAhead, 3);
        QByteArray read;
        QCOMPARE(readAll(ahead, capacity, read), bytes);
        char spare = 0;
        QCOMPARE(ahead.read(&spare, 1), 0); // and the end stays the end
    }

    // A failure of the source reaches the reader after every byte the source gave before it, as
    // a direct call would, and again on every read after.
    void throwsWhatTheSourceThrewWhereItThrew()
    {
        const QByteArray bytes = sample(50'000);
        ReadAhead ahead(sourceOf(bytes, 999, QStringLiteral("it broke.")), 1024, 2);
        QByteArray read;
        QCOMPARE(failureOf([&] { readAll(ahead, 4096, read); }),
            QStringLiteral("The 3MF model is damaged: it broke."));
        QCOMPARE(read, bytes);
        char spare = 0;
        QCOMPARE(failureOf([&] { ahead.read(&spare, 1); }),
            QStringLiteral("The 3MF model is damaged: it broke."));
    }

    // A reader that stops early ends the thread, though the source has no end.
    void stopsWithAnEndlessSource()
    {
        std::atomic<qint64> given = 0;
        {
            ReadAhead ahead(
                [&](char *out, qsizetype capacity) {
                    std::memset(out, 'x', size_t(capacity));
                    given += capacity;
                    return capacity;
                },
                100, 4);
            char first[10];
            QCOMPARE(ahead.read(first, 10), 10);
            QCOMPARE(QByteArray(first, 10), QByteArray(10, 'x'));
        }
        // At most the pieces it holds, and the one it was reading when told to stop.
        QVERIFY2(given <= 5 * 100, qPrintable(QString::number(given)));
    }
};

TOLVAN_TEST_MAIN(ReadAheadTest)
#include "tst_readahead.moc"
