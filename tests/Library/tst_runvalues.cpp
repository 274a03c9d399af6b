// The long values of kept builds, on real files in a temporary store: kept once by content in
// the history's "values" folder and named by reference, so the index grows as a build of three
// numbers does; read back whole when a build is restored; an index from before, past the size
// one is read whole at, read and made small again; a value file that is missing or damaged said
// without losing anything else; and the files going with the last build that names them.

#include "TestFiles.h"
#include "TolvanTest.h"

#include "RunTestSupport.h"

#include "WexaCore/Library/RunIndex.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Library/StoreDate.h"
#include "WexaCore/Scripts/StoredValue.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/Json.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <fcntl.h>
#include <sys/stat.h>

using namespace RunTestSupport;

namespace {

const QString gear = QStringLiteral("/tmp/gear.scad");
const QString peer = QStringLiteral("/tmp/peer.scad");

// A list of `count` numbers that differs for every `variant`.
ParamValue list(qsizetype count, int variant)
{
    QList<double> numbers;
    numbers.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        numbers.append(double(variant) + double(i) * 0.25);
    return ParamValue::vector(numbers);
}

ParamValue longText(qsizetype count, int variant)
{
    return ParamValue::string(QString(count, QLatin1Char('q')) + QString::number(variant));
}

// A date as the index writes it.
QByteArray dateText(const QDateTime &date)
{
    return QByteArray("\"date\": ") + Json::compact(QJsonValue(StoreDate::seconds(date)));
}

bool makeOld(const QString &path)
{
    const qint64 then = QDateTime::currentSecsSinceEpoch() - RunStore::sweepGraceSeconds - 60;
    const struct timespec times[2] = {{time_t(then), 0}, {time_t(then), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW)
        == 0;
}

} // namespace

class RunValuesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    RunStore store() const { return RunStore(m_dir.filePath(QStringLiteral("runs"))); }
    QString folder(const QString &script = gear) const
    {
        return store().root() + QLatin1Char('/') + RunStore::key(script);
    }
    QString index(const QString &script = gear) const
    {
        return folder(script) + QStringLiteral("/index.json");
    }
    QStringList valueFiles(const QString &script = gear) const
    {
        return QDir(folder(script) + QStringLiteral("/values")).entryList(QDir::Files);
    }
    QString valueFile(const StoredValue &stored) const
    {
        return folder() + QStringLiteral("/values/") + stored.hash;
    }
    // The values of the run as restoring it reads them, from the files, not from memory.
    ParamValues restored(const Run &run, QStringList *problems = nullptr) const
    {
        StoredValue::forgetKnownValues();
        return store().values(run, problems);
    }

private Q_SLOTS:
    void init()
    {
        QDir(store().root()).removeRecursively();
        StoredValue::forgetKnownValues();
    }

    // Each build's record held every value: a list of 70,000 numbers grew the index by 2.2 MB a
    // build, so after some 120 builds it passed RunIndex::maxFile and no build could be kept.
    void longValuesLeaveTheIndexAsSmallAsThreeNumbers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::newRow("a list of 70,000 numbers") << "list" << 70000;
        QTest::newRow("a list of 300,000 numbers") << "list" << 300000;
        QTest::newRow("a text of 100,000 characters") << "text" << 100000;
    }
    void longValuesLeaveTheIndexAsSmallAsThreeNumbers()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        const auto valueOf = [&](int variant) {
            return kind == u"list" ? list(count, variant) : longText(count, variant);
        };
        // Forty builds; the long value changes every tenth build, the width every build. The
        // peer's three numbers change every build.
        constexpr int builds = 40;
        QList<ParamValues> made;
        for (int i = 0; i < builds; ++i) {
            const ParamValues values {{QStringLiteral("pts"), valueOf(i / 10)},
                {QStringLiteral("width"), number(i)}, {QStringLiteral("height"), number(2)}};
            made.prepend(values);
            store().save(run(gear, i, values), "mesh", std::nullopt, std::nullopt);
            store().save(
                run(peer, i,
                    {{QStringLiteral("depth"), number(i)}, {QStringLiteral("width"), number(i)},
                        {QStringLiteral("height"), number(2)}}),
                "mesh", std::nullopt, std::nullopt);
        }

        // The index of the long values is within a few hundred bytes a build of the peer's.
        const qint64 ours = QFileInfo(index()).size();
        const qint64 peers = QFileInfo(index(peer)).size();
        QVERIFY2(ours < peers + builds * 400,
            qPrintable(QStringLiteral("%1 bytes beside the peer's %2").arg(ours).arg(peers)));
        // Each content once.
        QCOMPARE(valueFiles().size(), builds / 10);

        // Listed, and every build restored with its own values, read from the files.
        const QList<Run> listed = store().list(gear);
        QCOMPARE(listed.size(), builds);
        for (qsizetype i = 0; i < listed.size(); ++i) {
            QCOMPARE(listed.at(i).storedValues.keys(), QStringList {QStringLiteral("pts")});
            QStringList problems;
            QVERIFY(restored(listed.at(i), &problems) == made.at(i));
            QCOMPARE(problems, QStringList());
            // The record stands for a build of those values.
            QVERIFY(listed.at(i).hasValues(made.at(i)));
            QVERIFY(!listed.at(i).hasValues(made.at((i + 10) % builds)));
        }

        // And another build is kept after them.
        const Run next = run(gear, builds, made.first());
        store().save(next, "mesh", std::nullopt, std::nullopt);
        QCOMPARE(store().list(gear).first().id, next.id);
    }

    // An index written before, each record holding its list of 300,000 numbers (8 MB), past the
    // size an index is read whole at, is read record by record, and made small again: by the
    // next change of the history, or by the sweep at the start before any.
    void anIndexPastTheOldLimitIsReadAndMadeSmall_data()
    {
        QTest::addColumn<bool>("bySweep");
        QTest::newRow("by the next build") << false;
        QTest::newRow("by the start's sweep") << true;
    }
    void anIndexPastTheOldLimitIsReadAndMadeSmall()
    {
        QFETCH(bool, bySweep);
        // As the program before wrote it: pretty-printed, newest first, the values in full.
        // Three lists take turns; the records are made from three encoded ones.
        QList<QByteArray> records;
        QList<ParamValue> lists;
        QList<Run> templates;
        for (int variant = 0; variant < 3; ++variant) {
            lists.append(list(300000, variant));
            templates.append(run(gear, 0, {{QStringLiteral("pts"), lists.last()}}));
            records.append(Json::pretty(QJsonArray {templates.last().toJson()}));
        }
        const qint64 recordBytes = records.first().size();
        const int count = int(RunIndex::maxFile / recordBytes) + 1;
        QVERIFY(QDir().mkpath(folder()));
        QList<Run> written;
        {
            QFile file(index());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[\n");
            for (int i = 0; i < count; ++i) {
                Run record = templates.at(i % 3);
                record.id = QUuid::createUuid();
                record.date = at(count - i);
                QByteArray text = records.at(i % 3);
                // The record without its array's brackets, with its own id and date.
                text = text.mid(text.indexOf('{'), text.lastIndexOf('}') - text.indexOf('{') + 1);
                text.replace(Json::uuidText(templates.at(i % 3).id).toUtf8(),
                    Json::uuidText(record.id).toUtf8());
                text.replace(dateText(templates.at(i % 3).date), dateText(record.date));
                if (i > 0)
                    file.write(",\n");
                file.write(text);
                written.append(record);
            }
            file.write("\n]\n");
        }
        QVERIFY(QFileInfo(index()).size() > RunIndex::maxFile);

        // Read, not refused: every record, with its values in it.
        QList<Run> listed = store().list(gear);
        QCOMPARE(listed.size(), count);
        for (qsizetype i = 0; i < listed.size(); i += 7) {
            QCOMPARE(listed.at(i).id, written.at(i).id);
            QVERIFY(listed.at(i).values.value(QStringLiteral("pts")) == lists.at(i % 3));
        }

        const Run next = run(gear, count + 1, {{QStringLiteral("pts"), lists.at(0)}});
        if (bySweep) {
            store().sweep();
        } else {
            store().save(next, "mesh", std::nullopt, std::nullopt);
        }
        // Small again: the lists are kept once each beside it.
        QVERIFY2(QFileInfo(index()).size() < 1000 * (count + 1),
            qPrintable(QString::number(QFileInfo(index()).size())));
        QCOMPARE(valueFiles().size(), 3);
        listed = store().list(gear);
        QCOMPARE(listed.size(), bySweep ? count : count + 1);
        if (!bySweep)
            QCOMPARE(listed.takeFirst().id, next.id);
        for (qsizetype i = 0; i < listed.size(); i += 5) {
            QCOMPARE(listed.at(i).id, written.at(i).id);
            QVERIFY(listed.at(i).values.isEmpty());
            QVERIFY(restored(listed.at(i)).value(QStringLiteral("pts")) == lists.at(i % 3));
        }
    }

    // A missing or damaged value file is a sentence for the build that names it; its other
    // values, the other builds and the history go on, and the file is not removed.
    void aValueFileMissingOrDamagedIsSaidAndLosesNothingElse_data()
    {
        QTest::addColumn<QString>("harm");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("missing") << "remove"
                                 << "The file “%1” that keeps it is missing.";
        QTest::newRow("damaged")
            << "damage"
            << "The file “%1” that keeps it is damaged: it no longer holds what was kept there.";
        QTest::newRow("cut short")
            << "truncate"
            << "The file “%1” that keeps it is damaged: it no longer holds what was kept there.";
    }
    void aValueFileMissingOrDamagedIsSaidAndLosesNothingElse()
    {
        QFETCH(QString, harm);
        QFETCH(QString, sentence);
        const Run harmed = run(gear, 1, {{"pts", list(5000, 1)}, {"width", number(5)}});
        const Run other = run(gear, 2, {{"pts", list(5000, 2)}, {"width", number(6)}});
        store().save(harmed, "m", std::nullopt, std::nullopt);
        store().save(other, "m", std::nullopt, std::nullopt);
        const QList<Run> listed = store().list(gear);
        const StoredValue stored = listed.last().storedValues.value(QStringLiteral("pts"));
        const QString file = valueFile(stored);
        QVERIFY(QFileInfo::exists(file));
        if (harm == u"remove") {
            QVERIFY(QFile::remove(file));
        } else {
            QByteArray bytes = TestFiles::read(file);
            if (harm == u"damage")
                bytes[10] = char(bytes[10] ^ 0x10);
            else
                bytes.chop(100);
            QVERIFY(TestFiles::write(file, bytes));
        }

        QStringList problems;
        const ParamValues values = restored(listed.last(), &problems);
        QCOMPARE(values, (ParamValues {{"width", number(5)}}));
        QCOMPARE(problems,
            QStringList {QStringLiteral("This build's value of “pts”, a list of 5000 numbers, "
                                        "cannot be read back. ")
                + sentence.arg(file)});
        QCOMPARE(restored(listed.first()), other.values);

        // The history goes on: listed, changed and added to, the harmed record as it was.
        store().setNote(listed.last(), QStringLiteral("looked at"));
        store().save(run(gear, 3, {{"pts", list(5000, 3)}}), "m", std::nullopt, std::nullopt);
        QList<Run> after = store().list(gear);
        QCOMPARE(after.size(), 3);
        QCOMPARE(after.last().storedValues, listed.last().storedValues);
        QCOMPARE(after.last().note, std::optional<QString>(QStringLiteral("looked at")));
        // A damaged file is still named, so it stays where it is for a look.
        QVERIFY(makeOld(folder() + QStringLiteral("/values")));
        store().sweep();
        QCOMPARE(QFileInfo::exists(file), harm != u"remove");
    }

    // A file goes once no record names it, also after the sweep for one a killed save left; one
    // that a record or an index set aside still names stays.
    void valueFilesGoWithTheLastBuildThatNamesThem()
    {
        const Run a = run(gear, 1, {{"pts", list(100, 1)}});
        const Run b = run(gear, 2, {{"pts", list(100, 1)}});
        const Run c = run(gear, 3, {{"pts", list(100, 2)}});
        for (const Run &each : {a, b, c})
            store().save(each, "m", std::nullopt, std::nullopt);
        const QList<Run> listed = store().list(gear);
        const QString shared = valueFile(listed.last().storedValues.value("pts"));
        const QString own = valueFile(listed.first().storedValues.value("pts"));
        QCOMPARE(valueFiles().size(), 2);

        store().remove(a);
        QVERIFY(QFileInfo::exists(shared));
        store().remove(c);
        QVERIFY(!QFileInfo::exists(own));
        QVERIFY(QFileInfo::exists(shared));
        store().prune(gear, 0);
        QCOMPARE(store().list(gear), QList<Run>());
        QCOMPARE(valueFiles(), QStringList());

        // An index set aside names its builds' files; they stay while it is there.
        const Run d = run(gear, 4, {{"pts", list(100, 4)}});
        store().save(d, "m", std::nullopt, std::nullopt);
        QVERIFY(QFile::copy(index(), folder() + QStringLiteral("/index.broken.json")));
        store().remove(d);
        QCOMPARE(valueFiles().size(), 1);

        // The sweep takes an old file no index names, and leaves a young one: a save that
        // writes its record next.
        const QString old = folder() + QStringLiteral("/values/") + QString(64, u'a');
        const QString young = folder() + QStringLiteral("/values/") + QString(64, u'b');
        const QString foreign = folder() + QStringLiteral("/values/notes.txt");
        for (const QString &path : {old, young, foreign})
            QVERIFY(TestFiles::write(path, "[1]"));
        QVERIFY(makeOld(old) && makeOld(foreign));
        store().sweep();
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(QFileInfo::exists(young));
        QVERIFY(QFileInfo::exists(foreign));
        QCOMPARE(valueFiles().size(), 3);
    }

    // The files are written atomically and never through a symbolic link.
    void valueFilesAreNeverWrittenThroughALink_data()
    {
        QTest::addColumn<bool>("folderLink");
        QTest::newRow("the values folder a link") << true;
        QTest::newRow("the file's name a link") << false;
    }
    void valueFilesAreNeverWrittenThroughALink()
    {
        QFETCH(bool, folderLink);
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
        QDir(elsewhere).removeRecursively();
        QVERIFY(QDir().mkpath(elsewhere));
        const Run kept = run(gear, 1);
        store().save(kept, "m", std::nullopt, std::nullopt);
        const QByteArray before = TestFiles::read(index());
        const ParamValue value = list(1000, 7);
        const QString target = folder() + QStringLiteral("/values/") + StoredValue::of(value).hash;
        if (folderLink) {
            QVERIFY(QFile::link(elsewhere, folder() + QStringLiteral("/values")));
        } else {
            QVERIFY(QDir().mkpath(folder() + QStringLiteral("/values")));
            QVERIFY(TestFiles::write(elsewhere + QStringLiteral("/victim"), "mine"));
            QVERIFY(QFile::link(elsewhere + QStringLiteral("/victim"), target));
        }
        const Run linked = run(gear, 2, {{"pts", value}});
        QVERIFY_THROWS_EXCEPTION(FileError, store().save(linked, "m", std::nullopt, std::nullopt));
        QCOMPARE(TestFiles::read(index()), before);
        QCOMPARE(store().list(gear), QList<Run> {kept});
        QVERIFY(!QFileInfo::exists(store().stlURL(linked)));
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files),
            folderLink ? QStringList() : QStringList {QStringLiteral("victim")});
        if (!folderLink)
            QCOMPARE(TestFiles::read(elsewhere + QStringLiteral("/victim")), QByteArray("mine"));
    }

    // An older reader refuses a record that names a value by reference: the tagged value it
    // reads has none of its four forms. And what the program before wrote still reads.
    void theReferenceIsNoValueToAnOlderReaderAndOldIndexesRead()
    {
        const ParamValue value = list(300, 1);
        store().save(
            run(gear, 1, {{"pts", value}, {"w", number(2)}}), "m", std::nullopt, std::nullopt);
        const QJsonValue written = QJsonDocument::fromJson(TestFiles::read(index()))
                                       .array()
                                       .at(0)
                                       .toObject()
                                       .value(QStringLiteral("values"))
                                       .toObject()
                                       .value(QStringLiteral("pts"));
        QCOMPARE(written.toObject().keys(), QStringList {QStringLiteral("stored")});
        QVERIFY(!ParamValue::fromJson(written));
        QVERIFY(!ParamValue::jsonValue(written));

        const Run before = run(gear, 1, {{"pts", value}});
        const RunIndex::Contents old = RunIndex::decode(RunIndex::encode({before}));
        QCOMPARE(old.state, RunIndex::Contents::State::sound);
        QCOMPARE(old.runs, QList<Run> {before});
        QCOMPARE(store().values(old.runs.first()), before.values);
    }
};

TOLVAN_TEST_MAIN(RunValuesTest)
#include "tst_runvalues.moc"
