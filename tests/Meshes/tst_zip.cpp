/*
 * Exercises the ZIP writer and reader against each other, against hand-built byte layouts and
 * against damaged fixture files. Archives from Zip::stored or ZipStream are checked byte by byte,
 * opened through ZipArchive, and in one test handed to unzip and Python as independent judges.
 * Many tests then patch single header fields at fixed offsets, so they depend on the stored layout
 * that writesTheStoredLayout pins down. Failures are compared as whole sentences through
 * failureOf, which makes the message wording and its digit grouping part of the tested behaviour.
 */
#include "TolvanTest.h"

#include "PeerPrograms.h"
#include "TestErrors.h"
#include "WexaCore/Meshes/Zip.h"
#include "WexaCore/Meshes/ZipArchive.h"
#include "WexaCore/Meshes/ZipStream.h"
#include "WexaCore/Meshes/ZipWriteError.h"

#include <QBuffer>
#include <QtEndian>

namespace {

const QString model = QStringLiteral("3D/3dmodel.model");

// TOLVAN_FIXTURES has to be a string literal macro, because it is joined to "/Meshes/" by literal
// concatenation at compile time.
QString fixture(const char *name)
{
    return QStringLiteral(TOLVAN_FIXTURES "/Meshes/") + QLatin1String(name);
}

using TestErrors::failureOf;

// An archive of one central directory header and no entry data, for the limits that opening
// checks; sizes above 32 bits go into a ZIP64 extra field.
QByteArray directoryOnly(qint64 compressed, qint64 uncompressed)
{
    // 0xFFFFFFFF itself counts as too large, since in a 32-bit size field that value is the marker
    // sending the reader to the ZIP64 extra field. Both sizes move there together even if only one
    // is too large, which keeps the extra at a fixed 16 bytes of payload.
    const bool zip64 = compressed >= 0xFFFFFFFF || uncompressed >= 0xFFFFFFFF;
    // 46 bytes is the fixed part of a central directory header. Zero filling leaves the method as
    // stored and the flags, comment length and local header offset at 0.
    QByteArray central(46, '\0');
    qToLittleEndian<quint32>(0x02014B50, central.data());
    qToLittleEndian<quint32>(zip64 ? 0xFFFFFFFF : quint32(compressed), central.data() + 20);
    qToLittleEndian<quint32>(zip64 ? 0xFFFFFFFF : quint32(uncompressed), central.data() + 24);
    // Name length, matching the single 'x' appended next.
    qToLittleEndian<quint16>(1, central.data() + 28);
    central += 'x';
    if (zip64) {
        QByteArray extra(4 + 16, '\0');
        qToLittleEndian<quint16>(1, extra.data());
        qToLittleEndian<quint16>(16, extra.data() + 2);
        // The ZIP64 extra holds the uncompressed size first, the reverse of the order at offsets
        // 20 and 24 of the header.
        qToLittleEndian<quint64>(quint64(uncompressed), extra.data() + 4);
        qToLittleEndian<quint64>(quint64(compressed), extra.data() + 12);
        // The extra length has to be set before the extra is appended, as the pointer into central
        // is only good until the array grows. It is 20 here: 4 bytes of id and length plus two
        // 8-byte sizes.
        qToLittleEndian<quint16>(quint16(extra.size()), central.data() + 30);
        central += extra;
    }
    QByteArray end(22, '\0');
    qToLittleEndian<quint32>(0x06054B50, end.data());
    // Total entry count. The directory offset at 16 stays 0, which is right because the central
    // header is the first thing in the file.
    qToLittleEndian<quint16>(1, end.data() + 10);
    return central + end;
}

// The entry read through its stream in pieces of at most `piece` bytes, joined.
QByteArray streamed(const ZipArchive &archive, const QString &name, qsizetype piece)
{
    ZipEntryStream stream = archive.stream(name);
    QByteArray all;
    QByteArray buffer(piece, '\0');
    // A count of 0 ends the loop, and only the bytes reported are appended, so a short last piece
    // brings in nothing stale from the buffer.
    while (const qsizetype count = stream.read(buffer.data(), piece))
        all.append(buffer.constData(), count);
    return all;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data runs first and
// supplies the rows for the slot of the same name, and the names given to QFETCH must match its
// columns.
class ZipTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expected sentences contain grouped numbers such as 65,535, so the default locale is fixed
    // before the first test and the machine's own settings cannot change the commas.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void checksums()
    {
        QCOMPARE(Zip::crc32(QByteArray()), 0u);
        // 0xCBF43926 is the standard check value of CRC-32 for the digits 1 to 9.
        QCOMPARE(Zip::crc32(QByteArray("123456789")), 0xCBF43926u);
        // The two-argument form continues from an earlier checksum, so summing "1234" and then
        // "56789" must equal summing the joined text.
        QCOMPARE(Zip::crc32(Zip::crc32(QByteArray("1234")), QByteArray("56789")), 0xCBF43926u);
    }

    void writesTheStoredLayout()
    {
        const QByteArray archive = Zip::stored({{model, QByteArray("hello")}});
        // 135 is 51 for the local part (30 header, 16 name, 5 content), 62 for the directory (46
        // header, 16 name) and 22 for the end record. The offsets 51 and 113 below are the running
        // sums.
        QCOMPARE(archive.size(), 135);
        QCOMPARE(qFromLittleEndian<quint32>(archive.constData()), 0x04034B50u);
        // A DOS date keeps the day in the low 5 bits and the month in the next 4, counting years
        // from 1980. 0x0021 is therefore 1 January 1980, a constant that keeps the output
        // independent of the clock.
        QCOMPARE(qFromLittleEndian<quint16>(archive.constData() + 12), quint16(0x0021));
        QCOMPARE(qFromLittleEndian<quint32>(archive.constData() + 14), Zip::crc32("hello"));
        QCOMPARE(archive.mid(30, 16), model.toUtf8());
        QCOMPARE(archive.mid(46, 5), QByteArray("hello"));
        QCOMPARE(qFromLittleEndian<quint32>(archive.constData() + 51), 0x02014B50u);
        // Offset 42 of a directory header points to the entry's local header, which for the first
        // entry is the start of the file.
        QCOMPARE(qFromLittleEndian<quint32>(archive.constData() + 51 + 42), 0u);
        const char *end = archive.constData() + 113;
        QCOMPARE(qFromLittleEndian<quint32>(end), 0x06054B50u);
        QCOMPARE(qFromLittleEndian<quint16>(end + 10), quint16(1));
        // Directory size, then directory offset: 46 + 16 = 62 bytes, starting at 51.
        QCOMPARE(qFromLittleEndian<quint32>(end + 12), 62u);
        QCOMPARE(qFromLittleEndian<quint32>(end + 16), 51u);
        QCOMPARE(Zip::stored({}).size(), 22);
        // The same input must give the same bytes on every call.
        QCOMPARE(Zip::stored({{model, "hello"}, {"b", "x"}}),
            Zip::stored({{model, "hello"}, {"b", "x"}}));
    }

    // An entry handed over in pieces gets its checksum and size once the pieces are out; the
    // archive is the same as with each entry whole, whatever the pieces.
    void streamedEntriesGiveTheSameBytes_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        // A repeatable pattern of varied bytes, so lost or reordered pieces would alter the
        // content, which a run of zeros could hide.
        QByteArray big(70'000, '\0');
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char((i * 7919) >> 3);
        QTest::newRow("no piece") << QList<QByteArray> {};
        QTest::newRow("one empty piece") << QList<QByteArray> {QByteArray()};
        QTest::newRow("one piece") << QList<QByteArray> {"hello"};
        QTest::newRow("empty pieces between")
            << QList<QByteArray> {"he", QByteArray(), "llo", QByteArray()};
        QTest::newRow("large pieces") << QList<QByteArray> {big, "middle", big.left(12'345)};
    }

    void streamedEntriesGiveTheSameBytes()
    {
        QFETCH(QList<QByteArray>, pieces);
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        ZipStream zip(&buffer, QStringLiteral("streamed.zip"));
        // The streamed entry sits between two others, so a wrong size would also shift the offset
        // recorded for the entry after it and break the comparison.
        zip.add(QStringLiteral("before"), "first");
        zip.addStreamed(model, [&](const ZipStream::Writer &write) {
            for (const QByteArray &piece : pieces)
                write(piece);
        });
        zip.addStreamed(
            QStringLiteral("after"), [](const ZipStream::Writer &write) { write("last"); });
        // The directory and end record have to be out before the buffer can equal a complete
        // archive.
        zip.finish();
        QCOMPARE(buffer.data(),
            Zip::stored({{QStringLiteral("before"), "first"}, {model, pieces.join()},
                {QStringLiteral("after"), "last"}}));
        QCOMPARE(ZipArchive(buffer.data()).read(model), pieces.join());
    }

    void ownArchivesReadBackHereAndInPeers()
    {
        QByteArray big(300'000, '\0');
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char((i * 7919) >> 3);
        const QList<Zip::Entry> entries {{QStringLiteral("[Content_Types].xml"), "<Types/>"},
            {QStringLiteral("_rels/.rels"), QByteArray()}, {model, big}};
        const QByteArray archive = Zip::stored(entries);
        const ZipArchive opened(archive);
        // names() is sorted by character code, not by position in the archive: '3' comes before
        // '[', and '[' before '_'.
        QCOMPARE(opened.names(),
            (QStringList {"3D/3dmodel.model", "[Content_Types].xml", "_rels/.rels"}));
        for (const Zip::Entry &entry : entries) {
            QCOMPARE(opened.read(entry.first), entry.second);
            // A piece of 7 does not divide 300,000: 42,857 full pieces leave 1 byte, so the short
            // last read is covered too.
            QCOMPARE(streamed(opened, entry.first, 7), entry.second);
        }
        // Local headers come in input order, followed by the directory in the same order.
        QVERIFY(archive.indexOf("[Content_Types]") < archive.indexOf("_rels"));
        QVERIFY(archive.indexOf("_rels") < archive.indexOf("3D/3dmodel"));
        QCOMPARE(opened.entries().value(QStringLiteral("[Content_Types].xml")).offset, 0);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("own.3mf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive);
        // Closing flushes QFile's buffer, without which the other programs could see an incomplete
        // archive.
        file.close();
        QString error = PeerPrograms::run(QStringLiteral("unzip"), {QStringLiteral("-tq"), path});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A failed assert makes Python exit with an error. infolist() follows directory order, so
        // the expected names are in input order here, unlike those from names().
        const QString check
            = QStringLiteral("import sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1])\n"
                             "assert z.testzip() is None\n"
                             "assert [i.filename for i in z.infolist()] == "
                             "['[Content_Types].xml', '_rels/.rels', '3D/3dmodel.model']\n"
                             "assert len(z.read('3D/3dmodel.model')) == 300000\n");
        error = PeerPrograms::run(QStringLiteral("python3"), {QStringLiteral("-c"), check, path});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void writerRefusesWhatTheFieldsCannotHold()
    {
        // One more than a 16-bit count can hold. All entries share the name "a", which the writer
        // accepts; the reader refuses duplicates, as the two-models fixture shows.
        QList<Zip::Entry> many(65'536, Zip::Entry {QStringLiteral("a"), QByteArray()});
        QCOMPARE(failureOf([&] { Zip::stored(many); }),
            QStringLiteral("Cannot write the package. It would hold more than 65,535 files, the "
                           "most a ZIP package holds."));
        many.removeLast();
        QCOMPARE(ZipArchive::maxEntries, 64); // so only the writer's side is checked here
        // With one entry fewer the archive is written. Each empty entry takes 31 bytes locally and
        // 47 in the directory, so the total is 65,535 * 78 + 22 = 5,111,752 bytes.
        QCOMPARE(Zip::stored(many).size(), 65'535 * (30 + 1 + 46 + 1) + 22);
        const QString longName(65'536, QLatin1Char('n'));
        QCOMPARE(failureOf([&] {
            Zip::stored({{longName, QByteArray()}});
        }),
            QStringLiteral("Cannot write the package. An entry name is 65,536 bytes long "
                           "and a ZIP package allows at most 65,535."));
    }

    // Each row pairs a fixture with the exact sentence it must produce. Some faults show on
    // opening and others only when the model is read, so the test wraps both steps in one call.
    void refusesDamagedArchives_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        const auto row = [](const char *name, const QString &message) {
            QTest::newRow(name) << fixture(name) << message;
        };
        row("truncated.3mf", QStringLiteral("Not a 3MF file: it has no end of central directory."));
        row("wrong-crc.3mf",
            QStringLiteral("The 3MF model is damaged: 3D/3dmodel.model does not "
                           "match its checksum."));
        const QString differs = QStringLiteral("Not a 3MF file: 3D/3dmodel.model has a local "
                                               "header that differs from its directory entry.");
        row("local-header-name-differs.3mf", differs);
        row("local-header-method-differs.3mf", differs);
        // The limit is 2^29 bytes, and the fixture claims one byte more.
        row("entry-past-limit.3mf",
            QStringLiteral("The 3MF holds a 536,870,913 byte entry. "
                           "Tolvan reads up to 536,870,912."));
        // Deflate expands by a factor of about 1032 at most, so 276 bytes can give roughly
        // 285,000, far below the claimed 400,000,000.
        row("claims-more-than-deflate-makes.3mf",
            QStringLiteral("The 3MF model is damaged: 3D/3dmodel.model claims 400000000 bytes, "
                           "more than its 276 compressed bytes can expand to."));
        row("expands-to-less.3mf",
            QStringLiteral("The 3MF model is damaged: 3D/3dmodel.model "
                           "did not expand."));
        // Output beyond the claimed size is reported as a checksum mismatch, while too little
        // output has its own sentence in the row above.
        row("expands-to-more.3mf",
            QStringLiteral("The 3MF model is damaged: 3D/3dmodel.model "
                           "does not match its checksum."));
        row("stored-sizes-differ.3mf",
            QStringLiteral("The 3MF model is damaged: "
                           "3D/3dmodel.model expanded to 619 bytes, "
                           "not 620."));
        row("entry-runs-past-file.3mf",
            QStringLiteral("Not a 3MF file: 3D/3dmodel.model runs "
                           "past the file."));
        row("zip64-record-missing.3mf",
            QStringLiteral("Not a 3MF file: its ZIP64 directory is "
                           "missing."));
        row("negative-size.3mf", QStringLiteral("Not a 3MF file: an entry has a negative size."));
        row("too-many-entries.3mf",
            QStringLiteral("The 3MF holds 65 files. Tolvan reads up to "
                           "64."));
        row("two-models.3mf",
            QStringLiteral("This 3MF cannot be read: it holds two files called "
                           "3D/3dmodel.model."));
        row("encrypted.3mf",
            QStringLiteral("This 3MF cannot be read: 3D/3dmodel.model is "
                           "encrypted."));
        row("method-12.3mf",
            QStringLiteral("This 3MF cannot be read: 3D/3dmodel.model uses "
                           "compression method 12."));
    }

    void refusesDamagedArchives()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        const QByteArray data = PeerPrograms::readAll(path);
        // Reports the path when a fixture is missing or empty, which is clearer than a mismatched
        // sentence below.
        QVERIFY2(!data.isEmpty(), qPrintable(path));
        QCOMPARE(failureOf([&] { ZipArchive(data).read(model); }), message);
        // Read in pieces, the entry fails with the same sentence, whatever the pieces' size.
        for (const qsizetype piece : {1, 100, 1 << 20})
            QCOMPARE(failureOf([&] { streamed(ZipArchive(data), model, piece); }), message);
        // Every shorter cut of a damaged archive fails with a sentence too, never a crash.
        for (qsizetype size = 0; size < data.size(); ++size) {
            // An empty string from failureOf means that nothing failed. The cuts start at zero
            // bytes, so empty input is covered as well.
            QVERIFY(!failureOf([&] { ZipArchive(data.left(size)).read(model); }).isEmpty());
            QVERIFY(
                !failureOf([&] { streamed(ZipArchive(data.left(size)), model, 64); }).isEmpty());
        }
    }

    void refusesOpeningEarly_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        // One byte short of the 22-byte end record, the smallest possible archive. The next row
        // has the length but no signature.
        QTest::newRow("21 bytes") << QByteArray(21, 'P')
                                  << QStringLiteral("Not a 3MF file: it is shorter than an archive "
                                                    "header.");
        QTest::newRow("22 zeros") << QByteArray(22, '\0')
                                  << QStringLiteral("Not a 3MF file: it has no end of central "
                                                    "directory.");
        QByteArray outside = Zip::stored({});
        // An empty archive is only its 22-byte end record, so a directory offset of 23 lies one
        // byte beyond the end of the file.
        qToLittleEndian<quint32>(23, outside.data() + 16);
        QTest::newRow("directory past the end")
            << outside << QStringLiteral("Not a 3MF file: its directory starts outside the file.");
        QByteArray truncated = Zip::stored({{model, "x"}});
        // Twelve bytes before the end is offset 10 of the end record, the entry count. It now
        // promises two headers where the directory holds one.
        qToLittleEndian<quint16>(2, truncated.data() + truncated.size() - 12);
        QTest::newRow("fewer headers than counted")
            << truncated << QStringLiteral("Not a 3MF file: its directory is truncated.");
        // The writer allows names up to 65,535 bytes, but the reader turns this one away on
        // opening, with the same sentence as for a name that leaves the file.
        QTest::newRow("1025-byte name")
            << Zip::stored({{QString(1025, QLatin1Char('n')), "x"}})
            << QStringLiteral("Not a 3MF file: an entry name or comment runs past the file.");
        // 536,870,913 still fits 32 bits, so this row goes through the plain size fields; the next
        // goes through the ZIP64 extra.
        QTest::newRow("entry one past the limit")
            << directoryOnly(10, ZipArchive::maxEntry + 1)
            << ThreeMFError::entryTooLarge(ZipArchive::maxEntry + 1).message();
        // Here the compressed size is the one too large: 5 * 2^30 = 5,368,709,120. The cast comes
        // before the shift because the result does not fit an int.
        QTest::newRow("zip64 entry past the limit") << directoryOnly(
            qint64(5) << 30, 10) << ThreeMFError::entryTooLarge(qint64(5) << 30).message();
    }

    void refusesOpeningEarly()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        // The braces matter: ZipArchive(data); as a statement would declare a new variable called
        // data instead of opening the fetched bytes.
        QCOMPARE(failureOf([&] { ZipArchive {data}; }), message);
    }

    void opensAtTheLimits()
    {
        // Opening judges the directory alone. This archive has no local header, and its stored
        // entry has sizes that disagree, yet it opens because nothing is read from it.
        const ZipArchive largest(directoryOnly(10, ZipArchive::maxEntry));
        QCOMPARE(largest.entries().value(QStringLiteral("x")).uncompressed, ZipArchive::maxEntry);
        QList<Zip::Entry> entries;
        for (int i = 0; i < 64; ++i)
            entries.append({QStringLiteral("part%1").arg(i), QByteArray::number(i)});
        // 64 entries is exactly ZipArchive::maxEntries; the fixture with 65 is refused.
        const ZipArchive full(Zip::stored(entries));
        QCOMPARE(full.names().size(), 64);
        QCOMPARE(full.read(QStringLiteral("part63")), QByteArray("63"));
        // An archive without entries is valid and simply has no names.
        QCOMPARE(ZipArchive(Zip::stored({})).names(), QStringList());
    }

    void findsTheLastEndRecordWithinTheComment()
    {
        QByteArray archive = Zip::stored({{model, "x"}});
        // The last two bytes of the end record give the comment length. At 65,535 the record
        // starts 65,557 bytes before the end of the file, the farthest back a reader has to
        // search.
        qToLittleEndian<quint16>(65'535, archive.data() + archive.size() - 2);
        QByteArray comment(65'535, 'c');
        QCOMPARE(ZipArchive(archive + comment).names(), QStringList {model});
        // An end record inside the comment, highest in the file, is the one taken.
        comment.replace(comment.size() - 22, 4, "PK\x05\x06");
        // Zeroing the other 18 bytes makes this a complete end record with no entries and no
        // comment, ending exactly at the end of the file. The empty name list below shows that it
        // won over the real one.
        comment.replace(comment.size() - 18, 18, QByteArray(18, '\0'));
        QCOMPARE(ZipArchive(archive + comment).names(), QStringList());
    }

    void takesCountAndOffsetFromTheZip64Record()
    {
        QByteArray archive = Zip::stored({{model, "x"}, {QStringLiteral("b"), "y"}});
        const qsizetype endAt = archive.size() - 22;
        const quint32 directory = qFromLittleEndian<quint32>(archive.constData() + endAt + 16);
        QByteArray record(56, '\0');
        qToLittleEndian<quint32>(0x06064B50, record.data());
        // Offset 32 of the ZIP64 record is the total entry count and offset 48 the directory
        // offset.
        qToLittleEndian<quint64>(1, record.data() + 32); // one entry, though the end says two
        qToLittleEndian<quint64>(directory, record.data() + 48);
        QByteArray locator(20, '\0');
        qToLittleEndian<quint32>(0x07064B50, locator.data());
        // The locator points to the record, which will start at endAt because both are inserted
        // there.
        qToLittleEndian<quint64>(quint64(endAt), locator.data() + 8);
        // The order is fixed: record, locator, end record. The locator must come directly before
        // the end record, since it is found by stepping back 20 bytes from it.
        archive.insert(endAt, record + locator);
        // Only the first header is taken, so the record's count of one overrides the two in the
        // end record, even though the latter is not set to the ZIP64 marker.
        QCOMPARE(ZipArchive(archive).names(), QStringList {model});
    }

    void readsEntriesAndKeepsTheArchiveUsable()
    {
        QByteArray archive = Zip::stored({{QStringLiteral("b"), "bad"}, {QStringLiteral("a"), ""},
            {QStringLiteral("C"), "fine"}});
        // The content starts at 31, after the 30-byte header and the one-byte name. The stored
        // checksum still belongs to "bad", so "Bad" no longer matches it.
        archive[30 + 1] = 'B'; // flip a byte of the first entry's content
        const ZipArchive opened(archive);
        // Opening succeeds because checksums are compared only on reading. Capitals sort before
        // small letters, and lookup respects case.
        QCOMPARE(opened.names(), (QStringList {"C", "a", "b"}));
        QVERIFY(opened.contains(QStringLiteral("C")));
        QVERIFY(!opened.contains(QStringLiteral("c")));
        QCOMPARE(failureOf([&] { opened.read(QStringLiteral("b")); }),
            QStringLiteral("The 3MF model is damaged: b does not match its checksum."));
        QCOMPARE(failureOf([&] { opened.read(QStringLiteral("c")); }),
            QStringLiteral("The 3MF has no c."));
        // The two failed reads above leave the archive object intact, and its other entries can
        // still be read.
        QCOMPARE(opened.read(QStringLiteral("C")), QByteArray("fine"));
        QCOMPARE(opened.read(QStringLiteral("a")), QByteArray());

        // An empty deflate entry with CRC 0 reads as empty without decoding anything.
        QByteArray deflated = Zip::stored({{QStringLiteral("e"), QByteArray()}});
        // The method is recorded twice, at offset 8 of the local header and offset 10 of the
        // directory header, which starts at 31 after header and name. Both must change, or the
        // entry is refused because its headers differ.
        qToLittleEndian<quint16>(8, deflated.data() + 8);
        qToLittleEndian<quint16>(8, deflated.data() + 31 + 10);
        QCOMPARE(ZipArchive(deflated).read(QStringLiteral("e")), QByteArray());
        QCOMPARE(streamed(ZipArchive(deflated), QStringLiteral("e"), 16), QByteArray());
    }

    // A deflated entry streams out as it reads whole, in any size of piece.
    void streamsDeflatedEntries_data()
    {
        QTest::addColumn<qsizetype>("piece");
        QTest::newRow("one byte") << qsizetype(1);
        QTest::newRow("odd size") << qsizetype(1000);
        QTest::newRow("larger than the entry") << qsizetype(1 << 20);
    }

    void streamsDeflatedEntries()
    {
        QFETCH(qsizetype, piece);
        const ZipArchive archive(PeerPrograms::readAll(fixture("tetrahedron-zip64-deflate.3mf")));
        // Makes sure the fixture really is deflated, so the test cannot pass by way of the stored
        // path.
        QCOMPARE(archive.entries().value(model).method, 8);
        const QByteArray whole = archive.read(model);
        // Without this check, two equally wrong results, such as two empty ones, would compare as
        // equal.
        QVERIFY(whole.contains("<vertex"));
        QCOMPARE(streamed(archive, model, piece), whole);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output is included here, after the full
// class definition it needs.
TOLVAN_TEST_MAIN(ZipTest)
#include "tst_zip.moc"
