/*
 * Checks how a script's text travels from disk into an editing buffer and back. A buffer is built
 * from a path and the text read there, holds it with CR LF folded to LF when that is the file's
 * line ending, and puts the ending back on saving. Tests that touch the disk do so in their own
 * temporary folder, then compare the bytes on disk as well as the buffer. Refused saves are caught
 * by one helper and compared with a copy of the buffer taken just before, so a failure must leave
 * both sides as they were. The last table needs no disk: it hands in the new disk text and checks
 * the verdict.
 */
#include "TolvanTest.h"

#include "ScadTestSupport.h"

#include "WexaCore/Scripts/DiskChange.h"
#include "WexaCore/Scripts/SourceBuffer.h"
#include "WexaCore/Scripts/SourceFile.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace ScadTestSupport;
using LineEnding = SourceBuffer::LineEnding;

namespace {

// Turns the exception of a refused save into a value, so that a test can go on to check its kind,
// its message and the state left behind.
SourceBuffer::Failure saveFailure(SourceBuffer &buffer, qint64 limit)
{
    try {
        buffer.save(limit);
    } catch (const SourceBuffer::Failure &failure) {
        return failure;
    }
    return SourceBuffer::Failure::unwritable(QStringLiteral("<saved without a failure>"));
}

} // namespace

namespace QTest {
// QCOMPARE prints both values through this when they differ. QtTest frees the result with
// delete[], so it has to come from qstrdup and not point into a local string.
template <> char *toString(const DiskChange &change)
{
    QString text;
    // The temporary QDebug writes into the string and is gone at the end of the statement, so the
    // text is complete before it is copied.
    QDebug(&text) << change;
    return qstrdup(qPrintable(text));
}
} // namespace QTest

class SourceBufferTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first LF in the text decides: CR LF if a CR stands right before it, otherwise LF. Later
    // breaks have no say, and a text without any LF counts as LF.
    void lineEndingOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LineEnding>("expected");
        QTest::newRow("no break") << QStringLiteral("cube(1);") << LineEnding::lf;
        QTest::newRow("lone LF only") << QStringLiteral("a\nb\n") << LineEnding::lf;
        QTest::newRow("CR LF first, lone LF later")
            << QStringLiteral("a\r\nb\nc") << LineEnding::crlf;
        QTest::newRow("lone LF first, CR LF later")
            << QStringLiteral("a\nb\r\nc") << LineEnding::lf;
        QTest::newRow("lone CR is no line ending") << QStringLiteral("a\rb\rc") << LineEnding::lf;
        // The CR at index 1 is passed over because no LF follows it. The first LF is at index 4
        // with a CR at index 3, hence CR LF.
        QTest::newRow("lone CR before CR LF") << QStringLiteral("a\rb\r\nc") << LineEnding::crlf;
    }

    void lineEndingOf()
    {
        QFETCH(QString, text);
        QFETCH(LineEnding, expected);
        QCOMPARE(SourceBuffer::lineEndingOf(text), expected);
    }

    // What is on disk after opening a file, editing it and saving.
    void saveKeepsTheFilesLineEnding_data()
    {
        QTest::addColumn<QByteArray>("disk");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("CR LF file, new lines typed with LF")
            << QByteArray("a();\r\nb();\r\n") << QStringLiteral("a();\nb();\n")
            << QStringLiteral("a();\nnew();\nb();\n") << QByteArray("a();\r\nnew();\r\nb();\r\n");
        // Only CR LF pairs are folded and put back. A lone CR stays an ordinary character in the
        // held text, so it must come out of the save as the same single byte.
        QTest::newRow("CR LF file keeps its lone CR")
            << QByteArray("a\r\nb\rc\r\n") << QStringLiteral("a\nb\rc\n")
            << QStringLiteral("a\nb\rc\nd\n") << QByteArray("a\r\nb\rc\r\nd\r\n");
        // The first break is a lone LF, so nothing is folded on opening and the later CR LF stays
        // in the held text as two characters. Saving then adds no CR, and the lines the user did
        // not touch keep their bytes.
        QTest::newRow("LF file keeps a later CR LF")
            << QByteArray("a\nb\r\nc\n") << QStringLiteral("a\nb\r\nc\n")
            << QStringLiteral("a\nb\r\nc\nd\n") << QByteArray("a\nb\r\nc\nd\n");
        QTest::newRow("LF file") << QByteArray("x = 1;\n") << QStringLiteral("x = 1;\n")
                                 << QStringLiteral("x = 2;\n") << QByteArray("x = 2;\n");
    }

    // Follows one file through opening, editing and saving. The held text is checked before the
    // edit, since a wrong fold there could be undone by an equally wrong unfold in the save.
    void saveKeepsTheFilesLineEnding()
    {
        QFETCH(QByteArray, disk);
        QFETCH(QString, held);
        QFETCH(QString, edited);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("main.scad"));
        QVERIFY(TestFiles::write(path, disk));

        SourceBuffer buffer(path, SourceFile::read(path, SourceFile::limit));
        QCOMPARE(buffer.text, held);
        QCOMPARE(buffer.saved, held);
        // Unfolding the saved text has to give back the exact bytes that were read, before any
        // edit is made.
        QCOMPARE(buffer.savedDiskText().toUtf8(), disk);
        buffer.text = edited;
        QVERIFY(buffer.isDirty());
        buffer.save(SourceFile::limit);
        QCOMPARE(TestFiles::read(path), saved);
        // A save moves the saved text up to the edited one, which is what ends the dirty state.
        QCOMPARE(buffer.saved, edited);
        QVERIFY(!buffer.isDirty());
        // Reading gives the disk form, with CR LF still in it. The folding belongs to the buffer,
        // not to the reader.
        QCOMPARE(SourceFile::read(path, SourceFile::limit), QString::fromUtf8(saved));
    }

    // "é" is 2 bytes in UTF-8 and each break 2 bytes on a CR LF disk: 8 bytes in all.
    void saveLimitCountsTheDiskForm()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("main.scad"));
        QVERIFY(TestFiles::write(path, "a\r\n"));
        SourceBuffer buffer(path, SourceFile::read(path, SourceFile::limit));
        // Held with LF this is only 6 bytes in UTF-8 and 5 characters, so a limit of 7 would let
        // it through if either of those were counted.
        buffer.text = QStringLiteral("é\nab\n");

        const SourceBuffer before = buffer;
        const SourceBuffer::Failure failure = saveFailure(buffer, 7);
        QCOMPARE(failure.kind(), SourceBuffer::Failure::Kind::tooLarge);
        QCOMPARE(failure.size(), 8);
        QCOMPARE(failure.limit(), 7);
        // The size is checked before anything changes: the edit is still there and still unsaved,
        // and the old file is still on disk.
        QCOMPARE(buffer, before);
        QCOMPARE(TestFiles::read(path), QByteArray("a\r\n"));

        // The limit is inclusive: 8 bytes pass a limit of 8.
        buffer.save(8);
        QCOMPARE(TestFiles::read(path), QByteArray("\xc3\xa9\r\nab\r\n"));
    }

    // The file on disk changed into something the editor could never have shown: saving over
    // it would lose it unseen, so the save is refused and the file stays as it is.
    void saveNeverReplacesAFileItCannotReadBack_data()
    {
        QTest::addColumn<QByteArray>("disk");
        QTest::addColumn<QString>("message");
        // The byte E9 opens a three-byte sequence in UTF-8, but a space follows it, so the file
        // cannot be decoded.
        QTest::newRow("not UTF-8")
            << QByteArray("caf\xe9 = 1;\n")
            << QStringLiteral("Cannot save main.scad: the file on disk has changed into one Tolvan "
                              "cannot read, and saving would replace it. Cannot read main.scad. "
                              "It is not valid UTF-8 text.");
        // 1536 bytes are 1.5 KB and shown as 1 KB, because kilobytes are rounded down. The limit
        // of 1023 is below 1024 and so is shown in bytes.
        QTest::newRow("too large")
            << QByteArray(1536, 'x')
            << QStringLiteral("Cannot save main.scad: the file on disk has changed into one Tolvan "
                              "cannot read, and saving would replace it. Cannot read main.scad. "
                              "It is 1 KB, larger than the 1023 bytes a script may be.");
    }

    // The buffer is opened on a readable file, which is then overwritten behind its back. A save
    // therefore has to look at what is on disk now and cannot rely on the reading made at opening.
    void saveNeverReplacesAFileItCannotReadBack()
    {
        QFETCH(QByteArray, disk);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("main.scad"));
        QVERIFY(TestFiles::write(path, "x = 1;\n"));
        SourceBuffer buffer(path, SourceFile::read(path, 1023));
        buffer.text = QStringLiteral("x = 2;\n");
        QVERIFY(TestFiles::write(path, disk));

        const SourceBuffer before = buffer;
        // The new text is 7 bytes and well within 1023, so the refusal can come only from the file
        // on disk, which is held to the same limit.
        const SourceBuffer::Failure failure = saveFailure(buffer, 1023);
        QCOMPARE(failure.kind(), SourceBuffer::Failure::Kind::diskUnreadable);
        QCOMPARE(failure.message(), message);
        // The static function gives the same sentence for a failure and a path, so either way of
        // asking shows the user one wording.
        QCOMPARE(SourceBuffer::message(failure, path), message);
        QCOMPARE(TestFiles::read(path), disk);
        QCOMPARE(buffer, before);
    }

    // A missing file is not a refusal, as there is nothing on disk to lose. The buffer's own line
    // ending is used: the text is held as LF and written as CR LF.
    void saveOfAMissingFileWritesIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("main.scad"));
        SourceBuffer buffer(path, QStringLiteral("cube();\r\n"));
        buffer.save(SourceFile::limit);
        QCOMPARE(TestFiles::read(path), QByteArray("cube();\r\n"));
    }

    // Permission bits before and after a save. A save that puts a new file in the old one's place
    // has to carry them over, or a script only its owner could read might become readable to
    // others.
    void saveKeepsAPrivateScriptPrivate_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("after");
        QTest::newRow("owner only") << 0600 << 0600;
        QTest::newRow("shared") << 0644 << 0644;
    }

    void saveKeepsAPrivateScriptPrivate()
    {
        QFETCH(int, mode);
        QFETCH(int, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("main.scad"));
        QVERIFY(TestFiles::write(path, "a();\n"));
        // Set explicitly because the mode of a newly written file depends on the umask of whoever
        // runs the test.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        SourceBuffer buffer(path, SourceFile::read(path, SourceFile::limit));
        buffer.text = QStringLiteral("b();\n");
        buffer.save(SourceFile::limit);
        struct stat info
        {
        };
        QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
        // The mask leaves out the file type, which st_mode holds along with the permission bits.
        QCOMPARE(int(info.st_mode & 0777), after);
        QCOMPARE(TestFiles::read(path), QByteArray("b();\n"));
    }

    // The value picks the setup in the test: "folder" removes the script's folder after opening,
    // while "link" makes the script a link into a folder that was never there.
    void saveIsUnwritable_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("folder gone") << QStringLiteral("folder");
        QTest::newRow("script is a symbolic link to a gone folder") << QStringLiteral("link");
    }

    // Both setups must end in the same failure and the same sentence, with no file or folder made
    // along the way.
    void saveIsUnwritable()
    {
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Gear/src"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/main.scad");
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.scad"));
        QVERIFY(TestFiles::write(elsewhere, "precious();\n"));
        const QString gone = dir.filePath(QStringLiteral("Gone/main.scad"));
        if (why == QLatin1String("link"))
            QVERIFY(QFile::link(gone, path));
        else
            QVERIFY(TestFiles::write(path, "precious();\n"));
        // The text is given directly instead of read from the path, because in the link case there
        // is no file to read.
        SourceBuffer buffer(path, QStringLiteral("precious();\n"));
        buffer.text = QStringLiteral("changed();\n");
        // Removed only now, so that the buffer was opened while its folder still existed.
        if (why == QLatin1String("folder"))
            QVERIFY(QDir(dir.filePath(QStringLiteral("Gear"))).removeRecursively());

        const SourceBuffer before = buffer;
        const SourceBuffer::Failure failure = saveFailure(buffer, SourceFile::limit);
        QCOMPARE(failure.kind(), SourceBuffer::Failure::Kind::unwritable);
        QCOMPARE(failure.message(),
            QStringLiteral("Cannot save main.scad. Check its permissions "
                           "or that its folder still exists."));
        QCOMPARE(buffer, before);
        QCOMPARE(TestFiles::read(elsewhere), QByteArray("precious();\n"));
        // True for the link and false for the removed folder: a save does not bring a missing
        // folder back.
        QCOMPARE(QFileInfo::exists(folder), why == QLatin1String("link"));
        // Nor does it create the file the link names, or that file's folder.
        QVERIFY(!QFileInfo::exists(gone) && !QFileInfo::exists(QFileInfo(gone).path()));
    }

    // A script that is a symbolic link is saved through it: the file it leads to gets the new
    // text, replaced beside itself, and the link stays a link.
    void saveGoesThroughALink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("then");
        // %1 becomes the temporary folder, whose path is not known until the test runs.
        QTest::newRow("absolute link") << QStringLiteral("%1/Shared/gear.scad") << QString();
        // A relative link is resolved from the folder that holds it, Gear/src, so two steps up
        // lead to the temporary folder.
        QTest::newRow("relative link") << QStringLiteral("../../Shared/gear.scad") << QString();
        // Two hops: main.scad leads to latest.scad, and that leads to gear.scad, the second
        // column, beside it. The save has to follow both.
        QTest::newRow("link to a link")
            << QStringLiteral("%1/Shared/latest.scad") << QStringLiteral("gear.scad");
    }

    void saveGoesThroughALink()
    {
        QFETCH(QString, link);
        QFETCH(QString, then);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Gear/src"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Shared"))));
        const QString target = dir.filePath(QStringLiteral("Shared/gear.scad"));
        QVERIFY(TestFiles::write(target, "old();\n"));
        // The private mode is on the target, so it is the target's permissions that the save has
        // to keep.
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0600) == 0);
        if (!then.isEmpty())
            QVERIFY(QFile::link(then, dir.filePath(QStringLiteral("Shared/latest.scad"))));
        const QString path = dir.filePath(QStringLiteral("Gear/src/main.scad"));
        const QString written = link.contains(QLatin1String("%1")) ? link.arg(dir.path()) : link;
        QVERIFY(
            ::symlink(QFile::encodeName(written).constData(), QFile::encodeName(path).constData())
            == 0);
        SourceBuffer buffer(path, SourceFile::read(path, SourceFile::limit));
        buffer.text = QStringLiteral("new();\n");
        buffer.save(SourceFile::limit);
        QVERIFY(!buffer.isDirty());
        QCOMPARE(TestFiles::read(target), QByteArray("new();\n"));
        // The link has to name what it named before. This looks at one hop only, so in the last
        // row the expected path is latest.scad and not gear.scad.
        QCOMPARE(QFileInfo(path).symLinkTarget(),
            QFileInfo(written.startsWith(u'/')
                    ? written
                    : dir.filePath(QStringLiteral("Gear/src/")) + written)
                .absoluteFilePath());
        QVERIFY(QFileInfo(target).isFile() && !QFileInfo(target).isSymLink());
        struct stat info
        {
        };
        QVERIFY(::stat(QFile::encodeName(target).constData(), &info) == 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
        // Nothing is left beside the link or the target.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("Gear/src")))
                     .entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList {QStringLiteral("main.scad")});
    }

    // A link that leads where the user cannot write is refused with a sentence that says so.
    void saveRefusesALinkItCannotWriteThrough()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("main.scad"));
        // Nobody, not even the superuser, creates a file in /proc.
        QVERIFY(QFile::link(QStringLiteral("/proc/version"), path));
        // The text is made up and not read through the link, since the test is only about writing.
        SourceBuffer buffer(path, QStringLiteral("cube();\n"));
        buffer.text = QStringLiteral("sphere();\n");
        const SourceBuffer before = buffer;
        const SourceBuffer::Failure failure = saveFailure(buffer, SourceFile::limit);
        // A kind of its own, apart from a link into a missing folder, which is reported as plainly
        // unwritable. Here the message can name the file that stands in the way.
        QCOMPARE(failure.kind(), SourceBuffer::Failure::Kind::linkUnwritable);
        QCOMPARE(failure.message(),
            QStringLiteral("Cannot save main.scad. It is a symbolic link to “/proc/version”, "
                           "which you cannot write."));
        QCOMPARE(SourceBuffer::message(failure, path), failure.message());
        QCOMPARE(buffer, before);
        QVERIFY(QFileInfo(path).isSymLink());
    }

    void tooLargeMessage()
    {
        // 3145728 is exactly 3 times 1024 times 1024, hence 3 MB with no decimal. The message
        // takes only the file name from the path.
        const auto failure = SourceBuffer::Failure::tooLarge(
            3145728, SourceFile::limit, QStringLiteral("/p/src/main.scad"));
        QCOMPARE(failure.message(),
            QStringLiteral("main.scad would be 3 MB. Tolvan saves scripts up to 2 MB."));
    }

    void changedOnDisk_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("disk");
        QTest::addColumn<DiskChange>("expected");
        const QString path = QStringLiteral("/p/main.scad");
        // The disk text is folded before it is compared, so a file that differs only in its line
        // endings counts as unchanged.
        QTest::newRow("saved text in CR LF on an LF buffer")
            << QStringLiteral("a\nb\n") << QStringLiteral("a\nb\n") << QStringLiteral("a\r\nb\r\n")
            << DiskChange {DiskChange::Unchanged {}};
        // What counts is the disk against the saved text, not against the edited one. Unsaved
        // edits alone are no disk change.
        QTest::newRow("dirty buffer, disk equal to saved")
            << QStringLiteral("a\n") << QStringLiteral("mine\n") << QStringLiteral("a\n")
            << DiskChange {DiskChange::Unchanged {}};
        // With nothing unsaved the new text can be taken over. It is passed on with its CR LF, so
        // its line ending can still be worked out from it.
        QTest::newRow("clean buffer adopts the text as passed in")
            << QStringLiteral("a\n") << QStringLiteral("a\n") << QStringLiteral("b\r\nc\r\n")
            << DiskChange {DiskChange::Adopt {QStringLiteral("b\r\nc\r\n")}};
        // The base is the saved text folded to LF, from "a\r\n" to "a\n". The line ending in the
        // conflict is that of the new disk text, here LF, although the buffer was opened on CR LF.
        QTest::newRow("dirty buffer conflicts")
            << QStringLiteral("a\r\n") << QStringLiteral("mine\n") << QStringLiteral("theirs\n")
            << DiskChange {SourceConflict {path, QStringLiteral("a\n"), QStringLiteral("mine\n"),
                   QStringLiteral("theirs\n"), LineEnding::lf}};
    }

    void changedOnDisk()
    {
        QFETCH(QString, read);
        QFETCH(QString, edited);
        QFETCH(QString, disk);
        QFETCH(DiskChange, expected);
        SourceBuffer buffer(QStringLiteral("/p/main.scad"), read);
        buffer.text = edited;
        const SourceBuffer before = buffer;
        // The call only gives a verdict and leaves the buffer alone, so adopting a text or
        // recording a conflict is up to the caller.
        QCOMPARE(buffer.changed(disk), expected);
        QCOMPARE(buffer, before);
    }
};

// The .moc include that follows has to stay, because the Q_OBJECT class is declared in this source
// file and its generated code must be compiled with it.
TOLVAN_TEST_MAIN(SourceBufferTest)
#include "tst_sourcebuffer.moc"
