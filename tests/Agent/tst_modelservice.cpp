/*
 * Exercises ModelService on real files: what it lists, how it resolves and reads paths, and how it
 * replaces a script or moves it to the trash. Each test builds a Shelf of its own in a fresh
 * temporary folder, so nothing carries over from one test to the next. The table-driven tests
 * write $ROOT or $FILE in their rows, since the real path is known only once that folder exists,
 * and put it in just before comparing. Failures are caught by TestErrors::failureOf, whose answer
 * is the error's message or "(nothing was thrown)".
 */
#include "TestErrors.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/ModelService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Two parameters under one tab, which is where the counts of 2 in the tests come from. The text
// ends in a line break, so splitting it at its three breaks gives four lines.
const QByteArray partScript = QByteArrayLiteral("/* [Size] */\nwidth = 20;\nheight = 5;\n");

// A library of two imported scripts, one of them missing, and a folder scanned for projects.
struct Shelf
{
    // The order of these members matters: each is initialised from those above it, and the folder,
    // destroyed last, removes the files after the service is gone.
    QTemporaryDir folder;
    QString root = folder.path();
    QString part = root + QStringLiteral("/loose/part.scad");
    QString missing = root + QStringLiteral("/loose/gone.scad");
    QString gear = root + QStringLiteral("/projects/Gear/src/main.scad");
    ModelService service {{root + QStringLiteral("/projects")}, {part, missing},
        root + QStringLiteral("/versions"),
        ModelService::TrashTarget::into(root + QStringLiteral("/trash"))};

    Shelf()
    {
        // The missing script is deliberately not written. No folder below the root has been made
        // yet, so the helper has to create the parents too.
        TestFiles::write(part, partScript);
        TestFiles::write(gear, "teeth = 12;\n");
    }
};

// Puts breaks between the lines but none at the end, so lines(1200) holds 1199 breaks and counts
// as 1200 lines.
QString lines(int count)
{
    QStringList list;
    for (int line = 0; line < count; ++line)
        list << QStringLiteral("x");
    return list.join(QLatin1Char('\n'));
}

} // namespace

// The library's scripts as files for the agent, on real files.
class ModelServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listing()
    {
        Shelf shelf;
        // These bytes are not valid UTF-8. The script must still be listed as present, with 0
        // parameters, instead of making the whole listing fail.
        TestFiles::write(shelf.root + QStringLiteral("/loose/broken.scad"), "\xff\xfe\n");
        // The shelf's own service was given its imports at construction, so a second one takes the
        // same settings plus one more path.
        ModelService withBroken(shelf.service.folders(),
            shelf.service.imported()
                + QStringList {shelf.root + QStringLiteral("/loose/broken.scad")},
            shelf.service.versions(), shelf.service.trashTarget());
        const QList<ModelSummary> summaries = withBroken.list();
        // The order ignores case: Gear stands between broken and gone, where a plain character
        // comparison would put it first. A scanned project is named after its folder, not after
        // main.scad.
        const QList<ModelSummary> expected {
            {shelf.root + QStringLiteral("/loose/broken.scad"), "broken", "broken", true, 0},
            {shelf.gear, "Gear", "Gear", true, 1},
            {shelf.missing, "gone", "gone", false, 0},
            {shelf.part, "part", "part", true, 2},
        };
        QCOMPARE(summaries, expected);
    }

    void inspecting()
    {
        Shelf shelf;
        const ModelDetail detail = shelf.service.inspect(shelf.part);
        QCOMPARE(detail.summary, (ModelSummary {shelf.part, "part", "part", true, 2}));
        // The tab's name comes from the bracketed comment at the head of the script, and the
        // parameters keep the script's order.
        QCOMPARE(detail.tabs, QStringList {"Size"});
        QCOMPARE(detail.parameters.size(), 2);
        QCOMPARE(detail.parameters.first().name, QStringLiteral("width"));
    }

    void resolving_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<QString>("error");
        QTest::newRow("as listed") << "$ROOT/loose/part.scad"
                                   << "$ROOT/loose/part.scad"
                                   << "";
        QTest::newRow("with dots") << "$ROOT/loose/../loose/./part.scad"
                                   << "$ROOT/loose/part.scad"
                                   << "";
        // The answer is the path as the library lists it, not the spelling that was asked for, so
        // one script has one name however it is reached.
        QTest::newRow("through a link") << "$ROOT/link/part.scad"
                                        << "$ROOT/loose/part.scad"
                                        << "";
        QTest::newRow("a scanned project") << "$ROOT/projects/Gear/src/main.scad"
                                           << "$ROOT/projects/Gear/src/main.scad"
                                           << "";
        QTest::newRow("missing") << "$ROOT/loose/gone.scad"
                                 << ""
                                 << "$ROOT/loose/gone.scad is no longer on disk.";
        QTest::newRow("a loop of symbolic links")
            << "$ROOT/loose/loop.scad"
            << ""
            << "Cannot read $ROOT/loose/loop.scad. It is a loop of symbolic links.";
        // The file exists on a Unix system, so the refusal rests on library membership and not on
        // a failed read.
        QTest::newRow("not in the library")
            << "/etc/passwd"
            << ""
            << "/etc/passwd is not in the library. Call list first and use one of those paths.";
    }

    void resolving()
    {
        QFETCH(QString, path);
        QFETCH(QString, resolved);
        QFETCH(QString, error);
        Shelf shelf;
        QFile::link(shelf.root + QStringLiteral("/loose"), shelf.root + QStringLiteral("/link"));
        const QString loop = shelf.root + QStringLiteral("/loose/loop.scad");
        // The link's target is its own name, so following it never reaches a file. It is imported
        // below because otherwise the answer would be that it is not in the library.
        QVERIFY(QFile::link(loop, loop));
        const ModelService service(shelf.service.folders(),
            shelf.service.imported() + QStringList {loop}, shelf.service.versions(),
            shelf.service.trashTarget());
        // The text is taken by value because replace edits in place.
        const auto expand
            = [&shelf](QString text) { return text.replace(QStringLiteral("$ROOT"), shelf.root); };
        // Stays empty when resolve throws, which is what the failing rows expect in their resolved
        // column.
        QString answer;
        QCOMPARE(TestErrors::failureOf([&] { answer = service.resolve(expand(path)); }),
            error.isEmpty() ? QStringLiteral("(nothing was thrown)") : expand(error));
        QCOMPARE(answer, expand(resolved));
    }

    // Every file the text tools meet is read as the window opens a script: a regular file only,
    // never blocking, and each refusal says what is wrong with the file.
    void textRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        // The cap is 2 * 1024 * 1024 = 2097152 bytes. One byte more is reported as an exact count,
        // as in whole megabytes it would read the same as the cap.
        QTest::newRow("one byte over the cap")
            << "over"
            << "Cannot read $FILE. It is 2097153 bytes, larger than the 2 MB a script may be.";
        QTest::newRow("exactly the cap") << "cap"
                                         << "(nothing was thrown)";
        QTest::newRow("five megabytes")
            << "5mb"
            << "Cannot read $FILE. It is 5 MB, larger than the 2 MB a script may be.";
        QTest::newRow("missing") << "none"
                                 << "$FILE is no longer on disk.";
        // Opening a FIFO for reading normally waits for a writer. A reader that blocked here would
        // hang the test, not fail it.
        QTest::newRow("a FIFO") << "fifo"
                                << "Cannot read $FILE. It is not a regular file.";
        QTest::newRow("a folder named like a script") << "folder"
                                                      << "Cannot read $FILE. It is a folder.";
        QTest::newRow("a loop of symbolic links")
            << "loop"
            << "Cannot read $FILE. It is a loop of symbolic links.";
        QTest::newRow("not UTF-8") << "latin1"
                                   << "Cannot read $FILE. It is not valid UTF-8 text.";
    }

    void textRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        Shelf shelf;
        // This path is neither imported nor inside the scanned folder, so text answers for it
        // without asking for library membership.
        const QString file = shelf.root + QStringLiteral("/x.scad");
        // The kind "none" matches no branch, which leaves the file missing.
        if (kind == u"over")
            TestFiles::write(file, QByteArray(2'097'153, 'a'));
        else if (kind == u"cap")
            TestFiles::write(file, QByteArray(2'097'152, 'a'));
        else if (kind == u"5mb")
            TestFiles::write(file, QByteArray(5 * 1024 * 1024, 'a'));
        else if (kind == u"fifo")
            QVERIFY(TestFiles::makeFifo(file));
        else if (kind == u"folder")
            QVERIFY(QDir().mkpath(file));
        else if (kind == u"loop")
            QVERIFY(QFile::link(file, file));
        else if (kind == u"latin1")
            TestFiles::write(file, "// caf\xe9\n");
        QString text;
        QCOMPARE(TestErrors::failureOf([&] { text = shelf.service.text(file); }),
            QString(error).replace(QStringLiteral("$FILE"), file));
        // The size counts UTF-16 units, which equals the byte count here because the content is
        // plain ASCII.
        if (kind == u"cap")
            QCOMPARE(text.size(), 2'097'152);
    }

    void replacing()
    {
        Shelf shelf;
        // With false as the last argument the call only previews: it returns the diff, makes no
        // backup and leaves the file as it was.
        const ReplaceResult dry
            = shelf.service.replace(shelf.part, QStringLiteral("width = 1;\n"), false);
        QCOMPARE(dry.applied, false);
        QVERIFY(!dry.diff.isEmpty());
        QCOMPARE(dry.backup, std::nullopt);
        QCOMPARE(TestFiles::read(shelf.part), partScript);

        // Replacing a text with itself is not applied even when asked for. The check on the
        // versions folder covers the preview above as well, since neither call may create it.
        const ReplaceResult same
            = shelf.service.replace(shelf.part, QString::fromUtf8(partScript), true);
        QCOMPARE(same, (ReplaceResult {shelf.part, false, QString(), std::nullopt}));
        QVERIFY(!QFileInfo::exists(shelf.service.versions()));

        // The backup holds the text from before the change, while the two snapshots after it copy
        // the new text.
        const ReplaceResult first
            = shelf.service.replace(shelf.part, QStringLiteral("width = 1;\n"), true);
        QCOMPARE(first.applied, true);
        QCOMPARE(first.diff, dry.diff);
        QCOMPARE(TestFiles::read(shelf.part), "width = 1;\n");
        QCOMPARE(TestFiles::read(*first.backup), partScript);
        const QString second = shelf.service.snapshot(shelf.part);
        const QString third = shelf.service.snapshot(shelf.part);
        QCOMPARE(TestFiles::read(second), "width = 1;\n");
        // Copies made within one second count up from 2; each second starts afresh.
        static const QRegularExpression name(
            QStringLiteral("^part-(\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ)(-\\d+)?\\.scad$"));
        // The three copies may fall in different seconds, so the counters are checked per time
        // stamp. Three in one second give "", "-2" and "-3"; if the last falls in the next second,
        // it has no counter again.
        QHash<QString, QStringList> bySecond;
        QStringList seconds;
        for (const QString &copy : {*first.backup, second, third}) {
            const QRegularExpressionMatch match = name.match(QFileInfo(copy).fileName());
            QVERIFY2(match.hasMatch(), qPrintable(copy));
            // This has to be asked before the append below, which creates the entry for a new
            // stamp.
            if (!bySecond.contains(match.captured(1)))
                seconds << match.captured(1);
            bySecond[match.captured(1)] << match.captured(2);
        }
        for (const QString &stamp : seconds) {
            const QStringList counters = bySecond.value(stamp);
            for (qsizetype index = 0; index < counters.size(); ++index)
                QCOMPARE(
                    counters[index], index == 0 ? QString() : QStringLiteral("-%1").arg(index + 1));
        }
    }

    // The cap applies to a preview too. The script's 4 lines and the 1200 new ones pass together,
    // so the sum of both is not what is limited.
    void replacingLongTexts()
    {
        Shelf shelf;
        QCOMPARE(
            TestErrors::failureOf([&] { shelf.service.replace(shelf.part, lines(1201), false); }),
            QStringLiteral(
                "Too long to replace whole: 4 lines now, 1201 after, cap is 1200. Change "
                "less at a time."));
        QCOMPARE(shelf.service.replace(shelf.part, lines(1200), false).applied, false);
    }

    void trashing()
    {
        Shelf shelf;
        // With part.scad and part-2.scad taken, the next free name is part-3.scad, and the older
        // files are not overwritten.
        TestFiles::write(shelf.root + QStringLiteral("/trash/part.scad"), "old");
        TestFiles::write(shelf.root + QStringLiteral("/trash/part-2.scad"), "older");
        QCOMPARE(
            shelf.service.trash(shelf.part), shelf.root + QStringLiteral("/trash/part-3.scad"));
        QVERIFY(!QFileInfo::exists(shelf.part));
        QCOMPARE(TestFiles::read(shelf.root + QStringLiteral("/trash/part-3.scad")), partScript);
        QCOMPARE(TestErrors::failureOf([&] { shelf.service.trash(shelf.part); }),
            shelf.part + QStringLiteral(" is no longer on disk."));
    }

    void trashingToTheDesktopTrash()
    {
        Shelf shelf;
        const ModelService desktop(shelf.service.folders(), shelf.service.imported(),
            shelf.service.versions(), ModelService::TrashTarget::desktop());
        // The desktop decides where the file goes, so the test follows the returned path and
        // compares the content there instead of expecting a fixed name.
        const QString placed = desktop.trash(shelf.part);
        QVERIFY(!QFileInfo::exists(shelf.part));
        QCOMPARE(TestFiles::read(placed), partScript);
        QVERIFY2(placed != shelf.part, qPrintable(placed));
    }
};

TOLVAN_TEST_MAIN(ModelServiceTest)
#include "tst_modelservice.moc"
