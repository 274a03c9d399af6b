/*
 * Checks the rules for a project's name and the rename that applies them, on real files in
 * temporary folders. The first tests call ProjectName and NoReplaceMove by themselves. The later
 * ones call Library::rename with a hand-built Project and a RunStore, because a rename has to
 * change the folder and the saved runs together. They save runs under the old script paths,
 * rename, then look up old and new paths on disk and in the store.
 */
#include "TolvanTest.h"

#include "LibraryFixture.h"

#include "WexaCore/Library/NoReplaceMove.h"
#include "WexaCore/Library/ProjectName.h"
#include "WexaCore/Library/ProjectRename.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Support/ModelError.h"

#include <QTemporaryDir>
#include <QTimeZone>

using LibraryFixture::make;
using LibraryFixture::refusal;

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table first, and its partner then runs once for each row.
class ProjectNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validate_data()
    {
        // A row with an empty message is a name that must be accepted, and result is what comes
        // back. In rows with a message, result is not compared.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("trimmed") << "  Big Gear  "
                                 << "Big Gear"
                                 << "";
        QTest::newRow("blank") << " \n\t "
                               << ""
                               << "A project needs a name.";
        QTest::newRow("slash") << "a/b"
                               << ""
                               << "\"a/b\" cannot be a folder name. Use letters, digits, spaces, "
                                  "dashes.";
        // This name breaks two rules, the leading dot and the colon. The expected text shows that
        // forbidden characters are reported before the hidden name.
        QTest::newRow("colon before dot") << ".a:b"
                                          << ""
                                          << "\".a:b\" cannot be a folder name. Use letters, "
                                             "digits, spaces, dashes.";
        // Two dots also start with a dot, yet they get their own message, so this case has to be
        // decided before the hidden-name rule.
        QTest::newRow("dot dot") << ".."
                                 << ""
                                 << "\"..\" cannot be a folder name.";
        QTest::newRow("hidden")
            << ".git"
            << ""
            << "A name that starts with a dot is hidden in the file manager. Drop the "
               "dot.";
        // The limit is inclusive: 60 passes and 61 does not.
        QTest::newRow("60 characters")
            << QString(60, QLatin1Char('x')) << QString(60, QLatin1Char('x')) << "";
        QTest::newRow("61 characters") << QString(61, QLatin1Char('x')) << ""
                                       << "That name is over 60 characters. Shorten it.";
        // Each emoji is a woman, a zero-width joiner and a wrench: 2 + 1 + 2 = 5 UTF-16 units, but
        // one character to the reader. Sixty of them make a QString of size 300 and must still
        // pass, so the limit cannot be checked with size().
        QString emoji;
        for (int i = 0; i < 60; ++i)
            emoji += QString::fromUtf8("\U0001F469\u200D\U0001F527");
        QTest::newRow("60 emoji") << emoji << emoji << "";
        // An e with a combining accent counts as one character, so this is 61 and one too many,
        // though the string holds 122 units.
        QTest::newRow("61 accented") << QString::fromUtf8("e\u0301").repeated(61) << ""
                                     << "That name is over 60 characters. Shorten it.";
        const QString control = QStringLiteral("A project name cannot hold control characters, "
                                               "such as a tab, a line break or NUL. Type it "
                                               "without them.");
        // The name is joined from QString pieces because a plain C string would end at the NUL and
        // the test would only see "x".
        QTest::newRow("NUL") << QStringLiteral("x") + QChar(0) + QStringLiteral("y") << ""
                             << control;
        // Blanks at the ends are trimmed, as the first row shows, but a tab between words stays in
        // the name and is refused.
        QTest::newRow("tab inside") << "Big\tGear"
                                    << "" << control;
        QTest::newRow("line break inside") << "Big\nGear"
                                           << "" << control;
        QTest::newRow("escape") << "Gear\x1b[31m"
                                << "" << control;
        QTest::newRow("delete") << "Gear\x7f"
                                << "" << control;
        // U+0085 counts as white space for Qt, so the "2" after it keeps trimming from removing it
        // before the control check sees it.
        QTest::newRow("C1 control")
            << QStringLiteral("Gear") + QChar(0x85) + QStringLiteral("2") << "" << control;
        // With both a NUL and a slash, the control message wins, so that check comes before the
        // one for folder characters.
        QTest::newRow("NUL before a slash")
            << QStringLiteral("a") + QChar(0) + QStringLiteral("/b") << "" << control;
    }
    void validate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(QString, message);
        // The two outcomes need different checks: an accepted name is returned, while a refused
        // one ends in an error whose text refusal hands back.
        if (message.isEmpty())
            QCOMPARE(ProjectName::validate(typed), result);
        else
            QCOMPARE(refusal([&] { ProjectName::validate(typed); }), message);
    }

    void suggestion()
    {
        // The second name counts as "New Model 2" in spite of its case and outer blanks. The plain
        // name and number 2 are then taken, which leaves 3.
        QCOMPARE(ProjectName::suggestion({"New Model", " new model 2 "}, "New Model"),
            QStringLiteral("New Model 3"));
        // With the base name free, no number is added.
        QCOMPARE(ProjectName::suggestion({"Gear"}, "New Model"), QStringLiteral("New Model"));
    }

    void noReplaceMove()
    {
        QTemporaryDir temp;
        QVERIFY(make(temp.path(), {"a/src/x.scad", "b/keep.txt", "file.txt", "other.txt"}));
        using NoReplaceMove::Result;
        // A folder with content, a file and an empty folder are each tried as the target. All must
        // give targetExists and leave both sides as they were.
        QCOMPARE(NoReplaceMove::move(temp.filePath("a"), temp.filePath("b")).result,
            Result::targetExists);
        QCOMPARE(NoReplaceMove::move(temp.filePath("file.txt"), temp.filePath("other.txt")).result,
            Result::targetExists);
        // The empty folder matters most: a plain POSIX rename of a folder onto an empty one
        // succeeds and replaces it.
        QVERIFY(QDir().mkdir(temp.filePath("empty")));
        QCOMPARE(NoReplaceMove::move(temp.filePath("a"), temp.filePath("empty")).result,
            Result::targetExists);
        QVERIFY(QFileInfo::exists(temp.filePath("a/src/x.scad")));
        QVERIFY(QFileInfo::exists(temp.filePath("b/keep.txt")));
        QCOMPARE(NoReplaceMove::move(temp.filePath("a"), temp.filePath("c")).result, Result::moved);
        QVERIFY(QFileInfo::exists(temp.filePath("c/src/x.scad")));
        // A missing source is failed, not targetExists, and comes with a reason that can be shown
        // to the user.
        const NoReplaceMove::Outcome missing
            = NoReplaceMove::move(temp.filePath("gone"), temp.filePath("d"));
        QCOMPARE(missing.result, Result::failed);
        QVERIFY(!missing.reason.isEmpty());
    }

    void renameCarriesHistories()
    {
        QTemporaryDir temp;
        const QString lib = temp.filePath("L");
        QVERIFY(make(lib, {"Gear/src/main.scad", "Gear/dist/main_wexa.scad"}));
        const RunStore store(temp.filePath("runs"));
        // The two scripts lie in different subfolders and each has its own history, so a rename
        // that only followed the main script would lose the second one.
        const QString main = lib + "/Gear/src/main.scad";
        const QString variant = lib + "/Gear/dist/main_wexa.scad";
        const QDateTime when(QDate(2024, 1, 2), QTime(3, 4), QTimeZone::utc());
        store.save(Run {.id = QUuid::createUuid(), .scriptPath = main, .date = when},
            QByteArray(84, '\0'), std::nullopt, std::nullopt);
        store.save(Run {.id = QUuid::createUuid(), .scriptPath = variant, .date = when},
            QByteArray(84, '\0'), std::nullopt, std::nullopt);
        const Project gear {lib + "/Gear", "Gear", lib, {{main, true}, {variant, true}}, {}, {}};
        QVERIFY(Library::canRename(gear));
        // Here the project's path is the script itself, so there is no folder to rename.
        QVERIFY(!Library::canRename(
            Project {lib + "/box.scad", "box", lib, {{lib + "/box.scad", true}}, {}, {}}));

        // The same name, also with blanks, does nothing.
        QCOMPARE(
            Library::rename(gear, " Gear ", store), (RenamedProject {lib + "/Gear", main, {}}));

        // The result holds the new folder, the new main script and the old and new path of both
        // scripts. In the unchanged case above, that last part is empty.
        const RenamedProject renamed = Library::rename(gear, "Cog", store);
        const QString newMain = lib + "/Cog/src/main.scad";
        const QString newVariant = lib + "/Cog/dist/main_wexa.scad";
        QCOMPARE(renamed,
            (RenamedProject {lib + "/Cog", newMain, {{main, newMain}, {variant, newVariant}}}));
        QVERIFY(QFileInfo::exists(newMain));
        QCOMPARE(store.list(newMain).size(), 1);
        // Finding the run under the new path is not enough: the path stored inside the record must
        // have changed too.
        QCOMPARE(store.list(newMain).first().scriptPath, newMain);
        QCOMPARE(store.list(newVariant).size(), 1);
        // The history was moved, not copied, so the old path has none left.
        QVERIFY(store.list(main).isEmpty());
    }

    void renameRefusals()
    {
        QTemporaryDir temp;
        const QString lib = temp.filePath("L");
        QVERIFY(make(lib, {"Gear/src/main.scad", "Cog/src/main.scad", "box.scad"}));
        const RunStore store(temp.filePath("runs"));
        const Project gear {
            lib + "/Gear", "Gear", lib, {{lib + "/Gear/src/main.scad", true}}, {}, {}};
        // The message names the library by its folder, L, not by its full path.
        QCOMPARE(refusal([&] { Library::rename(gear, "Cog", store); }),
            QStringLiteral("Cog is already in L. Pick another name."));
        QCOMPARE(refusal([&] { Library::rename(gear, "a/b", store); }),
            QStringLiteral(
                "\"a/b\" cannot be a folder name. Use letters, digits, spaces, dashes."));
        const Project box {lib + "/box.scad", "box", lib, {{lib + "/box.scad", true}}, {}, {}};
        QCOMPARE(refusal([&] { Library::rename(box, "Crate", store); }),
            QStringLiteral(
                "box is a loose script, not a project folder. Rename it in the file manager."));
        // This path looks like a project folder, but nothing was created there. A folder that does
        // not exist gets the same answer as a loose script.
        const Project gone {
            lib + "/Gone", "Gone", lib, {{lib + "/Gone/src/main.scad", false}}, {}, {}};
        QCOMPARE(refusal([&] { Library::rename(gone, "Here", store); }),
            QStringLiteral(
                "Gone is a loose script, not a project folder. Rename it in the file manager."));
        // After all the refusals, both project folders are still in place.
        QVERIFY(QFileInfo::exists(lib + "/Gear/src/main.scad"));
        QVERIFY(QFileInfo::exists(lib + "/Cog/src/main.scad"));
    }

    // Sixty characters of many bytes each pass the name rule but not the file system: the
    // histories moved first go back, and the folder stays.
    void failedMoveRestoresHistories()
    {
        QTemporaryDir temp;
        const QString lib = temp.filePath("L");
        QVERIFY(make(lib, {"Gear/src/main.scad"}));
        const RunStore store(temp.filePath("runs"));
        const QString main = lib + "/Gear/src/main.scad";
        store.save(Run {.id = QUuid::createUuid(),
                       .scriptPath = main,
                       .date = QDateTime(QDate(2024, 1, 2), QTime(3, 4), QTimeZone::utc())},
            QByteArray(84, '\0'), std::nullopt, std::nullopt);
        const Project gear {lib + "/Gear", "Gear", lib, {{main, true}}, {}, {}};
        // One e with four combining marks is one character but 1 + 4 × 2 = 9 bytes in UTF-8. Sixty
        // make 540 bytes, while common Linux file systems allow 255 for a name.
        const QString tooLong = QString::fromUtf8("e\u0301\u0302\u0303\u0304").repeated(60);
        const QString message = refusal([&] { Library::rename(gear, tooLong, store); });
        QVERIFY2(message.startsWith(QStringLiteral("Could not rename to ")), qPrintable(message));
        QVERIFY(QFileInfo::exists(main));
        // The run is listed under the old path again, which matches the folder that never moved.
        QCOMPARE(store.list(main).size(), 1);
    }
};

TOLVAN_TEST_MAIN(ProjectNamesTest)
#include "tst_projectnames.moc"
