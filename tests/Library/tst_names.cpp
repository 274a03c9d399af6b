#include "TolvanTest.h"

#include "WexaCore/Library/BuildName.h"
#include "WexaCore/Library/ExportNamer.h"
#include "WexaCore/Library/Run.h"
#include "WexaCore/Library/RunDrag.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/FileError.h"

#include "TestFiles.h"

#include <QTemporaryDir>

#include <QTimeZone>

#include <optional>

namespace {

Parameter parameter(const QString &name, ParamValue defaultValue)
{
    return {name, QStringLiteral("Parameters"), {}, ParamKind(), std::move(defaultValue)};
}

// teeth 20, size [10, 10], offset 0, hollow off, label "", a..c 1.
ScriptSchema schema()
{
    ScriptSchema made;
    made.parameters = {parameter("teeth", ParamValue::number(20)),
        parameter("size", ParamValue::vector({10, 10})), parameter("offset", ParamValue::number(0)),
        parameter("hollow", ParamValue::boolean(false)), parameter("label", ParamValue::string({})),
        parameter("a", ParamValue::number(1)), parameter("b", ParamValue::number(1))};
    return made;
}

const QTimeZone berlin("Europe/Berlin");
const QDateTime buildDate(QDate(2025, 1, 31), QTime(13, 5), QTimeZone::utc());

} // namespace

class NamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/tmp/gear.scad"
                               << "gear";
        QTest::newRow("last extension only") << "/tmp/a.b.scad"
                                             << "a.b";
        QTest::newRow("main in src") << "/home/u/Gear/src/main.scad"
                                     << "Gear";
        QTest::newRow("main in project") << "/home/u/Gear/main.scad"
                                         << "Gear";
        QTest::newRow("main without extension") << "/home/u/Gear/src/main"
                                                << "Gear";
        QTest::newRow("case counts") << "/home/u/Gear/src/Main.scad"
                                     << "Main";
        QTest::newRow("other script in src") << "/home/u/Gear/src/gear.scad"
                                             << "gear";
        QTest::newRow("hidden file keeps its point") << "/tmp/.scad"
                                                     << ".scad";
    }
    void displayName()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(ExportNamer::displayName(path), expected);
    }

    void sanitise_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("space and mark") << "Hello World!"
                                        << "Hello-World";
        QTest::newRow("dash runs") << "--a--b--"
                                   << "a-b";
        QTest::newRow("only disallowed") << "!@# $%"
                                         << "";
        QTest::newRow("allowed kept") << "a_b+c.d"
                                      << "a_b+c.d";
        QTest::newRow("accented letter") << QString::fromUtf8("Caf\u00e9 1") << "Caf-1";
        QTest::newRow("combining mark is one character") << QString::fromUtf8("xe\u0301e") << "x-e";
        QTest::newRow("emoji") << QString::fromUtf8("a\U0001F600b") << "a-b";
    }
    void sanitise()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ExportNamer::sanitise(text), expected);
    }

    void fileSafeDropsLeadingPointsAndCaps()
    {
        QCOMPARE(ExportNamer::fileSafe(QStringLiteral("..hidden.x")), QStringLiteral("hidden.x"));
        const QString longStem(1000, QLatin1Char('a'));
        QCOMPARE(ExportNamer::fileSafe(longStem).size(), ExportNamer::maxStemLength);
        QCOMPARE(ExportNamer::fileSafe(QStringLiteral("abc"), 2), QStringLiteral("ab"));
    }

    // A cap counts the bytes of the name's UTF-8 and cuts between user-perceived characters, so
    // no multi-byte sequence, surrogate pair or combining mark is split.
    void fileSafeCutsWholeCharactersToBytes()
    {
        const QString accented = QString::fromUtf8("\u00e9").repeated(200);
        QCOMPARE(ExportNamer::fileSafe(accented, 9), QString::fromUtf8("\u00e9").repeated(4));
        const QString faces = QString::fromUtf8("\U0001F600").repeated(10);
        QCOMPARE(ExportNamer::fileSafe(faces, 7), QString::fromUtf8("\U0001F600"));
        QCOMPARE(ExportNamer::fileSafe(faces, 3), QString());
        const QString marked = QString::fromUtf8("e\u0301").repeated(10);
        QCOMPARE(ExportNamer::fileSafe(marked, 5), QString::fromUtf8("e\u0301"));
        const qsizetype capped
            = ExportNamer::fileSafe(QStringLiteral(".") + accented).toUtf8().size();
        QVERIFY(capped <= ExportNamer::maxStemLength && capped > ExportNamer::maxStemLength - 2);
    }

    // A stem at the cap, with a counter and an extension after it, names a file that can be
    // written: its temporary file beside it fits the 255 bytes of a name too.
    void namesAtTheCapCanBeWritten()
    {
        const QString stem
            = ExportNamer::name(QStringLiteral("/home/u/Gear/src/main.scad"), schema(),
                {{"label", ParamValue::string(QString(300, QLatin1Char('w')))}}, buildDate, berlin);
        QCOMPARE(stem.toUtf8().size(), ExportNamer::maxStemLength);
        QTemporaryDir folder;
        for (const QString &suffix : {QStringLiteral(".stl"), QStringLiteral(".3mf"),
                 QStringLiteral("-2.stl"), QStringLiteral("-999.3mf")}) {
            const QString path = folder.filePath(stem + suffix);
            try {
                AtomicFile::write(path, "solid\n");
            } catch (const FileError &error) {
                QFAIL(qPrintable(error.message()));
            }
            QCOMPARE(TestFiles::read(path), QByteArray("solid\n"));
        }
    }

    void exportName_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<ParamValues>("values");
        QTest::addColumn<QString>("expected");
        const QString gear = QStringLiteral("/home/u/Gear/src/main.scad");
        QTest::newRow("changed number and vector")
            << gear
            << ParamValues {{"teeth", ParamValue::number(24)},
                   {"size", ParamValue::vector({10, 20.5})}}
            << "Gear_teeth-24_size-10x20.5_20250131-1405";
        QTest::newRow("nothing changed")
            << gear
            << ParamValues {{"teeth", ParamValue::number(20)}, {"unknown", ParamValue::number(3)}}
            << "Gear_20250131-1405";
        QTest::newRow("negative loses its sign")
            << gear << ParamValues {{"offset", ParamValue::number(-5)}}
            << "Gear_offset-5_20250131-1405";
        QTest::newRow("switch and text") << gear
                                         << ParamValues {{"hollow", ParamValue::boolean(true)},
                                                {"label", ParamValue::string("Hello World")}}
                                         << "Gear_hollow-on_label-Hello-World_20250131-1405";
        QTest::newRow("five changed: four and a count")
            << gear
            << ParamValues {{"teeth", ParamValue::number(1)}, {"size", ParamValue::vector({1})},
                   {"offset", ParamValue::number(2)}, {"hollow", ParamValue::boolean(true)},
                   {"a", ParamValue::number(7)}}
            << "Gear_teeth-1_size-1_offset-2_hollow-on_+1_20250131-1405";
        QTest::newRow("display name of disallowed characters")
            << "/tmp/!!!.scad" << ParamValues {} << "_20250131-1405";
        QTest::newRow("hidden script gives no hidden file")
            << "/tmp/.gear.scad" << ParamValues {} << "gear_20250131-1405";
        const QString longText(400, QLatin1Char('w'));
        QTest::newRow("long values are cut before the date")
            << gear << ParamValues {{"label", ParamValue::string(longText)}}
            << QStringLiteral("Gear_label-")
                + QString(ExportNamer::maxStemLength - 11 - 14, QLatin1Char('w'))
                + QStringLiteral("_20250131-1405");
    }
    void exportName()
    {
        QFETCH(QString, script);
        QFETCH(ParamValues, values);
        QFETCH(QString, expected);
        const QString stem = ExportNamer::name(script, schema(), values, buildDate, berlin);
        QCOMPARE(stem, expected);
        QVERIFY((stem + QStringLiteral(".3mf")).toUtf8().size() <= 255);
    }

    void dragPayloadReadsBack()
    {
        const QUuid id = QUuid::createUuid();
        const QString payload = RunDrag::payload(id);
        QCOMPARE(payload, QStringLiteral("run:") + id.toString(QUuid::WithoutBraces).toUpper());
        const QString lower = QStringLiteral("run:") + id.toString(QUuid::WithoutBraces).toLower();
        QCOMPARE(RunDrag::id({"hello", "run:not-a-uuid", lower}), std::optional<QUuid>(id));
        QCOMPARE(RunDrag::id({payload}), std::optional<QUuid>(id));
        QCOMPARE(RunDrag::id({"hello", "run:", "stack:" + id.toString(QUuid::WithoutBraces),
                     "run:{" + id.toString(QUuid::WithoutBraces) + "}"}),
            std::nullopt);
    }

    void dragFileName_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("expected");
        const QString widget = QStringLiteral("/home/u/Widget/src/main.scad");
        QTest::newRow("named") << widget << std::optional<QString>("Test print #2")
                               << "Widget_Test-print-2.stl";
        QTest::newRow("unnamed takes the time")
            << widget << std::optional<QString>() << "Widget_1405.stl";
        QTest::newRow("name of disallowed characters")
            << widget << std::optional<QString>("!!! ???") << "Widget_1405.stl";
        QTest::newRow("hidden script")
            << "/tmp/.w.scad" << std::optional<QString>("a") << "w_a.stl";
        QTest::newRow("very long script name")
            << "/tmp/" + QString(300, QLatin1Char('L')) + ".scad" << std::optional<QString>("a")
            << QString(ExportNamer::maxStemLength - 2, QLatin1Char('L')) + "_a.stl";
    }
    void dragFileName()
    {
        QFETCH(QString, script);
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, expected);
        Run run;
        run.id = QUuid::createUuid();
        run.date = buildDate;
        run.name = name;
        QCOMPARE(RunDrag::fileName(script, run, berlin), expected);
    }

    void cleaned_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("trimmed") << "  Tall  " << std::optional<QString>(QStringLiteral("Tall"));
        QTest::newRow("only blanks and breaks") << " \n\r\u2028 " << std::optional<QString>();
        QTest::newRow("empty") << "" << std::optional<QString>();
        QTest::newRow("two lines")
            << "first\nsecond" << std::optional<QString>(QStringLiteral("first second"));
        QTest::newRow("crlf gives two spaces")
            << "a\r\nb" << std::optional<QString>(QStringLiteral("a  b"));
        QTest::newRow("paragraph separator")
            << QString::fromUtf8("a\u2029b") << std::optional<QString>(QStringLiteral("a b"));
        QTest::newRow("inner spaces stay")
            << "a   b" << std::optional<QString>(QStringLiteral("a   b"));
        QTest::newRow("45 characters cut to 40") << QString(
            45, QLatin1Char('x')) << std::optional<QString>(QString(40, QLatin1Char('x')));
        QTest::newRow("cut keeps a trailing space")
            << QString(39, QLatin1Char('x')) + QStringLiteral(" yz")
            << std::optional<QString>(QString(39, QLatin1Char('x')) + QLatin1Char(' '));
        const QString flag = QString::fromUtf8("\U0001F1F8\U0001F1EA");
        QString flags;
        for (int i = 0; i < 41; ++i)
            flags += flag;
        QTest::newRow("counts perceived characters")
            << flags << std::optional<QString>(flags.left(flag.size() * 40));
    }
    void cleaned()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(BuildName::cleaned(typed), expected);
    }
};

TOLVAN_TEST_MAIN(NamesTest)
#include "tst_names.moc"
