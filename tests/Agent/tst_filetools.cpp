/*
 * Runs list_files, read_file and write_file against a real folder tree, made afresh for each case,
 * and checks the answer, the error, what the host was asked or told, and what is on the disk
 * afterwards. A table row gives a setup in words; the test turns it into files, links and host
 * flags, calls the tool through World, and compares the results once the placeholders are filled
 * in. The files must be in place and the host flags set before the call. Three further tests cover
 * the limits: how many undo copies stay, how many files a listing holds, and how much of a file is
 * read.
 */
#include "AgentFixture.h"

#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/FileTools.h"
#include "WexaCore/Agent/ToolResults.h"
#include "WexaCore/Support/Json.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

using namespace AgentFixture;

// The project file tools and the sandbox they work in, on real files: a project with hidden
// machinery, a picture, a program, and links that lead out of it.
class FileToolsTest : public QObject
{
    Q_OBJECT

private:
    // Adds to the Box project that World has already made, so World must exist first. README.md
    // and src/main.scad appear in the listings but are not written here; they come with World.
    static void furnish(World &world)
    {
        const QString box = world.lib + QStringLiteral("/Box");
        const QString outside = world.folder.path() + QStringLiteral("/outside");
        // These are 13 bytes, 5 + 1 + 6 + 1, and the listings and read_file rows state that
        // number. A change of the text changes them and the expected diffs too.
        TestFiles::write(box + QStringLiteral("/docs/notes.md"), "first\nsecond\n");
        TestFiles::write(box + QStringLiteral("/.git/config"), "[core]\n");
        TestFiles::write(box + QStringLiteral("/node_modules/x.js"), "x\n");
        TestFiles::write(box + QStringLiteral("/.tolvan/undo/old.md"), "old\n");
        // A hidden file in an ordinary folder: the expected listings have no entry from notes, so
        // the leading dot of a file name is enough to leave it out.
        TestFiles::write(box + QStringLiteral("/notes/.scratch.md"), "scratch\n");
        // The length is given because the data ends in two NUL bytes. Without it QByteArray would
        // stop at the first NUL and the file would have 8 bytes, not the 10 the listings expect.
        TestFiles::write(box + QStringLiteral("/pic.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
        TestFiles::write(box + QStringLiteral("/tools/check.sh"), "echo ok\n");
        // The owner's execute bit makes this a program for write_file; the row about check.sh
        // depends on it.
        QFile::setPermissions(box + QStringLiteral("/tools/check.sh"),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        TestFiles::write(outside + QStringLiteral("/secret.txt"), "secret\n");
        // QFile::link takes the target first and the link second. One link leads to a folder, one
        // to a file and one to a name that does not exist, where a plain write would create the
        // file outside the project.
        QFile::link(outside, box + QStringLiteral("/out"));
        QFile::link(outside + QStringLiteral("/secret.txt"), box + QStringLiteral("/leak.md"));
        QFile::link(outside + QStringLiteral("/new.md"), box + QStringLiteral("/dangling.md"));
    }

private Q_SLOTS:
    void fileTools_data()
    {
        // Words such as open, locked or odd in any order; an empty setup leaves no project open.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        // The calls expected at the host, in order. An empty list is a check too: the host was
        // neither asked nor told anything.
        QTest::addColumn<QStringList>("calls");
        // An empty name skips the check of the file's content.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("content");

        // The comparison is on text, so order counts: QJsonObject writes its keys sorted, and the
        // paths go by character code, which puts README.md before docs. The two sizes that depend
        // on World's own files are placeholders.
        const QString files = QStringLiteral(
            R"({"files":[{"bytes":6,"path":"README.md"},{"bytes":13,"path":"docs/notes.md"},)"
            R"({"bytes":10,"path":"pic.png"},{"bytes":$SCADBYTES,"path":"src/main.scad"},)"
            R"({"bytes":$VALUESBYTES,"path":"src/main.values.json"},{"bytes":8,"path":"tools/check.sh"}],"folder":"$LIB/Box"})");
        // Of what furnish adds, .git, node_modules, .tolvan, notes/.scratch.md and the three links
        // must be absent from the answer.
        QTest::newRow("list_files of the open project skips machinery and links out")
            << "open"
            << "list_files"
            << "{}" << files << "" << QStringList {} << ""
            << "";
        // The odd setup adds one entry, latin.md with 5 bytes. The text need not be valid UTF-8 to
        // be listed, but the entry must be a regular file.
        QTest::newRow("list_files leaves out a FIFO, link loops and dangling links")
            << "open odd"
            << "list_files"
            << "{}"
            << R"({"files":[{"bytes":6,"path":"README.md"},{"bytes":13,"path":"docs/notes.md"},)"
               R"({"bytes":5,"path":"latin.md"},{"bytes":10,"path":"pic.png"},)"
               R"({"bytes":$SCADBYTES,"path":"src/main.scad"},{"bytes":$VALUESBYTES,"path":"src/main.values.json"},)"
               R"({"bytes":8,"path":"tools/check.sh"}],"folder":"$LIB/Box"})"
            << "" << QStringList {} << ""
            << "";
        // No project is open here, so the folder argument alone decides. The answer gives the
        // folder without the "/./", and the path is relative to that folder, not to the project:
        // notes.md, not docs/notes.md.
        QTest::newRow("list_files of a project folder of the library")
            << ""
            << "list_files"
            << R"({"folder":"$LIB/Box/./docs"})"
            << R"({"files":[{"bytes":13,"path":"notes.md"}],"folder":"$LIB/Box/docs"})"
            << "" << QStringList {} << ""
            << "";
        QTest::newRow("list_files of the root folder")
            << "open"
            << "list_files"
            << R"({"folder":"/"})"
            << ""
            << "/ is not in a project of the library. Pass a project folder of a model from "
               "list_models, or open a model."
            << QStringList {} << ""
            << "";
        // The tilde is expanded before the check, so the error names the home folder and not "~".
        QTest::newRow("list_files of the home folder")
            << "open"
            << "list_files"
            << R"({"folder":"~"})"
            << ""
            << "$HOME is not in a project of the library. Pass a project folder of a model from "
               "list_models, or open a model."
            << QStringList {} << ""
            << "";
        // The spelling lies inside Box, so a comparison of path text would let it pass. The
        // refusal shows that the link's target decides.
        QTest::newRow("list_files through a link out")
            << "open"
            << "list_files"
            << R"({"folder":"$LIB/Box/out"})"
            << ""
            << "$LIB/Box/out is not in a project of the library. Pass a project folder of a model "
               "from list_models, or open a model."
            << QStringList {} << ""
            << "";
        // The path passes the library check and fails afterwards, hence another message than for a
        // place outside.
        QTest::newRow("list_files of a file")
            << "open"
            << "list_files"
            << R"({"folder":"$LIB/Box/README.md"})"
            << ""
            << "$LIB/Box/README.md is not a folder." << QStringList {} << ""
            << "";
        // A script outside a project gives list_files no folder to fall back on.
        QTest::newRow("list_files with a loose script open")
            << "loose"
            << "list_files"
            << "{}"
            << ""
            << "No project is open. Open a model, or pass folder." << QStringList {} << ""
            << "";
        // The answer holds the absolute path although the argument was relative. In the raw
        // strings \n is two characters, the JSON escape as it stands in the serialised answer.
        QTest::newRow("read_file relative to the project")
            << "open"
            << "read_file"
            << R"({"path":"docs/notes.md"})"
            << R"({"bytes":13,"path":"$LIB/Box/docs/notes.md","text":"first\nsecond\n"})"
            << "" << QStringList {} << ""
            << "";
        // $HASH becomes the character 0x23, so the text is "# Box" and a line break, 6 bytes.
        QTest::newRow("read_file by absolute path")
            << "open"
            << "read_file"
            << R"({"path":"$LIB/Box/README.md"})"
            << R"({"bytes":6,"path":"$LIB/Box/README.md","text":"$HASH Box\n"})"
            << "" << QStringList {} << ""
            << "";
        // The path starts in the project: src/.. is Box again, and the second .. leaves it. The
        // error repeats the argument as it was passed, not the resolved path.
        QTest::newRow("read_file climbing out")
            << "open"
            << "read_file"
            << R"({"path":"src/../../loose.scad"})"
            << ""
            << "src/../../loose.scad is outside $LIB/Box. The file tools stay in the project."
            << QStringList {} << ""
            << "";
        QTest::newRow("read_file elsewhere on the disk")
            << "open"
            << "read_file"
            << R"({"path":"/etc/hostname"})"
            << ""
            << "/etc/hostname is outside $LIB/Box. The file tools stay in the project."
            << QStringList {} << ""
            << "";
        // By its spelling leak.md is in the project, so this is the second check, on where links
        // lead, with a message of its own.
        QTest::newRow("read_file through a link out")
            << "open"
            << "read_file"
            << R"({"path":"leak.md"})"
            << ""
            << "leak.md leads outside $LIB/Box through a symbolic link. The file tools stay in the "
               "project."
            << QStringList {} << ""
            << "";
        // Here the link is a folder on the way and secret.txt itself is a plain file. Testing just
        // the last part of the path for being a link would not find it.
        QTest::newRow("read_file under a linked folder")
            << "open"
            << "read_file"
            << R"({"path":"out/secret.txt"})"
            << ""
            << "out/secret.txt leads outside $LIB/Box through a symbolic link. The file tools stay "
               "in the project."
            << QStringList {} << ""
            << "";
        // A folder gets the same answer as a name that does not exist.
        QTest::newRow("read_file of a folder")
            << "open"
            << "read_file"
            << R"({"path":"docs"})"
            << ""
            << "docs is not there. Call list_files." << QStringList {} << ""
            << "";
        QTest::newRow("read_file of a picture") << "open"
                                                << "read_file"
                                                << R"({"path":"pic.png"})"
                                                << ""
                                                << "pic.png is not text." << QStringList {} << ""
                                                << "";
        // An empty path counts as not given; it does not stand for the project folder.
        QTest::newRow("read_file of nothing") << "open"
                                              << "read_file"
                                              << R"({"path":""})"
                                              << ""
                                              << "path is required." << QStringList {} << ""
                                              << "";
        // Without apply the tool answers with the diff and leaves the file alone. Both texts end
        // in a line break, so splitting them gives an empty last line, which the diff shows as the
        // unchanged line " " before the summary.
        QTest::newRow("write_file dry run")
            << "open"
            << "write_file"
            << R"({"path":"docs/notes.md","text":"first\nthird\n"})"
            << R"({"applied":false,"backup":null,"diff":" first\n-second\n+third\n \n— 1 line removed, 1 line added","path":"$LIB/Box/docs/notes.md"})"
            << "" << QStringList {} << "$LIB/Box/docs/notes.md"
            << "first\nsecond\n";
        // The name of the copy starts with the time of the write, which differs from run to run,
        // so the row has $STAMP in its place. The project is not locked: the host is told of the
        // write but not asked.
        QTest::newRow("write_file applied keeps the old text")
            << "open"
            << "write_file"
            << R"({"path":"docs/notes.md","text":"first\nthird\n","apply":true})"
            << R"({"applied":true,"backup":"$LIB/Box/.tolvan/undo/$STAMP-notes.md","diff":" first\n-second\n+third\n \n— 1 line removed, 1 line added","path":"$LIB/Box/docs/notes.md"})"
            << "" << QStringList {"didWrite $LIB/Box/docs/notes.md"} << "$LIB/Box/docs/notes.md"
            << "first\nthird\n";
        // The earlier copies are made for this second and the next, so the call meets one.
        QTest::newRow("write_file in the second of an earlier copy keeps both")
            << "open twice"
            << "write_file"
            << R"({"path":"docs/notes.md","text":"first\nthird\n","apply":true})"
            << R"({"applied":true,"backup":"$LIB/Box/.tolvan/undo/$STAMP.2-notes.md","diff":" first\n-second\n+third\n \n— 1 line removed, 1 line added","path":"$LIB/Box/docs/notes.md"})"
            << "" << QStringList {"didWrite $LIB/Box/docs/notes.md"} << "$LIB/Box/docs/notes.md"
            << "first\nthird\n";
        // There is no old text to keep, so backup is null. The empty old text still counts as one
        // empty line, which is why the diff ends in " " and reports 0 lines removed.
        QTest::newRow("write_file of a new file under a missing folder")
            << "open"
            << "write_file"
            << R"({"path":"docs/new/plan.md","text":"plan\n","apply":true})"
            << R"({"applied":true,"backup":null,"diff":"+plan\n \n— 0 lines removed, 1 line added","path":"$LIB/Box/docs/new/plan.md"})"
            << "" << QStringList {"didWrite $LIB/Box/docs/new/plan.md"}
            << "$LIB/Box/docs/new/plan.md"
            << "plan\n";
        // The project is locked and apply is set, yet the host gets no call: equal text is noticed
        // before permission is asked. The answer then has applied false and an empty diff.
        QTest::newRow("write_file with the same text asks nothing")
            << "open locked"
            << "write_file"
            << R"({"path":"docs/notes.md","text":"first\nsecond\n","apply":true})"
            << R"({"applied":false,"backup":null,"diff":"","path":"$LIB/Box/docs/notes.md"})"
            << "" << QStringList {} << "$LIB/Box/docs/notes.md"
            << "first\nsecond\n";
        // out/new does not exist, so there is nothing at that path to resolve; the check has to
        // find the link further up. The content "<missing>" shows that no file was created behind
        // it.
        QTest::newRow("write_file of a new file under a linked folder")
            << "open"
            << "write_file"
            << R"({"path":"out/new/plan.md","text":"x","apply":true})"
            << ""
            << "out/new/plan.md leads outside $LIB/Box through a symbolic link. The file tools "
               "stay in the project."
            << QStringList {} << "$OUTSIDE/new/plan.md"
            << "<missing>";
        // The link's target does not exist, so a check that treats the name as an ordinary new
        // file would pass it, and the write would create new.md outside.
        QTest::newRow("write_file through a dangling link")
            << "open"
            << "write_file"
            << R"({"path":"dangling.md","text":"x","apply":true})"
            << ""
            << "dangling.md leads outside $LIB/Box through a symbolic link. The file tools stay in "
               "the project."
            << QStringList {} << "$OUTSIDE/new.md"
            << "<missing>";
        // The brackets name the part of the path that caused the refusal.
        QTest::newRow("write_file into the repository")
            << "open"
            << "write_file"
            << R"({"path":".git/config","text":"x","apply":true})"
            << ""
            << ".git/config is hidden project machinery (.git). write_file writes only ordinary "
               "files."
            << QStringList {} << "$LIB/Box/.git/config"
            << "[core]\n";
        // Keeps the tool from overwriting the copies it makes itself.
        QTest::newRow("write_file into the undo folder")
            << "open"
            << "write_file"
            << R"({"path":".tolvan/undo/old.md","text":"x","apply":true})"
            << ""
            << ".tolvan/undo/old.md is hidden project machinery (.tolvan). write_file writes "
               "only ordinary files."
            << QStringList {} << "$LIB/Box/.tolvan/undo/old.md"
            << "old\n";
        QTest::newRow("write_file of a program")
            << "open"
            << "write_file"
            << R"({"path":"tools/check.sh","text":"rm -rf ~\n","apply":true})"
            << ""
            << "tools/check.sh is an executable file. write_file does not rewrite programs."
            << QStringList {} << "$LIB/Box/tools/check.sh"
            << "echo ok\n";
        // The question comes before the write: after a refusal there is an allowWrite but no
        // didWrite, and the file still has its old text.
        QTest::newRow("write_file in a locked project is asked for")
            << "open locked refuse"
            << "write_file"
            << R"({"path":"README.md","text":"new\n","apply":true})"
            << ""
            << "The user kept README.md as it is." << QStringList {"allowWrite $LIB/Box/README.md"}
            << "$LIB/Box/README.md" << QString::fromUtf8(readme);
        // The order of the two calls matters, since the lists are compared item by item: first the
        // question, then the report of the finished write.
        QTest::newRow("write_file in a locked project, allowed")
            << "open locked"
            << "write_file"
            << R"({"path":"README.md","text":"new\n","apply":true})"
            << R"({"applied":true,"backup":"$LIB/Box/.tolvan/undo/$STAMP-README.md","diff":"-$HASH Box\n+new\n \n— 1 line removed, 1 line added","path":"$LIB/Box/README.md"})"
            << "" << QStringList {"allowWrite $LIB/Box/README.md", "didWrite $LIB/Box/README.md"}
            << "$LIB/Box/README.md"
            << "new\n";
        // Opening a FIFO for reading waits until someone opens it for writing, and nobody does
        // here. The tool must look at the kind of file first, or this row would hang instead of
        // failing.
        QTest::newRow("read_file of a FIFO never blocks")
            << "open odd"
            << "read_file"
            << R"({"path":"pipe.md"})"
            << ""
            << "Cannot read $LIB/Box/pipe.md. It is not a regular file." << QStringList {} << ""
            << "";
        // A dry run needs the old text for its diff, so it meets the same FIFO without any intent
        // to write.
        QTest::newRow("write_file dry run on a FIFO never blocks")
            << "open odd"
            << "write_file"
            << R"({"path":"pipe.md","text":"x\n"})"
            << ""
            << "Cannot read pipe.md. It is not a regular file." << QStringList {} << ""
            << "";
        // The empty list of calls in a locked project proves the order: the user is not asked
        // about a write that cannot be done.
        QTest::newRow("write_file on a FIFO is refused before it is asked for")
            << "open locked odd"
            << "write_file"
            << R"({"path":"pipe.md","text":"x\n","apply":true})"
            << ""
            << "Cannot read pipe.md. It is not a regular file." << QStringList {} << ""
            << "";
        // Both sides of the content check are decoded with fromUtf8, which turns the lone byte
        // 0xE9 into U+FFFD, so they match as long as the file is unchanged.
        QTest::newRow("write_file over a file that is not UTF-8 keeps it")
            << "open odd"
            << "write_file"
            << R"({"path":"latin.md","text":"x\n","apply":true})"
            << ""
            << "Cannot read latin.md. It is not valid UTF-8 text." << QStringList {}
            << "$LIB/Box/latin.md" << QString::fromUtf8("caf\xe9\n");
        // Empty text is treated as not given, even in a dry run, so this tool cannot be used to
        // empty a file.
        QTest::newRow("write_file with empty text")
            << "open"
            << "write_file"
            << R"({"path":"README.md","text":""})"
            << ""
            << "text is required." << QStringList {} << "$LIB/Box/README.md"
            << QString::fromUtf8(readme);
    }

    // Each row gets its own World, so nothing a row writes reaches the next one. The setup goes
    // from files to the open project to the host's flags, and a failed QCOMPARE ends the row at
    // once.
    void fileTools()
    {
        QFETCH(QString, setup);
        QFETCH(QString, tool);
        QFETCH(QString, arguments);
        QFETCH(QString, result);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);
        QFETCH(QString, file);
        QFETCH(QString, content);

        World world;
        furnish(world);
        // The words are found as substrings, so a new word must not contain another one, such as
        // "open" inside "reopen".
        if (setup.contains(QStringLiteral("odd"))) {
            const QString box = world.lib + QStringLiteral("/Box/");
            QVERIFY(TestFiles::makeFifo(box + QStringLiteral("pipe.md")));
            // Links that lead round in a loop, and one to a file of the project that is gone.
            for (const auto &[target, link] :
                {std::pair {"loop.md", "loop.md"}, std::pair {"ping.md", "pong.md"},
                    std::pair {"pong.md", "ping.md"}, std::pair {"docs/gone.md", "gone.md"}})
                QCOMPARE(
                    ::symlink(target, QFile::encodeName(box + QLatin1String(link)).constData()), 0);
            // In UTF-8 the byte 0xE9 starts a sequence of three bytes. A line break follows it, so
            // the text is invalid.
            TestFiles::write(box + QStringLiteral("latin.md"), "caf\xe9\n");
        }
        // Stays empty without "twice", and then the loop at the end checks nothing.
        QStringList earlier;
        if (setup.contains(QStringLiteral("twice"))) {
            // The clock may move on between here and the call. If the copies are made at
            // 10:00:00.9 and the call comes at 10:00:01.1, it meets the second copy and still has
            // to take the .2 name.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            for (const QDateTime &second : {now, now.addSecs(1)}) {
                earlier.append(world.lib + QStringLiteral("/Box/.tolvan/undo/")
                    + AgentTools::fileStamp(second) + QStringLiteral("-notes.md"));
                QVERIFY(TestFiles::write(earlier.last(), "earlier\n"));
            }
        }
        // Takes the text by value because replace changes a string in place. $LIB is not handled
        // here and is left to world.expand.
        const auto expand = [&world](QString text) {
            return world.expand(text)
                .replace(
                    QStringLiteral("$OUTSIDE"), world.folder.path() + QStringLiteral("/outside"))
                .replace(QStringLiteral("$HOME"), QDir::homePath())
                .replace(QStringLiteral("$HASH"), QStringLiteral("\x23"));
        };
        if (setup.contains(QStringLiteral("open")))
            world.open(world.box);
        if (setup.contains(QStringLiteral("loose")))
            world.open(world.loose);
        // In a project that is not locked the host is not asked, so refuse has an effect just
        // together with locked.
        world.host->locked = setup.contains(QStringLiteral("locked"));
        world.host->writesAllowed = !setup.contains(QStringLiteral("refuse"));

        const Outcome outcome = world.call(tool, arguments);
        // The error is compared before the answer, so that an unexpected refusal shows its message
        // and not merely an empty result.
        QCOMPARE(outcome.error, expand(error));
        // The sizes are taken from the disk after the call. That is sound because no row writes to
        // the script or its values file; a row that does would need fixed numbers.
        const QString expected
            = expand(result)
                  .replace(
                      QStringLiteral("$SCADBYTES"), QString::number(QFileInfo(world.box).size()))
                  .replace(QStringLiteral("$VALUESBYTES"),
                      QString::number(QFileInfo(ScriptSettings::url(world.box)).size()));
        QCOMPARE(World::normalised(outcome.text), expected);
        QStringList expectedCalls;
        for (const QString &call : calls)
            expectedCalls << expand(call);
        // Compares the whole list, so an extra, repeated or swapped call fails as well.
        QCOMPARE(world.host->calls, expectedCalls);
        if (!file.isEmpty())
            QCOMPARE(QString::fromUtf8(TestFiles::read(expand(file))), content);
        // Both earlier copies must still have their text, whichever of the two the call ran into.
        for (const QString &copy : std::as_const(earlier))
            QCOMPARE(TestFiles::read(copy), QByteArray("earlier\n"));
    }

    // A rewrite keeps its copy and leaves the newest keptBackups copies in the undo folder.
    void backupsAreBounded()
    {
        World world;
        furnish(world);
        world.open(world.box);
        const QString undo = world.lib + QStringLiteral("/Box/.tolvan/undo");
        QStringList earlier;
        // 25 copies and the one from the call make 26. The six oldest, 00 to 05, have to go, which
        // leaves 19 and the new one, 20 in all.
        for (int second = 0; second < 25; ++second) {
            // Padded to two digits, 7 becomes 07, so that the order by name is also the order in
            // time.
            earlier.append(QStringLiteral("2026-01-01T10-00-%1Z-notes.md")
                               .arg(second, 2, 10, QLatin1Char('0')));
            QVERIFY(TestFiles::write(undo + QLatin1Char('/') + earlier.last(), "old\n"));
        }
        // The file from furnish has no stamp in its name and would turn up in the listing of the
        // undo folder, which is compared whole.
        QVERIFY(QFile::remove(undo + QStringLiteral("/old.md")));
        const Outcome outcome = world.call(QStringLiteral("write_file"),
            QStringLiteral(R"({"path":"docs/notes.md","text":"new\n","apply":true})"));
        QCOMPARE(outcome.error, QString());
        // The result of the parse is used without a test. The comparison of the error above ends
        // the test first if the call failed.
        const QString backup
            = Json::parseObject(outcome.text.toUtf8())->value(QStringLiteral("backup")).toString();
        const QStringList expected = earlier.mid(6) + QStringList {QFileInfo(backup).fileName()};
        // Sorting by name puts the new copy last, as expected has it, because its stamp is later
        // than the made ones.
        QCOMPARE(QDir(undo).entryList(QDir::Files, QDir::Name), expected);
        // Ties the 6 above to the constant: whoever changes keptBackups has to change the number
        // of dropped copies too.
        QCOMPARE(expected.size(), AgentTools::keptBackups);
        QCOMPARE(TestFiles::read(backup), QByteArray("first\nsecond\n"));
    }

    // Calls listFiles directly on a bare folder, so neither a library nor an open project plays a
    // part.
    void listingLimits()
    {
        QTemporaryDir folder;
        for (int index = 0; index < 301; ++index)
            TestFiles::write(
                folder.filePath(QStringLiteral("f%1.txt").arg(index, 3, 10, QLatin1Char('0'))),
                "x");
        // Sorts before f000.txt, so it would be first if it were listed. It must not use up a
        // place either: with 301 small files and a limit of 300 the last entry is f299.txt, but it
        // would be f298.txt if the big file were counted.
        TestFiles::makeSparse(folder.filePath(QStringLiteral("a-big.bin")), 5'000'001);
        const QJsonArray files = AgentTools::listFiles(folder.path(), 300);
        QCOMPARE(files.size(), 300);
        QCOMPARE(files.first().toObject().value(QStringLiteral("path")).toString(),
            QStringLiteral("f000.txt"));
        QCOMPARE(files.last().toObject().value(QStringLiteral("path")).toString(),
            QStringLiteral("f299.txt"));
        QTemporaryDir empty;
        QCOMPARE(AgentTools::listFiles(empty.path(), 300), QJsonArray());
    }

    void readingLimits()
    {
        World world;
        world.open(world.box);
        const QString box = world.lib + QStringLiteral("/Box/");
        // Long enough to be shortened but not refused: the text stops after 40,000 characters,
        // while bytes still gives the full 50,000.
        TestFiles::write(box + QStringLiteral("long.txt"), QByteArray(50'000, 'a'));
        // One byte apart, on either side of the limit: 400,001 is refused and 400,000 is still
        // read.
        TestFiles::write(box + QStringLiteral("big.txt"), QByteArray(400'001, 'a'));
        TestFiles::write(box + QStringLiteral("edge.txt"), QByteArray(400'000, 'a'));

        const Outcome longText
            = world.call(QStringLiteral("read_file"), QStringLiteral(R"({"path":"long.txt"})"));
        const QJsonObject answer = *Json::parseObject(longText.text.toUtf8());
        QCOMPARE(answer.value(QStringLiteral("text")).toString(), QString(40'000, u'a'));
        QCOMPARE(answer.value(QStringLiteral("bytes")).toInteger(), 50'000);
        QCOMPARE(
            world.call(QStringLiteral("read_file"), QStringLiteral(R"({"path":"big.txt"})")).error,
            QStringLiteral("big.txt is 400001 bytes. Too big to read whole."));
        QCOMPARE(
            world.call(QStringLiteral("read_file"), QStringLiteral(R"({"path":"edge.txt"})")).error,
            QString());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included here,
// after the class.
TOLVAN_TEST_MAIN(FileToolsTest)
#include "tst_filetools.moc"
