#include "TolvanTest.h"

#include "WexaCore/Meshes/Inflater.h"

#include <zlib.h>

#include <random>

namespace {

// The bytes of a kind of content, made from the seed: what deflate makes of them differs in
// its blocks (stored, fixed and dynamic codes), its matches and their distances.
QByteArray content(const QByteArray &kind, qsizetype size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        if (kind == "noise") {
            bytes[i] = char(random());
        } else if (kind == "two letters") {
            bytes[i] = "ab"[random() % 2];
        } else if (kind == "digits") {
            bytes[i] = char('0' + random() % 10);
        } else if (kind == "far repeats") {
            // Copies from anywhere in the last 32 KiB, the whole window deflate may reach.
            const qsizetype back = 1 + qsizetype(random() % 32768);
            bytes[i] = i >= back && random() % 8 ? bytes[i - back] : char(random());
        } else {
            const QByteArray line = "<vertex x=\"" + QByteArray::number(random() % 100000)
                + "\" y=\"-" + QByteArray::number(random() % 1000) + ".5\" z=\"0\"/>\n";
            const qsizetype n = std::min(line.size(), size - i);
            std::memcpy(bytes.data() + i, line.constData(), size_t(n));
            i += n - 1;
        }
    }
    return bytes;
}

QByteArray deflated(const QByteArray &bytes, int level, int strategy)
{
    z_stream zlib {};
    if (deflateInit2(&zlib, level, Z_DEFLATED, -MAX_WBITS, 8, strategy) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&zlib, uLong(bytes.size())) + 16), '\0');
    zlib.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    zlib.avail_in = uInt(bytes.size());
    zlib.next_out = reinterpret_cast<Bytef *>(out.data());
    zlib.avail_out = uInt(out.size());
    deflate(&zlib, Z_FINISH);
    out.resize(qsizetype(zlib.total_out));
    deflateEnd(&zlib);
    return out;
}

// What zlib makes of a raw deflate stream: the bytes it gives, and whether the stream ended.
struct Outcome
{
    QByteArray bytes;
    bool ended = false;
};

Outcome zlibInflated(const QByteArray &stream)
{
    z_stream zlib {};
    Outcome outcome;
    if (inflateInit2(&zlib, -MAX_WBITS) != Z_OK)
        return outcome;
    zlib.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    zlib.avail_in = uInt(stream.size());
    char piece[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        zlib.next_out = reinterpret_cast<Bytef *>(piece);
        zlib.avail_out = sizeof piece;
        result = inflate(&zlib, Z_NO_FLUSH);
        outcome.bytes.append(piece, qsizetype(sizeof piece - zlib.avail_out));
    }
    inflateEnd(&zlib);
    outcome.ended = result == Z_STREAM_END;
    return outcome;
}

// Ours, read out in pieces of `size` bytes.
Outcome inflated(const QByteArray &stream, qsizetype size)
{
    Inflater inflater(stream);
    Outcome outcome;
    QByteArray piece(size, '\0');
    qsizetype count = 0;
    while (inflater.read(piece.data(), size, &count)) {
        if (count == 0) {
            outcome.ended = true;
            break;
        }
        outcome.bytes.append(piece.constData(), count);
    }
    return outcome;
}

// Ours against zlib: the same bytes for a stream zlib reads, and for one it refuses a refusal
// too, having handed out only bytes zlib gave before it stopped.
QString differences(const QByteArray &stream)
{
    const Outcome theirs = zlibInflated(stream);
    for (const qsizetype size : {1, 1000, 1 << 20}) {
        const Outcome ours = inflated(stream, size);
        if (ours.ended != theirs.ended) {
            return QStringLiteral("in pieces of %1 the stream %2 for us and %3 for zlib")
                .arg(size)
                .arg(ours.ended ? "ends" : "is refused", theirs.ended ? "ends" : "is refused");
        }
        if (ours.ended ? ours.bytes != theirs.bytes : !theirs.bytes.startsWith(ours.bytes)) {
            return QStringLiteral("in pieces of %1 we give %2 bytes other than zlib's %3")
                .arg(size)
                .arg(ours.bytes.size())
                .arg(theirs.bytes.size());
        }
    }
    return {};
}

} // namespace

class InflaterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWhatZlibWrites_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<qsizetype>("size");
        for (const char *kind : {"noise", "two letters", "digits", "far repeats", "mesh text"}) {
            for (const qsizetype size : {0, 1, 300, 70'000, 600'000})
                QTest::addRow("%s, %lld bytes", kind, qlonglong(size)) << QByteArray(kind) << size;
        }
    }

    // Every level and strategy of zlib, so stored, fixed and dynamic blocks all occur, with
    // matches across the pieces the inflater decodes in.
    void readsWhatZlibWrites()
    {
        QFETCH(QByteArray, kind);
        QFETCH(qsizetype, size);
        const QByteArray bytes = content(kind, size, unsigned(size));
        for (const int level : {0, 1, 6, 9}) {
            for (const int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE}) {
                const QByteArray stream = deflated(bytes, level, strategy);
                const Outcome ours = inflated(stream, 4096);
                QVERIFY2(ours.ended,
                    qPrintable(QStringLiteral("level %1, strategy %2").arg(level).arg(strategy)));
                QCOMPARE(ours.bytes, bytes);
            }
        }
    }

    void refusesWhatZlibRefuses_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("strategy");
        for (const char *kind : {"noise", "digits", "far repeats", "mesh text"}) {
            QTest::addRow("%s, dynamic codes", kind) << QByteArray(kind) << int(Z_DEFAULT_STRATEGY);
            QTest::addRow("%s, fixed codes", kind) << QByteArray(kind) << int(Z_FIXED);
        }
    }

    // Damaged streams: a flipped bit anywhere (in block headers, code lengths, codes and
    // distances) and every kind of cut. Each is judged as zlib judges it.
    void refusesWhatZlibRefuses()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, strategy);
        const QByteArray stream = deflated(content(kind, 40'000, 7), 6, strategy);
        std::mt19937 random(11);
        for (int round = 0; round < 400; ++round) {
            QByteArray damaged = stream;
            const qsizetype at = qsizetype(random() % quint32(stream.size()));
            damaged[at] = char(damaged[at] ^ (1 << (random() % 8)));
            const QString difference = differences(damaged);
            QVERIFY2(difference.isEmpty(),
                qPrintable(QStringLiteral("bit flipped at %1: ").arg(at) + difference));
        }
        for (qsizetype size = 0; size < stream.size(); size += 1 + size / 16) {
            const QString difference = differences(stream.left(size));
            QVERIFY2(difference.isEmpty(),
                qPrintable(QStringLiteral("cut at %1: ").arg(size) + difference));
        }
    }

    // Streams built by hand for what zlib's writer never makes.
    void refusesMalformedStreams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        // Final stored block whose length check does not match.
        QTest::newRow("stored length check") << QByteArray::fromHex("010500FBFF68656C6C6F");
        // Block type 3, which does not exist.
        QTest::newRow("reserved block type") << QByteArray::fromHex("07");
        // Fixed codes, a match at distance 1 as the first symbol: nothing to copy from.
        QTest::newRow("distance before the start") << QByteArray::fromHex("030200");
        // Fixed codes, literal 'a' then distance code 30, which does not exist.
        QTest::newRow("distance code 30") << QByteArray::fromHex("4B043E00");
        // A stored block that is not the last, and then nothing.
        QTest::newRow("no last block") << QByteArray::fromHex("000100FEFF61");
        QTest::newRow("empty") << QByteArray();
    }

    void refusesMalformedStreams()
    {
        QFETCH(QByteArray, stream);
        QCOMPARE(zlibInflated(stream).ended, false);
        QCOMPARE(inflated(stream, 64).ended, false);
        const QString difference = differences(stream);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

TOLVAN_TEST_MAIN(InflaterTest)
#include "tst_inflater.moc"
