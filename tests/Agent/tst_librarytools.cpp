#include "AgentFixture.h"

#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Support/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace AgentFixture;

// The tools on whole models and projects, against a fake host over real script files.
class LibraryToolsTest : public QObject
{
    Q_OBJECT

private:
    // The diff of the box script against its two-line rewrite, as it stands in the JSON answer.
    static QString boxDiff()
    {
        return quoted(QStringList {"-/* [Size] */", "-// Outer width", "-width = 20; // [10:100]",
            "-// With a lid", "-lid = true;", "-/* [Look] */",
            "-label = " + QString(QChar(0x22)) + "Box" + QChar(0x22) + ";",
            "-cube([width, width, 10]);", "+width = 30;", "+cube(width);", " ",
            QString::fromUtf8("\u2014 8 lines removed, 2 lines added")}
                          .join(QLatin1Char('\n')));
    }

private Q_SLOTS:
    void libraryTools_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");
        // A file that must hold the given text afterwards ("<missing>" for none).
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("content");

        const QString box = QString::fromUtf8(boxScript);
        const QString newBox = QStringLiteral("width = 30;\ncube(width);\n");
        const QString replaceBox
            = QStringLiteral(R"({"path":"$BOX","text":"width = 30;\ncube(width);\n"%1})");

        QTest::newRow("list_models lists every script, the missing one too")
            << ""
            << "list_models"
            << "{}"
            << R"([{"exists":true,"folder":"$LIB/Box","name":"Box","parameters":3,"path":"$BOX","project":"Box"},)"
               R"({"exists":false,"folder":"$LIB/Gone","name":"Gone","parameters":0,"path":"$LIB/Gone/src/main.scad","project":"Gone"},)"
               R"({"exists":true,"folder":"$LOOSE","name":"loose","parameters":1,"path":"$LOOSE","project":"loose"}])"
            << "" << QStringList {} << ""
            << "";
        QTest::newRow("list_models over a FIFO lists it without parameters")
            << "fifo"
            << "list_models"
            << "{}"
            << R"([{"exists":true,"folder":"$LIB/Box","name":"Box","parameters":3,"path":"$BOX","project":"Box"},)"
               R"({"exists":false,"folder":"$LIB/Gone","name":"Gone","parameters":0,"path":"$LIB/Gone/src/main.scad","project":"Gone"},)"
               R"({"exists":true,"folder":"$LOOSE","name":"loose","parameters":1,"path":"$LOOSE","project":"loose"},)"
               R"({"exists":true,"folder":"$LIB/Pipe","name":"Pipe","parameters":0,"path":"$LIB/Pipe/src/main.scad","project":"Pipe"}])"
            << "" << QStringList {} << ""
            << "";
        QTest::newRow("inspect_model of a FIFO")
            << "fifo"
            << "inspect_model"
            << R"({"path":"$LIB/Pipe/src/main.scad"})"
            << ""
            << "Cannot read $LIB/Pipe/src/main.scad. It is not a regular file." << QStringList {}
            << ""
            << "";
        QTest::newRow("inspect_model of the open model shows its values")
            << "open-box"
            << "inspect_model"
            << R"({"path":"$BOX"})"
            << R"({"folder":"$LIB/Box","name":"Box","parameters":[)"
               R"({"default":"20","description":"Outer width","label":"Width","name":"width","tab":"Size","value":"20"},)"
               R"({"default":"on","description":"With a lid","label":"Lid","name":"lid","tab":"Size","value":"on"},)"
               R"({"default":"Box","description":"","label":"Label","name":"label","tab":"Look","value":"Box"}],)"
               R"("path":"$BOX","project":"Box","status":"idle","tabs":["Size","Look"]})"
            << "" << QStringList {} << ""
            << "";
        QTest::newRow("inspect_model of another model shows only shared names")
            << "open-loose"
            << "inspect_model"
            << R"({"path":"$BOX"})"
            << R"({"folder":"$LIB/Box","name":"Box","parameters":[)"
               R"({"default":"20","description":"Outer width","label":"Width","name":"width","tab":"Size"},)"
               R"({"default":"on","description":"With a lid","label":"Lid","name":"lid","tab":"Size"},)"
               R"({"default":"Box","description":"","label":"Label","name":"label","tab":"Look"}],)"
               R"("path":"$BOX","project":"Box","status":"idle","tabs":["Size","Look"]})"
            << "" << QStringList {} << ""
            << "";
        QTest::newRow("inspect_model without path") << ""
                                                    << "inspect_model"
                                                    << R"({"path":""})"
                                                    << ""
                                                    << "path is required." << QStringList {} << ""
                                                    << "";
        QTest::newRow("inspect_model of a missing script")
            << ""
            << "inspect_model"
            << R"({"path":"$LIB/Gone/src/main.scad"})"
            << ""
            << "$LIB/Gone/src/main.scad is no longer on disk." << QStringList {} << ""
            << "";
        QTest::newRow("load_model opens the model")
            << ""
            << "load_model"
            << R"({"path":"$LIB/Box/src/../src/main.scad"})"
            << R"({"open":"$BOX"})"
            << "" << QStringList {"load $LIB/Box/src/../src/main.scad"} << ""
            << "";
        QTest::newRow("load_model outside the library")
            << ""
            << "load_model"
            << R"({"path":"/etc/passwd"})"
            << ""
            << "/etc/passwd is not in the library. Call list first and use one of those paths."
            << QStringList {"load /etc/passwd"} << ""
            << "";
        QTest::newRow("unload_model") << "open-box"
                                      << "unload_model"
                                      << "{}"
                                      << R"({"open":null})"
                                      << "" << QStringList {"unload"} << ""
                                      << "";
        QTest::newRow("unload_model with unsaved text")
            << "open-box unsaved"
            << "unload_model"
            << "{}"
            << ""
            << "main.scad has the user's unsaved changes in the editor." << QStringList {"unload"}
            << ""
            << "";
        QTest::newRow("hide_model") << ""
                                    << "hide_model"
                                    << R"({"path":"$LOOSE"})"
                                    << R"({"hidden":"$LOOSE"})"
                                    << "" << QStringList {"hide $LOOSE"} << ""
                                    << "";
        QTest::newRow("show_model") << ""
                                    << "show_model"
                                    << R"({"path":"$LOOSE"})"
                                    << R"({"shown":"$LOOSE"})"
                                    << "" << QStringList {"show $LOOSE"} << ""
                                    << "";
        QTest::newRow("hide_model without path") << ""
                                                 << "hide_model"
                                                 << R"({"path":5})"
                                                 << ""
                                                 << "path is required." << QStringList {} << ""
                                                 << "";
        QTest::newRow("replace_model dry run changes nothing")
            << ""
            << "replace_model" << replaceBox.arg("")
            << R"({"applied":false,"backup":null,"diff":"$DIFF","path":"$BOX","staged":false})"
            << "" << QStringList {} << "$BOX" << box;
        QTest::newRow("replace_model writes a script that is not open")
            << ""
            << "replace_model" << replaceBox.arg(R"(,"apply":true)")
            << R"({"applied":true,"backup":"$STORE/versions/main-$STAMP.scad","diff":"$DIFF","path":"$BOX","staged":false})"
            << "" << QStringList {"stage $BOX"} << "$BOX" << newBox;
        QTest::newRow("replace_model stages the open script")
            << "open-box"
            << "replace_model" << replaceBox.arg(R"(,"apply":true)")
            << R"({"applied":false,"backup":"$STORE/versions/main-$STAMP.scad","diff":"$DIFF","path":"$BOX","staged":true})"
            << "" << QStringList {"stage $BOX"} << "$BOX" << box;
        QTest::newRow("replace_model with the same text")
            << ""
            << "replace_model"
            << R"({"path":"$LOOSE","text":"size = 5;\ncube(size);\n","apply":true})"
            << R"({"applied":false,"backup":null,"diff":"","path":"$LOOSE","staged":false})"
            << "" << QStringList {} << "$LOOSE" << QString::fromUtf8(looseScript);
        QTest::newRow("replace_model asks about a read-only script, kept")
            << "refuse"
            << "replace_model"
            << R"({"path":"$LOOSE","text":"size = 6;\n","apply":true})"
            << ""
            << "The user kept loose.scad as it is."
            << QStringList {"stage $LOOSE", "allowWrite $LOOSE"} << "$LOOSE"
            << QString::fromUtf8(looseScript);
        QTest::newRow("replace_model asks about a read-only script, allowed")
            << ""
            << "replace_model"
            << R"({"path":"$LOOSE","text":"size = 6;\n","apply":true})"
            << R"({"applied":true,"backup":"$STORE/versions/loose-$STAMP.scad","diff":"-size = 5;\n-cube(size);\n+size = 6;\n \n— 2 lines removed, 1 line added","path":"$LOOSE","staged":false})"
            << "" << QStringList {"stage $LOOSE", "allowWrite $LOOSE"} << "$LOOSE"
            << "size = 6;\n";
        QTest::newRow("replace_model over unsaved user text")
            << "open-box unsaved"
            << "replace_model" << replaceBox.arg(R"(,"apply":true)") << ""
            << "main.scad has the user's unsaved changes in the editor. Ask them to press Ctrl+S "
               "in "
               "the editor, then try again."
            << QStringList {"stage $BOX"} << "$BOX" << box;
        QTest::newRow("replace_model with empty text")
            << ""
            << "replace_model"
            << R"({"path":"$BOX","text":""})"
            << ""
            << "text is required." << QStringList {} << "$BOX" << box;
        QTest::newRow("replace_model reads path before text")
            << ""
            << "replace_model"
            << "{}"
            << ""
            << "path is required." << QStringList {} << ""
            << "";
        QTest::newRow("delete_model moves the file to the trash")
            << ""
            << "delete_model"
            << R"({"path":"$LOOSE"})"
            << R"({"trashed":"$STORE/trash/loose.scad"})"
            << "" << QStringList {"checkForgettable $LOOSE", "forget $LOOSE"} << "$LOOSE"
            << "<missing>";
        QTest::newRow("delete_model of a model open with unsaved changes")
            << "open-box unsaved"
            << "delete_model"
            << R"({"path":"$BOX"})"
            << ""
            << "main.scad is open with unsaved changes. Ask the user to save or close it."
            << QStringList {"checkForgettable $BOX"} << "$BOX" << box;
        QTest::newRow("create_project makes, adds and opens a project")
            << ""
            << "create_project"
            << R"({"name":"Lamp","folder":"$LIB"})"
            << R"({"open":"$LIB/Lamp/src/main.scad","path":"$LIB/Lamp/src/main.scad"})"
            << "" << QStringList {"createProject Lamp $LIB"} << ""
            << "";
        QTest::newRow("create_project while the open project is locked")
            << "open-box locked"
            << "create_project"
            << "{}"
            << ""
            << "The open project is read only, so I did not open another one. Stop, tell the user "
               "the project is locked, and ask the user whether to unlock it and work there, or to "
               "create a new project."
            << QStringList {} << ""
            << "";
        QTest::newRow("create_project without a folder")
            << ""
            << "create_project"
            << R"({"name":"Lamp"})"
            << ""
            << "folder is required." << QStringList {} << ""
            << "";
        QTest::newRow("duplicate_project of a library script")
            << ""
            << "duplicate_project"
            << R"({"source":"$LIB/Box/src/./main.scad","name":"Box two","folder":"$LIB"})"
            << R"({"editable":true,"open":"$LIB/Box two/src/main.scad","path":"$LIB/Box two/src/main.scad"})"
            << "" << QStringList {"duplicateProject $BOX Box two $LIB"}
            << "$LIB/Box two/src/main.scad" << box;
        QTest::newRow("duplicate_project of a project folder")
            << ""
            << "duplicate_project"
            << R"({"source":"$LIB/Box","name":"Crate","folder":"$LIB"})"
            << R"({"editable":true,"open":"$LIB/Crate/src/main.scad","path":"$LIB/Crate/src/main.scad"})"
            << "" << QStringList {"duplicateProject $LIB/Box Crate $LIB"} << "$LIB/Crate/README.md"
            << QString::fromUtf8(readme);
        QTest::newRow("duplicate_project of a project-like folder outside the library")
            << "outside"
            << "duplicate_project"
            << R"({"source":"$STORE/Diary","name":"Copied","folder":"$LIB"})"
            << ""
            << "$STORE/Diary is not a project folder of the library. Pass a model's path or "
               "project folder from list_models."
            << QStringList {} << "$LIB/Copied/docs/diary.md"
            << "<missing>";
        QTest::newRow("duplicate_project of a script outside the library")
            << "outside"
            << "duplicate_project"
            << R"({"source":"$STORE/Diary/src/main.scad","name":"Copied","folder":"$LIB"})"
            << ""
            << "$STORE/Diary/src/main.scad is not in the library. Call list first and use one of "
               "those paths."
            << QStringList {} << "$LIB/Copied/docs/diary.md"
            << "<missing>";
        QTest::newRow("duplicate_project while locked reads no argument")
            << "open-box locked"
            << "duplicate_project"
            << "{}"
            << ""
            << "The open project is read only, so I did not open another one. Stop, tell the user "
               "the project is locked, and ask the user whether to unlock it and work there, or to "
               "create a new project."
            << QStringList {} << ""
            << "";
        QTest::newRow("duplicate_project arguments in order")
            << ""
            << "duplicate_project"
            << R"({"name":"x","folder":"$LIB"})"
            << ""
            << "source is required." << QStringList {} << ""
            << "";
    }

    void libraryTools()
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
        const QStringList words = setup.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.contains(QStringLiteral("fifo"))) {
            const QString pipe = world.expand(QStringLiteral("$LIB/Pipe/src/main.scad"));
            QVERIFY(QDir().mkpath(QFileInfo(pipe).absolutePath()));
            QVERIFY(TestFiles::makeFifo(pipe));
            world.host->imported.append(pipe);
        }
        if (words.contains(QStringLiteral("outside"))) {
            // A folder shaped like a project that the library does not hold.
            TestFiles::write(
                world.expand(QStringLiteral("$STORE/Diary/src/main.scad")), "cube(1);\n");
            TestFiles::write(
                world.expand(QStringLiteral("$STORE/Diary/docs/diary.md")), "private\n");
        }
        if (words.contains(QStringLiteral("open-box")))
            world.open(world.box);
        if (words.contains(QStringLiteral("open-loose")))
            world.open(world.loose);
        world.host->userUnsaved = words.contains(QStringLiteral("unsaved"));
        world.host->locked = words.contains(QStringLiteral("locked"));
        world.host->writesAllowed = !words.contains(QStringLiteral("refuse"));

        const Outcome outcome = world.call(tool, arguments);
        QCOMPARE(outcome.error, world.expand(error));
        QCOMPARE(World::normalised(outcome.text),
            world.expand(result).replace(QStringLiteral("$DIFF"), boxDiff()));
        QStringList expectedCalls;
        for (const QString &call : calls)
            expectedCalls << world.expand(call);
        QCOMPARE(world.host->calls, expectedCalls);
        if (!file.isEmpty())
            QCOMPARE(QString::fromUtf8(TestFiles::read(world.expand(file))), content);
    }

    // The copy kept before a staged or written rewrite holds the old text.
    void rewritesKeepTheOldText()
    {
        World world;
        const Outcome outcome = world.call(QStringLiteral("replace_model"),
            QStringLiteral(R"({"path":"$BOX","text":"cube(1);\n","apply":true})"));
        QCOMPARE(outcome.error, QString());
        const QJsonObject answer = *Json::parseObject(outcome.text.toUtf8());
        QCOMPARE(TestFiles::read(answer.value(QStringLiteral("backup")).toString()), boxScript);

        world.open(world.loose);
        const Outcome staged = world.call(QStringLiteral("replace_model"),
            QStringLiteral(R"({"path":"$LOOSE","text":"cube(2);\n","apply":true})"));
        QCOMPARE(staged.error, QString());
        QCOMPARE(world.host->editorText, QStringLiteral("cube(2);\n"));
        const QJsonObject stagedAnswer = *Json::parseObject(staged.text.toUtf8());
        QCOMPARE(
            TestFiles::read(stagedAnswer.value(QStringLiteral("backup")).toString()), looseScript);
        QCOMPARE(TestFiles::read(world.loose), looseScript);
    }
};

TOLVAN_TEST_MAIN(LibraryToolsTest)
#include "tst_librarytools.moc"
