/*
 * Checks reading a script from disk, the wording of sizes and failures, and the mapping between
 * text offsets and lines. Reading either returns the decoded text unchanged or throws a failure
 * with a kind and a finished sentence, and the tests compare both. The line functions work in two
 * steps: one lists the offset at which each line starts, and the other looks an offset up in that
 * list. The last test joins the two and walks through a text with mixed breaks.
 */
#include "TolvanTest.h"
#include <sys/stat.h>

#include "ScadTestSupport.h"

#include "WexaCore/Scripts/SourceFile.h"
#include "WexaCore/Scripts/SourceText.h"

#include <QTemporaryDir>

using namespace ScadTestSupport;
using Kind = SourceFile::Failure::Kind;

class SourceFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty file") << QByteArray() << QString();
        // All three kinds of break come back untouched. Whoever needs one form has to fold them
        // afterwards.
        QTest::newRow("line endings as they are")
            << QByteArray("a\r\nb\rc\n") << QStringLiteral("a\r\nb\rc\n");
        // The literal is split because a hex escape takes in as many hex digits as follow. The c
        // of "cube" is one, so in a single literal it would become part of the last escape.
        QTest::newRow("byte-order mark kept") << QByteArray("\xef\xbb\xbf"
                                                            "cube();")
                                              << QStringLiteral("\ufeffcube();");
        QTest::newRow("accents in UTF-8")
            << QByteArray("// caf\xc3\xa9\n") << QStringLiteral("// café\n");
    }

    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("main.scad"));
        QVERIFY(TestFiles::write(path, bytes));
        QCOMPARE(SourceFile::read(path, SourceFile::limit), text);
    }

    // Names in angle brackets are not file contents. They tell the test what to put at the path:
    // nothing, a folder, a FIFO or a link to itself.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("message");
        // Shows the order of the checks: a missing file is reported as missing before any size is
        // compared with the limit.
        QTest::newRow("missing, even with a negative limit")
            << QByteArray("<none>") << qint64(-1) << Kind::missing
            << QStringLiteral("main.scad is gone from that folder. Use Find on the row, or "
                              "remove it from the library.");
        QTest::newRow("Latin-1 accents")
            << QByteArray("// caf\xe9\n") << SourceFile::limit << Kind::unreadable
            << QStringLiteral("Cannot read main.scad. It is not valid UTF-8 text.");
        // A byte over reads as 2 MB, as the limit does: the size is given in bytes.
        QTest::newRow("one byte over the limit")
            << QByteArray(int(SourceFile::limit) + 1, ';') << SourceFile::limit << Kind::tooLarge
            << QStringLiteral("Cannot read main.scad. It is 2097153 bytes, larger than the 2 MB a "
                              "script may be.");
        QTest::newRow("five megabytes")
            << QByteArray(5 * 1024 * 1024, ';') << SourceFile::limit << Kind::tooLarge
            << QStringLiteral(
                   "Cannot read main.scad. It is 5 MB, larger than the 2 MB a script may be.");
        // 3460300 bytes are 3.299999 MB. Megabytes are rounded to the nearest tenth, giving 3.3,
        // where cutting off would give 3.2.
        QTest::newRow("a size with a tenth")
            << QByteArray(3460300, ';') << SourceFile::limit << Kind::tooLarge
            << QStringLiteral(
                   "Cannot read main.scad. It is 3.3 MB, larger than the 2 MB a script may be.");
        // Zero is larger than -1, so under a negative limit even an empty file is too large. The
        // limit is printed as it stands.
        QTest::newRow("an empty file past a negative limit")
            << QByteArray() << qint64(-1) << Kind::tooLarge
            << QStringLiteral("Cannot read main.scad. It is 0 bytes, larger than the -1 bytes a "
                              "script may be.");
        QTest::newRow("a folder") << QByteArray("<folder>") << SourceFile::limit << Kind::unreadable
                                  << QStringLiteral("Cannot read main.scad. It is a folder.");
        // Opening a FIFO for reading normally waits for a writer, and none comes here. The file
        // type has to be found out without such an open, or this row would hang.
        QTest::newRow("a FIFO never blocks the read")
            << QByteArray("<fifo>") << SourceFile::limit << Kind::unreadable
            << QStringLiteral("Cannot read main.scad. It is not a regular file.");
        // Following this link never reaches a file, so a plain check for existence says no. It
        // still must not be reported as missing, because there is an entry at the path.
        QTest::newRow("a link to itself")
            << QByteArray("<loop>") << SourceFile::limit << Kind::unreadable
            << QStringLiteral("Cannot read main.scad. It is a loop of symbolic links.");
    }

    void failures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        QFETCH(Kind, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("main.scad"));
        if (bytes == "<folder>")
            QVERIFY(QDir().mkpath(path));
        else if (bytes == "<fifo>")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (bytes == "<loop>")
            QVERIFY(QFile::link(path, path));
        else if (bytes != "<none>")
            QVERIFY(TestFiles::write(path, bytes));
        try {
            (void)SourceFile::read(path, limit);
            // Ends the test here if the read returned normally. Without it a missing exception
            // would pass, since the checks are all in the handler.
            QFAIL("The read did not fail.");
        } catch (const SourceFile::Failure &failure) {
            QCOMPARE(failure.kind(), kind);
            QCOMPARE(failure.message(), message);
            QCOMPARE(SourceFile::message(failure, path), message);
            // The limit is compared only for the kind whose message quotes it.
            if (kind == Kind::tooLarge)
                QCOMPARE(failure.limit(), limit);
        }
    }

    // The limit is inclusive. Spaces take one byte in UTF-8 and one unit in a QString, so the
    // length of the text can be compared directly with the limit in bytes.
    void exactlyTheLimitReads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.scad"));
        QVERIFY(TestFiles::write(path, QByteArray(int(SourceFile::limit), ' ')));
        QCOMPARE(SourceFile::read(path, SourceFile::limit).size(), SourceFile::limit);
    }

    // The unit changes at 1024 and at 1024 times 1024. Kilobytes are cut to whole numbers,
    // megabytes are rounded to a tenth, and a tenth of zero is left out.
    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << QStringLiteral("0 bytes");
        QTest::newRow("1") << qint64(1) << QStringLiteral("1 byte");
        QTest::newRow("1023") << qint64(1023) << QStringLiteral("1023 bytes");
        QTest::newRow("1024") << qint64(1024) << QStringLiteral("1 KB");
        QTest::newRow("1536 rounds down") << qint64(1536) << QStringLiteral("1 KB");
        // One byte short of a megabyte is 1023.999 KB. Cutting off gives 1023 KB, while rounding
        // would show 1024 KB.
        QTest::newRow("1048575") << qint64(1048575) << QStringLiteral("1023 KB");
        QTest::newRow("1048576") << qint64(1048576) << QStringLiteral("1 MB");
        QTest::newRow("1572864") << qint64(1572864) << QStringLiteral("1.5 MB");
        QTest::newRow("2097152") << qint64(2097152) << QStringLiteral("2 MB");
        // 10.2 MB would be 10695475.2 bytes, so this size is a hair below it and reaches 10.2 only
        // by rounding.
        QTest::newRow("10695475") << qint64(10695475) << QStringLiteral("10.2 MB");
        // 2044724 bytes are 1.9500008 MB, which rounds to 2.0 and loses its zero. One byte less
        // would be just under 1.95 and round to 1.9.
        QTest::newRow("1.95 MB rounds up to whole") << qint64(2044724) << QStringLiteral("2 MB");
    }

    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(SourceFile::size(bytes), text);
    }

    // The list begins with 0 even for an empty text, and each break adds the offset right after
    // it. Offsets count UTF-16 units, as QString does.
    void lineStarts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qsizetype>>("starts");
        QTest::newRow("empty") << QString() << QList<qsizetype> {0};
        QTest::newRow("one character") << QStringLiteral("x") << QList<qsizetype> {0};
        QTest::newRow("LF") << QStringLiteral("ab\ncd") << QList<qsizetype> {0, 3};
        // The breaks end at offsets 4 and 8. The last start equals the length of the text and
        // stands for the empty line after the final break.
        QTest::newRow("CR LF is one break, ends the text")
            << QStringLiteral("ab\r\ncd\r\n") << QList<qsizetype> {0, 4, 8};
        // A lone CR does start a new line here, although it has no part in choosing a file's line
        // ending.
        QTest::newRow("lone CR") << QStringLiteral("a\rb") << QList<qsizetype> {0, 2};
        QTest::newRow("LF CR is two breaks")
            << QStringLiteral("a\n\rb") << QList<qsizetype> {0, 2, 3};
        // The emoji takes offsets 0 and 1 and the LF is at 2, so the next line starts at 3.
        QTest::newRow("surrogate pair counts two units")
            << QStringLiteral("\U0001F600\nx") << QList<qsizetype> {0, 3};
    }

    void lineStarts()
    {
        QFETCH(QString, text);
        QFETCH(QList<qsizetype>, starts);
        QCOMPARE(SourceText::lineStarts(text), starts);
    }

    void lineOfOffset_data()
    {
        QTest::addColumn<QList<qsizetype>>("starts");
        QTest::addColumn<qsizetype>("offset");
        QTest::addColumn<qsizetype>("line");
        const QList<qsizetype> three {0, 5, 10};
        QTest::newRow("0") << three << qsizetype(0) << qsizetype(1);
        QTest::newRow("4") << three << qsizetype(4) << qsizetype(1);
        QTest::newRow("5") << three << qsizetype(5) << qsizetype(2);
        QTest::newRow("9") << three << qsizetype(9) << qsizetype(2);
        QTest::newRow("10") << three << qsizetype(10) << qsizetype(3);
        // Offsets outside the text give no error: too large a one falls on the last line, and a
        // negative one on the first.
        QTest::newRow("past the end") << three << qsizetype(500) << qsizetype(3);
        QTest::newRow("before the start") << three << qsizetype(-3) << qsizetype(1);
        QTest::newRow("one start") << QList<qsizetype> {0} << qsizetype(40) << qsizetype(1);
        QTest::newRow("no starts") << QList<qsizetype> {} << qsizetype(40) << qsizetype(1);
    }

    void lineOfOffset()
    {
        QFETCH(QList<qsizetype>, starts);
        QFETCH(qsizetype, offset);
        QFETCH(qsizetype, line);
        QCOMPARE(SourceText::line(offset, starts), line);
    }

    // Every offset of a text with mixed breaks maps to the line that holds it.
    void lineOfEveryOffset()
    {
        const QString text = QStringLiteral("a\r\nbb\rccc\n\ndd");
        const QList<qsizetype> starts = SourceText::lineStarts(text);
        qsizetype line = 1;
        for (qsizetype at = 0; at < text.size(); ++at) {
            // Because line counts from 1, starts[line] is the start of the next line. The bound is
            // tested first, as there is no next start once the last line is reached.
            if (line < starts.size() && at == starts[line])
                ++line;
            QCOMPARE(SourceText::line(at, starts), line);
        }
        // The loop takes its expected lines from the same list it checks, so a list with starts
        // left out could still agree with itself. The fixed count rules that out.
        QCOMPARE(line, 5);
    }
};

TOLVAN_TEST_MAIN(SourceFileTest)
#include "tst_sourcefile.moc"
