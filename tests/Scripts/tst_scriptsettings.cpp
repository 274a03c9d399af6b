#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Scripts/ParamKind.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Scripts/ScriptSettings.h"
#include "WexaCore/Scripts/SideFileSweep.h"
#include "WexaCore/Scripts/StoredValue.h"
#include "WexaCore/Support/ModelError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <limits>
#include <sys/stat.h>

Q_DECLARE_METATYPE(ParamValue)
Q_DECLARE_METATYPE(ParamValues)

namespace {

const QString unreadableTail
    = QStringLiteral(" It was ignored, so the script opens read only at its defaults.");

} // namespace

class ScriptSettingsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString script() const { return m_folder.filePath(QStringLiteral("main.scad")); }
    QString valuesFile() const { return m_folder.filePath(QStringLiteral("main.values.json")); }

private Q_SLOTS:
    void init()
    {
        QFile::remove(valuesFile());
        for (const QString &name : QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_folder.filePath(name));
        QFile::remove(ScriptSettings::storedFolder(script()));
        QDir(ScriptSettings::storedFolder(script())).removeRecursively();
        StoredValue::forgetKnownValues();
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("values");
        QTest::newRow("scad") << "/p/main.scad"
                              << "/p/main.values.json";
        QTest::newRow("two dots") << "/p/part.big.scad"
                                  << "/p/part.big.values.json";
        QTest::newRow("no extension") << "/p/model"
                                      << "/p/model.values.json";
    }

    void fileNames()
    {
        QFETCH(QString, script);
        QFETCH(QString, values);
        QCOMPARE(ScriptSettings::url(script), values);
    }

    void writtenSettingsReadBackUnchanged()
    {
        ScriptSettings settings;
        settings.editable = true;
        settings.values = {{"width", ParamValue::number(12.5)}, {"whole", ParamValue::number(3)},
            {"on", ParamValue::boolean(true)},
            {"label", ParamValue::string("say \"hi\" \\ ünïcode\nline")},
            {"size", ParamValue::vector({10, 20.5, -1e-9})}, {"empty", ParamValue::vector({})}};
        QCOMPARE(settings.write(script()), QStringList());
        const ScriptSettings::Loaded loaded = ScriptSettings::read(script());
        QCOMPARE(loaded.problem, std::optional<QString>());
        QCOMPARE(loaded.settings, settings);
        const QByteArray text = TestFiles::read(valuesFile());
        QVERIFY2(text.contains("\n    \"editable\": true"), text.constData());
        QVERIFY(text.contains("\"whole\": 3\n") || text.contains("\"whole\": 3,\n"));
    }

    void keepSetLeavesNamesOut()
    {
        ScriptSettings settings;
        settings.values = {{"width", ParamValue::number(1)}, {"depth", ParamValue::number(2)},
            {"angle", ParamValue::number(3)}};
        QCOMPARE(settings.write(script(), {"width"}), (QStringList {"angle", "depth"}));
        QCOMPARE(ScriptSettings::read(script()).settings.values,
            (ParamValues {{"width", ParamValue::number(1)}}));
    }

    void plainJsonMembers()
    {
        QVERIFY(TestFiles::write(valuesFile(),
            "{\"editable\": \"yes\", \"values\": {\"n\": 12, \"b\": true, "
            "\"s\": \"t\", \"v\": [10, 20.5], \"e\": [], \"mixed\": [1, true], "
            "\"null\": null, \"o\": {}}, \"other\": 1}"));
        const ScriptSettings::Loaded loaded = ScriptSettings::read(script());
        QCOMPARE(loaded.problem, std::optional<QString>());
        QCOMPARE(loaded.settings.editable, false);
        QCOMPARE(loaded.settings.values,
            (ParamValues {{"n", ParamValue::number(12)}, {"b", ParamValue::boolean(true)},
                {"s", ParamValue::string("t")}, {"v", ParamValue::vector({10, 20.5})},
                {"e", ParamValue::vector({})}}));
    }

    void badFilesGiveDefaultsAndASentence_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        const QString notJson
            = QStringLiteral("main.values.json is not readable JSON.") + unreadableTail;
        QTest::newRow("broken") << QByteArray("{\"editable\": true, \"values\": {") << notJson;
        QTest::newRow("array at the top") << QByteArray("[1, 2]") << notJson;
        QTest::newRow("one byte past the cap")
            << QByteArray(ScriptSettings::cap + 1, ' ')
            << QStringLiteral("main.values.json is 262 KB, past the 262 KB limit.")
                + unreadableTail;
    }

    void badFilesGiveDefaultsAndASentence()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QVERIFY(TestFiles::write(valuesFile(), bytes));
        const ScriptSettings::Loaded loaded = ScriptSettings::read(script());
        QCOMPARE(loaded.problem, std::optional<QString>(problem));
        QCOMPARE(loaded.settings, ScriptSettings());
    }

    void fileAtTheCapIsRead()
    {
        QByteArray bytes = "{\"editable\": true}";
        bytes.append(QByteArray(ScriptSettings::cap - bytes.size(), ' '));
        QVERIFY(TestFiles::write(valuesFile(), bytes));
        const ScriptSettings::Loaded loaded = ScriptSettings::read(script());
        QCOMPARE(loaded.problem, std::optional<QString>());
        QVERIFY(loaded.settings.editable);
    }

    void fifoIsNotWaitedOn()
    {
        QVERIFY(::mkfifo(QFile::encodeName(valuesFile()).constData(), 0600) == 0);
        const ScriptSettings::Loaded loaded = ScriptSettings::read(script());
        QCOMPARE(loaded.problem,
            std::optional<QString>("main.values.json is not readable JSON." + unreadableTail));
    }

    // The first write after a bad file keeps the bad file aside, byte for byte.
    void unreadableFileIsKeptAsideBeforeTheFirstWrite()
    {
        const QByteArray handEdited = "{\"editable\": true, \"values\": {\"width\": 12,}";
        QVERIFY(TestFiles::write(valuesFile(), handEdited));
        ScriptSettings settings;
        settings.values = {{"width", ParamValue::number(10)}};
        QString aside;
        settings.write(script(), {}, &aside);
        QCOMPARE(aside, valuesFile() + ".unreadable");
        QCOMPARE(TestFiles::read(aside), handEdited);
        QCOMPARE(ScriptSettings::read(script()).settings, settings);

        // A second bad file does not replace the first one kept aside.
        QVERIFY(TestFiles::write(valuesFile(), "not json"));
        settings.write(script(), {}, &aside);
        QCOMPARE(aside, valuesFile() + ".unreadable-2");
        QCOMPARE(TestFiles::read(valuesFile() + ".unreadable"), handEdited);
        QCOMPARE(TestFiles::read(aside), QByteArray("not json"));

        // A readable file is simply replaced.
        aside.clear();
        settings.write(script(), {}, &aside);
        QVERIFY(aside.isEmpty());
    }

    void tooLargeValuesLeaveTheFileAlone_data()
    {
        QTest::addColumn<ParamValues>("values");
        // The size the refusal names: at least as many bytes as the values are sure to take,
        // named before anything is made: two bytes a number in the file, a byte a character
        // and the quotes in a file of its own.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QString>("message");
        ParamValues many;
        for (int i = 0; i < 4096; ++i)
            many.insert(QStringLiteral("a%1").arg(i), ParamValue::vector(QList<double>(64, 1)));
        QTest::newRow("many short lists, each in the file")
            << many << qint64(524288) << ScriptSettings::cap
            << "The values come to at least 524288 bytes, past the "
               "262144-byte limit of the values file, so they were not "
               "saved.";
        QTest::newRow("a text too long for a file of its own")
            << ParamValues {{"a",
                   ParamValue::string(QString(StoredValue::maxBytes + 1, QLatin1Char('x')))}}
            << StoredValue::maxBytes + 3 << StoredValue::maxBytes
            << "The value of a comes to at least 67108867 bytes, past the 67108864-byte limit of "
               "a value kept in a file of its own, so the values were not saved.";
    }

    void tooLargeValuesLeaveTheFileAlone()
    {
        QFETCH(ParamValues, values);
        QFETCH(qint64, size);
        QFETCH(qint64, cap);
        QFETCH(QString, message);
        ScriptSettings small;
        small.values = {{"a", ParamValue::number(1)}};
        small.write(script());
        const QByteArray before = TestFiles::read(valuesFile());
        ScriptSettings large;
        large.values = values;
        try {
            large.write(script());
            QFAIL("a values file past the cap was written");
        } catch (const ScriptSettings::Failure &failure) {
            QCOMPARE(failure.size(), size);
            QCOMPARE(failure.cap(), cap);
            QCOMPARE(failure.message(), message);
        }
        QCOMPARE(TestFiles::read(valuesFile()), before);
        QVERIFY(!QFileInfo::exists(ScriptSettings::storedFolder(script())));
    }

    // A changed long value used to pass the cap, so the values file was not written: the value
    // built, and after a restart was back at its default. It is kept beside the file now.
    void changedLongValuesAreKeptBesideTheFile_data()
    {
        QTest::addColumn<ParamValue>("value");
        QTest::addColumn<ParamValue>("own");
        QList<double> numbers;
        for (int i = 0; i < 70000; ++i)
            numbers.append(i * 1.5);
        QTest::newRow("a changed list of 70,000 numbers")
            << ParamValue::vector(numbers) << ParamValue::vector({1, 2, 3});
        QTest::newRow("a changed text of 300,000 characters")
            << ParamValue::string(QString(300000, QLatin1Char('z'))) << ParamValue::string("a");
    }

    void changedLongValuesAreKeptBesideTheFile()
    {
        QFETCH(ParamValue, value);
        QFETCH(ParamValue, own);
        ScriptSettings settings;
        settings.editable = true;
        settings.values = {{"pts", value}, {"width", ParamValue::number(35)}};
        const ParamValues defaults {{"pts", own}, {"width", ParamValue::number(20)}};
        const QStringList names = defaults.keys();
        try {
            QCOMPARE(settings.write(
                         script(), QSet<QString>(names.cbegin(), names.cend()), nullptr, defaults),
                QStringList());
        } catch (const ScriptSettings::Failure &failure) {
            QFAIL(failure.what());
        }
        QVERIFY(QFileInfo(valuesFile()).size() < 1024);
        QCOMPARE(QDir(ScriptSettings::storedFolder(script())).entryList(QDir::Files).size(), 1);

        // As after a restart: read from the files.
        StoredValue::forgetKnownValues();
        const ScriptSettings::Loaded loaded = ScriptSettings::read(script());
        QCOMPARE(loaded.problem, std::optional<QString>());
        QCOMPARE(loaded.settings, settings);
        QVERIFY(ScriptSettings::isEditable(script()));
    }

    // A kept value whose file is missing or damaged is said; the script's default stands in for
    // it, and the other values and the switch are read.
    void aKeptValueThatCannotBeReadBackIsSaid_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << true << "The file “%1” that keeps it is missing.";
        QTest::newRow("damaged") << false
                                 << "The file “%1” that keeps it is damaged: it no longer holds "
                                    "what was kept there.";
    }

    void aKeptValueThatCannotBeReadBackIsSaid()
    {
        QFETCH(bool, remove);
        QFETCH(QString, cause);
        ScriptSettings settings;
        settings.editable = true;
        settings.values = {
            {"pts", ParamValue::vector(QList<double>(500, 2))}, {"width", ParamValue::number(35)}};
        settings.write(script());
        const QString folder = ScriptSettings::storedFolder(script());
        const QStringList kept = QDir(folder).entryList(QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QString file = folder + QLatin1Char('/') + kept.first();
        if (remove)
            QVERIFY(QFile::remove(file));
        else
            QVERIFY(TestFiles::write(file, "[2,2,2]"));
        StoredValue::forgetKnownValues();
        const ScriptSettings::Loaded loaded = ScriptSettings::read(script());
        QCOMPARE(loaded.settings.values, (ParamValues {{"width", ParamValue::number(35)}}));
        QVERIFY(loaded.settings.editable);
        QCOMPARE(loaded.problem,
            std::optional<QString>(QStringLiteral("main.values.json keeps the value of pts, a "
                                                  "list of 500 numbers, apart, and it cannot be "
                                                  "read back: ")
                + cause.arg(file)
                + QStringLiteral(" pts opens at the script's default; the other values are as "
                                 "they were kept.")));
        // The values file itself is sound: the next write replaces it, nothing is kept aside.
        QString aside;
        settings.write(script(), {}, &aside);
        QVERIFY(aside.isEmpty());
    }

    // A long value replaced leaves its file until the next write past the grace, so another
    // window's write under way never loses one; files of another name are the user's.
    void replacedLongValuesGoOnceOld()
    {
        ScriptSettings settings;
        settings.values = {{"pts", ParamValue::vector(QList<double>(500, 1))}};
        settings.write(script());
        const QString folder = ScriptSettings::storedFolder(script());
        const QStringList first = QDir(folder).entryList(QDir::Files);
        QCOMPARE(first.size(), 1);
        QVERIFY(TestFiles::write(folder + QStringLiteral("/mine.txt"), "mine"));
        settings.values = {{"pts", ParamValue::vector(QList<double>(500, 3))}};
        settings.write(script());
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
        QFile old(folder + QLatin1Char('/') + first.first());
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(
            QDateTime::currentDateTimeUtc().addSecs(-SideFileSweep::graceSeconds - 60),
            QFileDevice::FileModificationTime));
        old.close();
        settings.write(script());
        const QStringList left = QDir(folder).entryList(QDir::Files);
        QCOMPARE(left.size(), 2);
        QVERIFY(!left.contains(first.first()));
        QVERIFY(left.contains(QStringLiteral("mine.txt")));
        StoredValue::forgetKnownValues();
        QCOMPARE(ScriptSettings::read(script()).settings.values, settings.values);
    }

    // The long values' folder or a file's name planted as a link is not written through, and
    // the values file is then left as it was.
    void longValuesAreNeverWrittenThroughALink()
    {
        ScriptSettings settings;
        settings.values = {{"width", ParamValue::number(1)}};
        settings.write(script());
        const QByteArray before = TestFiles::read(valuesFile());
        const QString elsewhere = m_folder.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, ScriptSettings::storedFolder(script())));
        settings.values = {{"pts", ParamValue::vector(QList<double>(500, 1))}};
        try {
            settings.write(script());
            QFAIL("a long value was written through a link");
        } catch (const ModelError &error) {
            QVERIFY2(error.message().startsWith("Could not write main.values.json beside the "
                                                "script: Cannot write “"),
                error.what());
            QVERIFY2(
                error.message().endsWith("because its folder is a symbolic link."), error.what());
        }
        QCOMPARE(TestFiles::read(valuesFile()), before);
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList());
        QFile::remove(ScriptSettings::storedFolder(script()));
    }

    // An older reader reads no value in a reference and leaves the name out, so the script's
    // own stands for it; a file the program before wrote still reads.
    void theReferenceIsNoValueToAnOlderReader()
    {
        ScriptSettings settings;
        settings.values = {{"pts", ParamValue::vector(QList<double>(500, 1))}};
        settings.write(script());
        const QJsonValue written = QJsonDocument::fromJson(TestFiles::read(valuesFile()))
                                       .object()
                                       .value(QStringLiteral("values"))
                                       .toObject()
                                       .value(QStringLiteral("pts"));
        QVERIFY(written.isObject());
        QVERIFY(!ParamValue::jsonValue(written));

        QVERIFY(TestFiles::write(valuesFile(),
            "{\"editable\": true, \"values\": {\"pts\": [" + QByteArray("1,").repeated(5000)
                + "1]}}"));
        QCOMPARE(ScriptSettings::read(script()).settings.values.value("pts"),
            ParamValue::vector(QList<double>(5001, 1)));
    }

    // Values equal to the script's own give way, the longest first, when all of them would pass
    // the cap; reading completes them from the script.
    void defaultsGiveWayToTheCap_data()
    {
        QTest::addColumn<ParamValues>("values");
        QTest::addColumn<ParamValues>("defaults");
        QTest::addColumn<QStringList>("written");
        QList<double> numbers;
        for (int i = 0; i < 70000; ++i)
            numbers.append(i);
        const ParamValue list = ParamValue::vector(numbers);
        const ParamValue text = ParamValue::string(QString(300000, QLatin1Char('a')));
        QTest::newRow("long default list beside a changed value")
            << ParamValues {{"pts", list}, {"width", ParamValue::number(35)}}
            << ParamValues {{"pts", list}, {"width", ParamValue::number(20)}}
            << QStringList {"width"};
        QTest::newRow("long default text beside a short default")
            << ParamValues {{"label", text}, {"width", ParamValue::number(20)}}
            << ParamValues {{"label", text}, {"width", ParamValue::number(20)}}
            << QStringList {"width"};
        QTest::newRow("defaults that fit stay")
            << ParamValues {{"pts", ParamValue::vector({1, 2, 3})},
                   {"width", ParamValue::number(20)}}
            << ParamValues {{"pts", ParamValue::vector({1, 2, 3})},
                   {"width", ParamValue::number(20)}}
            << QStringList {"pts", "width"};
    }

    void defaultsGiveWayToTheCap()
    {
        QFETCH(ParamValues, values);
        QFETCH(ParamValues, defaults);
        QFETCH(QStringList, written);
        ScriptSettings settings;
        settings.editable = true;
        settings.values = values;
        const QStringList names = defaults.keys();
        try {
            QCOMPARE(settings.write(
                         script(), QSet<QString>(names.cbegin(), names.cend()), nullptr, defaults),
                QStringList());
        } catch (const ScriptSettings::Failure &failure) {
            QFAIL(failure.what());
        }
        QVERIFY(QFileInfo(valuesFile()).size() <= ScriptSettings::cap);
        const ScriptSettings::Loaded loaded = ScriptSettings::read(script());
        QCOMPARE(loaded.problem, std::optional<QString>());
        QVERIFY(loaded.settings.editable);
        QCOMPARE(loaded.settings.values.keys(), written);
        ScriptSchema schema;
        for (auto it = defaults.begin(); it != defaults.end(); ++it) {
            const ParamKind::Type type = it->kind() == ParamValue::Case::vector
                ? ParamKind::Type::vector
                : it->kind() == ParamValue::Case::string ? ParamKind::Type::text
                                                         : ParamKind::Type::number;
            schema.parameters.append(Parameter {it.key(), "Parameters", "", ParamKind(type), *it});
        }
        QCOMPARE(schema.values(loaded.settings.values), values);
    }

    void refusalsNameTheFile()
    {
        ScriptSettings settings;
        settings.values = {{"width", ParamValue::number(std::numeric_limits<double>::infinity())}};
        try {
            settings.write(script());
            QFAIL("a value JSON cannot hold was written");
        } catch (const ModelError &error) {
            QCOMPARE(error.message(),
                QStringLiteral("Could not write main.values.json beside "
                               "the script: the value of width is not a "
                               "finite number."));
        }
        QVERIFY(!QFile::exists(valuesFile()));

        // A link planted in the values file's place is not written through.
        const QString elsewhere = m_folder.filePath(QStringLiteral("elsewhere.json"));
        QVERIFY(TestFiles::write(elsewhere, "{}"));
        QVERIFY(QFile::link(elsewhere, valuesFile()));
        settings.values = {{"width", ParamValue::number(1)}};
        try {
            settings.write(script());
            QFAIL("the write went through a symbolic link");
        } catch (const ModelError &error) {
            QVERIFY2(error.message().startsWith("Could not write main.values.json beside the "
                                                "script: "),
                error.what());
        }
        QCOMPARE(TestFiles::read(elsewhere), QByteArray("{}"));
    }

    void missingFolderIsCreated()
    {
        const QString deep = m_folder.filePath(QStringLiteral("new/folder/part.scad"));
        ScriptSettings settings;
        settings.editable = true;
        settings.write(deep);
        QVERIFY(ScriptSettings::read(deep).settings.editable);
    }

    // A hand-edited value of the wrong kind is reported, and the file still holds it.
    // What our writers leave beside main.scad when killed midway, and names a user may give.
    void oldSideFilesOfOursAreSwept_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("swept");
        const QString uuid = QStringLiteral("0F8E2C3A-5B6D-4E7F-8A9B-0C1D2E3F4A5B");
        const qint64 old = SideFileSweep::graceSeconds + 60;
        QTest::newRow("script write") << ".main.scad.tolvan-aB3dE9" << old << true;
        QTest::newRow("script write under way") << ".main.scad.tolvan-aB3dE9" << qint64(5) << false;
        QTest::newRow("values file write") << ".main.values.json.tolvan-Q1w2E3" << old << true;
        QTest::newRow("parameter sets write") << ".main.json.tolvan-x7Y8z9" << old << true;
        QTest::newRow("parse copy") << ".main.parsecheck-" + uuid + ".scad" << old << true;
        QTest::newRow("parse echo") << ".main.parsecheck-" + uuid + ".txt" << old << true;
        QTest::newRow("parse copy write")
            << "..main.parsecheck-" + uuid + ".scad.tolvan-k2L3m4" << old << true;
        QTest::newRow("plate wrapper") << ".main-plate-2-AbCdEf.scad" << old << true;
        QTest::newRow("plate wrapper of small letters")
            << ".main-plate-2-abcdef.scad" << old << true;
        QTest::newRow("plate wrapper of capitals") << ".main-plate-12-QWERTY.scad" << old << true;
        QTest::newRow("plate wrapper write under way")
            << ".main-plate-2-abcdef.scad" << qint64(5) << false;
        QTest::newRow("plate wrapper with digits, which QTemporaryFile never makes")
            << ".main-plate-2-AbC123.scad" << old << false;
        QTest::newRow("plate wrapper of five letters")
            << ".main-plate-2-abcde.scad" << old << false;
        QTest::newRow("user's word after the name") << ".main.scad.backup" << old << false;
        QTest::newRow("user's short suffix") << ".main.scad.bak" << old << false;
        QTest::newRow("user's suffix of letters and digits") << ".main.scad.old123" << old << false;
        QTest::newRow("not hidden") << "main.scad.tolvan-aB3dE9" << old << false;
        QTest::newRow("another script's write") << ".other.scad.tolvan-aB3dE9" << old << false;
        QTest::newRow("parse copy without an id") << ".main.parsecheck-copy.scad" << old << false;
        QTest::newRow("plate without a number") << ".main-plate-x-AbCdEf.scad" << old << false;
        QTest::newRow("the values file itself") << "main.values.json" << old << false;
    }

    void oldSideFilesOfOursAreSwept()
    {
        QFETCH(QString, name);
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, swept);
        QVERIFY(TestFiles::write(script(), "cube(1);\n"));
        const QString path = m_folder.filePath(name);
        QVERIFY(TestFiles::write(path, "left behind"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds),
            QFileDevice::FileModificationTime));
        file.close();
        const QStringList removed = SideFileSweep::sweep(script());
        QCOMPARE(removed, swept ? QStringList {name} : QStringList());
        QCOMPARE(QFile::exists(path), !swept);
        QVERIFY(QFile::exists(script()));
    }

    void valueOfTheWrongKindIsReported()
    {
        QVERIFY(TestFiles::write(
            valuesFile(), "{\"editable\": true, \"values\": {\"width\": \"wide\"}}"));
        ScriptSchema schema;
        schema.parameters = {Parameter {
            "width", "Parameters", "", ParamKind::slider(1, 10, 1), ParamValue::number(5)}};
        QStringList refused;
        const ParamValues values
            = schema.values(ScriptSettings::read(script()).settings.values, &refused);
        QCOMPARE(values, schema.defaults());
        QCOMPARE(refused, QStringList {"width: wrong kind of value."});
        QVERIFY(TestFiles::read(valuesFile()).contains("\"wide\""));
    }
};

TOLVAN_TEST_MAIN(ScriptSettingsTest)
#include "tst_scriptsettings.moc"
