/*
 * Checks how picked files are copied into a project's docs/agent/uploads folder, which paths count
 * as copies there, when a copy may be deleted and how pictures become chat turns. Every test
 * builds its own Place, a temporary folder tree, so files and links made for one data row cannot
 * reach the next. The usual path is to pick a file, hand it to AttachmentStore::add with a script
 * path, and compare the returned AgentAttachment or the refusal text. Symbolic links that lead out
 * of the project come back in many tests, since following one would read, write or delete files
 * elsewhere.
 */
#include "RecordsPrint.h"
#include "TestErrors.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/AttachmentStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// A project folder P with its scripts, beside a folder of picked files and one outside both.
struct Place
{
    // Stays first, because the paths below are built from it and members are initialised in
    // declaration order. Its destructor removes the whole tree when the test or row ends.
    QTemporaryDir root;
    QString project = root.filePath(QStringLiteral("P"));
    // No test writes the scripts themselves. Only their paths are used, to tell the store which
    // project a call is about.
    QString script = project + QStringLiteral("/src/main.scad");
    QString other = project + QStringLiteral("/src/gear.scad");
    QString uploads = project + QStringLiteral("/docs/agent/uploads");
    QString picked = root.filePath(QStringLiteral("picked"));
    QString outside = root.filePath(QStringLiteral("outside"));
    // A script the store must treat as having no project: add has to refuse it and holds has to
    // answer no.
    QString loose = root.filePath(QStringLiteral("loose/part.scad"));

    Place()
    {
        // The uploads folder is not made here. So add has to make it on first use, and a test can
        // first put a file or a link in its way.
        QDir().mkpath(project + QStringLiteral("/src"));
        QDir().mkpath(picked);
        QDir().mkpath(outside);
    }

    // "U", "P" and "O" at the start of a row's path stand for uploads, the project and outside.
    QString expand(const QString &path) const
    {
        // Only the part before the first slash is compared, and the rest keeps its slash:
        // "U/sub/a.png" gives "U" and "/sub/a.png". A bare "U" leaves the rest empty and so gives
        // the uploads folder itself.
        const QString first = path.section(QLatin1Char('/'), 0, 0);
        const QString rest = path.mid(first.size());
        if (first == u"U")
            return uploads + rest;
        if (first == u"P")
            return project + rest;
        if (first == u"O")
            return outside + rest;
        // Anything else passes unchanged, which the relative row and the empty row of holds_data
        // rely on.
        return path;
    }

    QString pick(const QString &name, const QByteArray &bytes) const
    {
        const QString path = picked + QLatin1Char('/') + name;
        // A failed write gives an empty path rather than the path of a file that is not there.
        return TestFiles::write(path, bytes) ? path : QString();
    }
};

QByteArray png()
{
    // Width and height differ, so the size check in imageTurns would notice a picture that was
    // turned or made square.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

AgentMessage carrying(const QList<AgentAttachment> &attachments)
{
    AgentMessage message = AgentMessage::user(QStringLiteral("see"));
    message.attachments = attachments;
    return message;
}

bool link(const QString &target, const QString &at)
{
    // QFile::link makes no folders, so the parents must come first. For Place::uploads this leaves
    // docs and agent as real folders and makes only the last part a link. The target need not
    // exist, which the dangling cases use.
    QDir().mkpath(QFileInfo(at).absolutePath());
    return QFile::link(target, at);
}

} // namespace

class AttachmentStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesTakeFreeNames_data()
    {
        // QTest calls this function to fill the table, then runs the test of the same name once
        // per row. Each entry in copies is the file name expected from one more add of the same
        // picked file.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("copies");
        QTest::newRow("extension")
            << "photo.png" << QStringList {"photo.png", "photo-2.png", "photo-3.png"};
        QTest::newRow("no extension") << "Makefile" << QStringList {"Makefile", "Makefile-2"};
        // The number goes before the last extension only: "archive.tar" and ".gz" become
        // "archive.tar-2.gz".
        QTest::newRow("two dots split at the last")
            << "archive.tar.gz" << QStringList {"archive.tar.gz", "archive.tar-2.gz"};
        // The dot opens the name, so all of ".env" is the stem and the number goes at its end, not
        // in front of the dot as "-2.env".
        QTest::newRow("hidden name has no extension") << ".env" << QStringList {".env", ".env-2"};
        // Nothing follows the dot, so there is no extension to keep last and the number goes after
        // the whole name.
        QTest::newRow("trailing dot") << "odd." << QStringList {"odd.", "odd.-2"};
    }

    void copiesTakeFreeNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, copies);
        const Place place;
        const QByteArray bytes = "some bytes of " + name.toUtf8();
        const QString picked = place.pick(name, bytes);
        QStringList made;
        // Each pass adds the same file again. For photo.png, pass 0 uses main.scad and gets
        // photo.png, pass 1 uses gear.scad and gets photo-2.png, pass 2 uses main.scad again and
        // gets photo-3.png. A count kept per script would give photo.png twice.
        for (qsizetype index = 0; index < copies.size(); ++index) {
            // Every script of a project shares its uploads folder.
            const QString script = index % 2 ? place.other : place.script;
            const AgentAttachment attachment = AttachmentStore::add(picked, script);
            // The name stays the one the user picked, even when the copy on disk got a number.
            // Only the path tells two copies apart.
            QCOMPARE(attachment.name, name);
            QCOMPARE(QFileInfo(attachment.path).absolutePath(), place.uploads);
            QCOMPARE(TestFiles::read(attachment.path), bytes);
            QCOMPARE(attachment.bytes, bytes.size());
            made.append(QFileInfo(attachment.path).fileName());
        }
        QCOMPARE(made, copies);
        // The picked file must survive with its content: add copies, it does not move.
        QCOMPARE(TestFiles::read(picked), bytes);
    }

    void aDanglingLinkTakesItsName()
    {
        const Place place;
        // The link holds the name a.txt in uploads while its target does not exist. An existence
        // check that follows links reports such a name as free.
        QVERIFY(link(place.outside + QStringLiteral("/gone"), place.uploads + "/a.txt"));
        const AgentAttachment attachment
            = AttachmentStore::add(place.pick(QStringLiteral("a.txt"), "x"), place.script);
        QCOMPARE(attachment.path, place.uploads + QStringLiteral("/a-2.txt"));
        // Writing through the link would have created this file outside the project, so its
        // absence shows that the copy went elsewhere.
        QVERIFY(!QFileInfo::exists(place.outside + QStringLiteral("/gone")));
    }

    void typesComeFromTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("mimeType");
        // The kinds go through the table as int, and the test casts the attachment's kind the same
        // way before comparing.
        const int image = int(AgentAttachment::Kind::image);
        const int file = int(AgentAttachment::Kind::file);
        // The cap is inclusive: 2'097'152 bytes, which is 2 × 1024 × 1024, still passes, and the
        // next row with one byte more is refused.
        QTest::newRow("pdf at the cap")
            << "report.pdf" << qint64(2'097'152) << QString() << file << "application/pdf";
        // The text rounds to whole megabytes, so a file just past the cap shows the same number as
        // the limit. The kind and the empty type in a refused row are not compared, because the
        // test returns before it reaches them.
        QTest::newRow("pdf past the cap")
            << "report.pdf" << qint64(2'097'153) << "report.pdf is 2 MB. The limit is 2 MB." << file
            << QString();
        QTest::newRow("jpeg at the cap")
            << "big.jpg" << qint64(30'000'000) << QString() << image << "image/jpeg";
        // A megabyte in the text is a million bytes: 30'000'001 shows as 30, where units of
        // 1'048'576 would show 29.
        QTest::newRow("jpeg past the cap")
            << "big.jpg" << qint64(30'000'001) << "big.jpg is 30 MB. The limit is 30 MB." << image
            << QString();
        // The kind decides the cap. At 5'000'000 bytes this passes as a picture, though a file of
        // that size would be refused.
        QTest::newRow("picture bigger than a file may be")
            << "scan.png" << qint64(5'000'000) << QString() << image << "image/png";
        QTest::newRow("capital extension")
            << "PHOTO.PNG" << qint64(100) << QString() << image << "image/png";
        QTest::newRow("svg is a picture")
            << "logo.svg" << qint64(100) << QString() << image << "image/svg+xml";
        // A name the type lookup does not know falls back to the general binary type and counts as
        // a file, so the smaller cap applies, as the row after this one shows.
        QTest::newRow("unknown extension")
            << "data.qqzz" << qint64(100) << QString() << file << "application/octet-stream";
        QTest::newRow("unknown extension past the file cap")
            << "data.qqzz" << qint64(3'000'000) << "data.qqzz is 3 MB. The limit is 2 MB." << file
            << QString();
        // The type hangs on the extension alone, so a well-known whole name such as Makefile gets
        // the general type too.
        QTest::newRow("no extension, though the whole name is known")
            << "Makefile" << qint64(100) << QString() << file << "application/octet-stream";
        QTest::newRow("text") << "notes.txt" << qint64(100) << QString() << file << "text/plain";
        QTest::newRow("script") << "part.scad" << qint64(100) << QString() << file
                                << "application/x-openscad";
    }

    void typesComeFromTheName()
    {
        QFETCH(QString, name);
        QFETCH(qint64, bytes);
        QFETCH(QString, refusal);
        QFETCH(int, kind);
        QFETCH(QString, mimeType);
        const Place place;
        const QString picked = place.picked + QLatin1Char('/') + name;
        // Only the length matters here. No row holds a real picture or document, so a type taken
        // from the content would not match the table.
        QVERIFY(TestFiles::makeSparse(picked, bytes));
        if (!refusal.isEmpty()) {
            QCOMPARE(TestErrors::failureOf([&] { AttachmentStore::add(picked, place.script); }),
                refusal);
            // A refused file must leave nothing behind, not even a partial copy. The check also
            // holds when the uploads folder was never made.
            QVERIFY(QDir(place.uploads).isEmpty());
            return;
        }
        const AgentAttachment attachment = AttachmentStore::add(picked, place.script);
        QCOMPARE(int(attachment.kind), kind);
        QCOMPARE(attachment.mimeType, mimeType);
        QCOMPARE(attachment.bytes, bytes);
        // The size is read from the copy on disk as well, so a copy cut short would fail even if
        // the attachment reported the right number.
        QCOMPARE(QFileInfo(attachment.path).size(), bytes);
    }

    void theContentIsNotLookedAt()
    {
        const Place place;
        // A picture named as text is a file; text named as a picture is a picture.
        const AgentAttachment picture
            = AttachmentStore::add(place.pick(QStringLiteral("notes.txt"), png()), place.script);
        QCOMPARE(picture.kind, AgentAttachment::Kind::file);
        const AgentAttachment text = AttachmentStore::add(
            place.pick(QStringLiteral("notes.png"), "just words"), place.script);
        // Plain words named as a picture are accepted at this stage. The mistake shows only when
        // the picture is decoded, which imageTurns covers with a file of the same name.
        QCOMPARE(text.kind, AgentAttachment::Kind::image);
        QCOMPARE(text.mimeType, QStringLiteral("image/png"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("loose");
        QTest::addColumn<QString>("refusal");
        // The picked file is always called gone.txt, so each refusal can be written out in full.
        // The rows also fix the order of the checks: a file that is empty or too large is refused
        // for that before the missing project is mentioned.
        QTest::newRow("missing") << "missing" << false << "gone.txt is not there any more.";
        // The link itself is there but its target is not, and the user gets the same answer as for
        // a missing file.
        QTest::newRow("dangling link") << "dangling" << false << "gone.txt is not there any more.";
        QTest::newRow("folder") << "folder" << false << "gone.txt is a folder. Pick a file.";
        QTest::newRow("empty") << "empty" << false
                               << "gone.txt is empty, so there is nothing to send.";
        // A pipe reports a size of 0 and so gets the text for an empty file. It has to be refused
        // before it is opened, since opening a pipe to read waits for a writer and would hang the
        // test.
        QTest::newRow("pipe") << "fifo" << false
                              << "gone.txt is empty, so there is nothing to send.";
        QTest::newRow("empty for a loose script is empty first")
            << "empty" << true << "gone.txt is empty, so there is nothing to send.";
        QTest::newRow("loose script") << "megabyte" << true
                                      << "gone.txt needs a project: what you attach is kept in "
                                         "the project folder.";
        QTest::newRow("too large for a loose script is too large first")
            << "huge" << true << "gone.txt is 3 MB. The limit is 2 MB.";
    }

    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(bool, loose);
        QFETCH(QString, refusal);
        const Place place;
        const QString picked = place.picked + QStringLiteral("/gone.txt");
        if (what == u"dangling")
            QVERIFY(link(place.outside + QStringLiteral("/nothing"), picked));
        if (what == u"folder")
            QVERIFY(QDir().mkpath(picked));
        if (what == u"empty")
            QVERIFY(TestFiles::write(picked, {}));
        if (what == u"fifo")
            QVERIFY(TestFiles::makeFifo(picked));
        // At 1'000'000 bytes the file is below the cap of 2'097'152, so the missing project is the
        // only thing left to refuse. The 3'000'000 bytes of the next case are above it.
        if (what == u"megabyte")
            QVERIFY(TestFiles::makeSparse(picked, 1'000'000));
        if (what == u"huge")
            QVERIFY(TestFiles::makeSparse(picked, 3'000'000));
        const QString script = loose ? place.loose : place.script;
        QCOMPARE(TestErrors::failureOf([&] { AttachmentStore::add(picked, script); }), refusal);
        QVERIFY(!QFileInfo::exists(place.uploads + QStringLiteral("/gone.txt")));
    }

    void uploadsThatCannotBeMade_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("refusal");
        // A plain file named docs stands where a folder is needed, so the system's own reason ends
        // the message.
        QTest::newRow("docs is a file")
            << "file"
            << "Could not make docs/agent/uploads in the project: Not a directory";
        QTest::newRow("uploads is a link out of the project")
            << "link"
            << "Could not make docs/agent/uploads in the project: part of it is a symbolic link.";
        // Here docs is the link, and agent and uploads would be made behind it. Looking only at
        // the last part of the path would miss this, so every part below the project counts.
        QTest::newRow("docs is a link out of the project")
            << "docs link"
            << "Could not make docs/agent/uploads in the project: part of it is a symbolic link.";
    }

    void uploadsThatCannotBeMade()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, refusal);
        const Place place;
        if (obstacle == u"file")
            QVERIFY(TestFiles::write(place.project + QStringLiteral("/docs"), "in the way"));
        if (obstacle == u"link")
            QVERIFY(link(place.outside, place.uploads));
        if (obstacle == u"docs link")
            QVERIFY(link(place.outside, place.project + QStringLiteral("/docs")));
        const QString picked = place.pick(QStringLiteral("a.txt"), "abc");
        const QString failure
            = TestErrors::failureOf([&] { AttachmentStore::add(picked, place.script); });
        QCOMPARE(failure, refusal);
        // The folder behind the links must still be empty: neither the copy nor an agent folder
        // may have been made through them.
        QCOMPARE(
            QDir(place.outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList {});
    }

    void holds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("held");
        QTest::newRow("a copy") << "U/a.png" << true;
        // The answer depends on where the path leads, not on whether a file is there.
        QTest::newRow("a copy not made yet") << "U/later.png" << true;
        QTest::newRow("deeper inside") << "U/sub/a.png" << true;
        QTest::newRow("the folder itself") << "U" << false;
        // The path begins with the same letters as the uploads folder, so a comparison without the
        // closing slash would wrongly accept it.
        QTest::newRow("a sibling with the same start") << "P/docs/agent/uploads2/a.png" << false;
        QTest::newRow("the chat file beside it") << "P/docs/agent/session.json" << false;
        QTest::newRow("the script") << "P/src/main.scad" << false;
        QTest::newRow("outside") << "O/secret.txt" << false;
        // Three steps up from uploads reach the project folder, so this path names main.scad
        // although it begins inside uploads.
        QTest::newRow("climbing out") << "U/../../../src/main.scad" << false;
        QTest::newRow("climbing out and back") << "U/../uploads/a.png" << true;
        // A link counts by its target: this one leads to secret.txt outside, while the next row's
        // link leads to a.png in uploads and is held.
        QTest::newRow("link in uploads to outside") << "U/out.png" << false;
        QTest::newRow("link in uploads to a copy") << "U/same.png" << true;
        QTest::newRow("link to a folder outside") << "U/outdir/secret.txt" << false;
        // Even a path that would name a copy when read from the project folder is refused, since
        // only absolute paths can be held.
        QTest::newRow("relative") << "docs/agent/uploads/a.png" << false;
        QTest::newRow("empty") << "" << false;
    }

    void holds()
    {
        QFETCH(QString, path);
        QFETCH(bool, held);
        const Place place;
        // All files and links are laid out for every row, so a row differs only in the path it
        // asks about.
        QVERIFY(TestFiles::write(place.uploads + QStringLiteral("/a.png"), "a"));
        QVERIFY(TestFiles::write(place.outside + QStringLiteral("/secret.txt"), "s"));
        QVERIFY(link(place.outside + QStringLiteral("/secret.txt"),
            place.uploads + QStringLiteral("/out.png")));
        QVERIFY(link(
            place.uploads + QStringLiteral("/a.png"), place.uploads + QStringLiteral("/same.png")));
        QVERIFY(link(place.outside, place.uploads + QStringLiteral("/outdir")));
        path = place.expand(path);
        QCOMPARE(AttachmentStore::holds(place.script, path), held);
        // Never for a loose script, which has no uploads folder.
        QVERIFY(!AttachmentStore::holds(place.loose, path));
    }

    void holdsNothingWhenUploadsIsALink()
    {
        const Place place;
        QVERIFY(TestFiles::write(place.outside + QStringLiteral("/secret.txt"), "s"));
        // With uploads itself a link, its resolved folder is the outside one. Comparing resolved
        // paths alone would then hold secret.txt, so both spellings of it have to be refused.
        QVERIFY(link(place.outside, place.uploads));
        QVERIFY(!AttachmentStore::holds(place.script, place.uploads + "/secret.txt"));
        QVERIFY(!AttachmentStore::holds(place.script, place.outside + "/secret.txt"));
    }

    void removeDeletesOnlyUnusedCopies_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("a pending copy") << "pending" << true;
        QTest::newRow("already gone") << "gone" << false;
        QTest::newRow("carried by an older message") << "sent" << false;
        QTest::newRow("carried under another spelling") << "spelled" << false;
        QTest::newRow("a file outside uploads") << "outside" << false;
        QTest::newRow("a link in uploads to a file outside") << "link" << false;
        QTest::newRow("for a loose script") << "loose" << false;
    }

    void removeDeletesOnlyUnusedCopies()
    {
        QFETCH(QString, which);
        QFETCH(bool, deleted);
        const Place place;
        AgentAttachment attachment
            = AttachmentStore::add(place.pick(QStringLiteral("a.txt"), "abc"), place.script);
        // A second copy that the thread already carries. It must survive every row, whatever
        // happens to the first.
        const AgentAttachment unrelated
            = AttachmentStore::add(place.pick(QStringLiteral("b.txt"), "def"), place.script);
        QList<AgentMessage> thread {carrying({unrelated}), AgentMessage::assistant("ok")};
        QString script = place.script;
        const QString secret = place.outside + QStringLiteral("/secret.txt");
        QVERIFY(TestFiles::write(secret, "keep me"));
        if (which == u"gone")
            QVERIFY(QFile::remove(attachment.path));
        if (which == u"sent")
            thread.append(carrying({attachment}));
        if (which == u"spelled") {
            AgentAttachment other = attachment;
            // Cleaned up, this is the path of the first copy, so comparing the raw texts would
            // miss that a message still uses it. It goes to the front of the thread, so looking at
            // the latest message alone would miss it too.
            other.path = place.project + QStringLiteral("/docs/./agent/uploads/../uploads/a.txt");
            thread.prepend(carrying({other}));
        }
        if (which == u"outside")
            attachment.path = secret;
        if (which == u"link") {
            // The copy gives way to a link of the same name, so the path looks like one in uploads
            // but leads to the secret file.
            QVERIFY(QFile::remove(attachment.path));
            QVERIFY(link(secret, attachment.path));
        }
        if (which == u"loose")
            script = place.loose;
        // Read after the cases above, because two of them change what the path is or leads to.
        const QString copy = attachment.path;
        AttachmentStore::remove(attachment, script, thread);
        // QFileInfo::exists follows links, so a link whose target is gone would count as deleted
        // without the second test. In the "gone" row the file is missing before remove runs, which
        // is why that row is let through separately.
        QCOMPARE(
            !QFileInfo(copy).exists() && !QFileInfo(copy).isSymLink(), deleted || which == u"gone");
        QCOMPARE(TestFiles::read(secret), QByteArray("keep me"));
        QCOMPARE(TestFiles::read(unrelated.path), QByteArray("def"));
    }

    void imageTurns()
    {
        const Place place;
        const AgentAttachment first
            = AttachmentStore::add(place.pick(QStringLiteral("blue.png"), png()), place.script);
        const AgentAttachment text = AttachmentStore::add(
            place.pick(QStringLiteral("notes.png"), "not a picture"), place.script);
        const AgentAttachment file
            = AttachmentStore::add(place.pick(QStringLiteral("data.txt"), "a file"), place.script);
        // The same name is picked again, so this copy becomes blue-2.png. The two paths let the
        // loop below check that the turns keep the order of the attachments.
        const AgentAttachment second
            = AttachmentStore::add(place.pick(QStringLiteral("blue.png"), png()), place.script);
        const AttachmentStore::ImageTurns result
            = AttachmentStore::imageTurns(carrying({first, text, file, second}));
        // One bad picture does not stop the others: its failure is reported and both blue pictures
        // still become turns. The text file appears in neither list, because only attachments of
        // the image kind are looked at.
        QCOMPARE(result.failures,
            QStringList {QStringLiteral("notes.png could not be read: notes.png is not an image "
                                        "Tolvan can read (JPEG, PNG, HEIC, TIFF).")});
        QCOMPARE(result.turns.size(), 2);
        for (qsizetype index = 0; index < 2; ++index) {
            const ChatTurn &turn = result.turns.at(index);
            const QString path = index == 0 ? first.path : second.path;
            QCOMPARE(turn.role, ChatTurn::Role::user);
            QCOMPARE(turn.text,
                QStringLiteral("The picture at ") + path
                    + QStringLiteral(". Look at it before you answer."));
            QVERIFY(turn.calls.isEmpty() && !turn.callID && !turn.name);
            QVERIFY(turn.image);
            // The copies are PNG files, yet the turn carries JPEG data, so the picture is encoded
            // anew and its type must say so.
            QCOMPARE(turn.image->mimeType, QStringLiteral("image/jpeg"));
            QCOMPARE(turn.image->path, path);
            const QImage decoded
                = QImage::fromData(QByteArray::fromBase64(turn.image->base64.toLatin1()), "JPEG");
            // The encoded picture is decoded again to prove that the data is whole and that a
            // picture this small keeps its size.
            QCOMPARE(decoded.size(), QSize(40, 20));
        }
        const AttachmentStore::ImageTurns none
            = AttachmentStore::imageTurns(AgentMessage::user(QStringLiteral("no pictures")));
        QVERIFY(none.turns.isEmpty() && none.failures.isEmpty());
    }

    void aMissingPictureIsAFailureText()
    {
        const Place place;
        const AgentAttachment gone
            = AttachmentStore::add(place.pick(QStringLiteral("gone.jpg"), png()), place.script);
        // The copy can disappear between add and the moment it is sent. That comes back as text in
        // failures, with no turn for the picture.
        QVERIFY(QFile::remove(gone.path));
        const AttachmentStore::ImageTurns result = AttachmentStore::imageTurns(carrying({gone}));
        QVERIFY(result.turns.isEmpty());
        QCOMPARE(result.failures,
            QStringList {QStringLiteral(
                "gone.jpg could not be read: gone.jpg is empty, so there is nothing to look at.")});
    }
};

// Q_OBJECT stands in a .cpp file here, so the generated moc code has to be included below, after
// the full class.
TOLVAN_TEST_MAIN(AttachmentStoreTest)
#include "tst_attachmentstore.moc"
