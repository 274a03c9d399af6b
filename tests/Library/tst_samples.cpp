#include "TolvanTest.h"

#include "LibraryFixture.h"

#include "WexaCore/Library/LibraryScan.h"
#include "WexaCore/Library/Samples.h"
#include "WexaCore/Scripts/ScadParser.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

struct Expected
{
    int sample;
    QString tab;
    QString name;
    QString value;
    QString range;
    QString description;
};

// The parameters each sample must offer, group by group in file order.
const QList<Expected> &expected()
{
    static const QList<Expected> table {
        {1, "Size", "length", "30", "[10:5:80]", "length under the head"},
        {1, "Size", "diameter", "5", "[3:0.5:10]", "shaft diameter"},
        {1, "Size", "pitch", "2", "[1:0.5:4]", "thread pitch"},
        {1, "Head", "head", "10", "[6:1:20]", "head diameter"},
        {1, "Head", "drive", "\"cross\"", "[cross, slot, hex]", "drive"},
        {2, "Size", "length", "20", "[8:2:60]", "length under the head"},
        {2, "Size", "diameter", "4", "[2:0.5:8]", "shaft diameter"},
        {2, "Size", "pitch", "1.5", "[0.8:0.1:3]", "thread pitch"},
        {2, "Head", "head", "8", "[5:0.5:16]", "head diameter"},
        {2, "Head", "angle", "90", "[60:15:120]", "countersink angle, degrees total"},
        {2, "Head", "drive", "\"cross\"", "[cross, slot, hex]", "drive"},
        {3, "Size", "length", "25", "[8:5:100]", "length under the head"},
        {3, "Size", "diameter", "6", "[3:0.5:16]", "shaft diameter"},
        {3, "Head", "flats", "10", "[6:1:30]", "across flats"},
        {3, "Head", "head_h", "4", "[2:1:12]", "head height"},
        {4, "Size", "length", "25", "[8:5:100]", "length under the head"},
        {4, "Size", "diameter", "6", "[3:0.5:16]", "shaft diameter"},
        {4, "Head", "head", "10", "[5:0.5:24]", "head diameter"},
        {4, "Head", "head_h", "6", "[2:1:16]", "head height"},
        {4, "Head", "key", "5", "[2:0.5:14]", "hex key size"},
        {5, "Size", "flats", "10", "[5:1:30]", "across flats"},
        {5, "Size", "height", "5", "[2:1:20]", "height"},
        {5, "Size", "thread", "6", "[2:0.5:24]", "thread the nut takes"},
        {5, "Shape", "chamfer", "true", "", "chamfer the bore"},
        {6, "Size", "width", "80", "[20:5:200]", "outside width"},
        {6, "Size", "depth", "60", "[20:5:200]", "outside depth"},
        {6, "Size", "height", "35", "[10:5:150]", "height"},
        {6, "Walls", "wall", "2.4", "[1.2:0.2:6]", "wall thickness"},
        {6, "Walls", "floor", "2", "[1:0.5:10]", "floor thickness"},
        {6, "Walls", "radius", "4", "[0:1:20]", "corner radius"},
        {7, "Size", "diameter", "100", "[30:5:200]", "outside diameter"},
        {7, "Size", "height", "45", "[15:5:120]", "height"},
        {7, "Walls", "wall", "2.4", "[1.2:0.2:6]", "wall thickness"},
        {7, "Walls", "floor", "2.5", "[1:0.5:10]", "floor thickness"},
        {7, "Walls", "roundness", "0.5", "[0:0.05:1]",
            "how much the wall turns in toward the rim, 0 is straight"},
        {8, "Size", "width", "120", "[40:5:240]", "outside width"},
        {8, "Size", "depth", "80", "[40:5:240]", "outside depth"},
        {8, "Size", "height", "25", "[10:5:100]", "height"},
        {8, "Grid", "columns", "3", "[1:1:8]", "columns"},
        {8, "Grid", "rows", "2", "[1:1:8]", "rows"},
        {8, "Walls", "wall", "2", "[1.2:0.2:5]", "wall thickness"},
    };
    return table;
}

} // namespace

class SamplesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eightSamplesInOrder()
    {
        QStringList names;
        for (const Samples::Sample &sample : Samples::all())
            names.append(sample.name);
        QCOMPARE(names,
            (QStringList {"Wood screw", "Countersunk screw", "Hex bolt", "Socket bolt", "Hex nut",
                "Open box", "Round bowl", "Divided tray"}));
        QVERIFY(Samples::all().at(0).source.startsWith(
            "// A wood screw with a helical thread, printed point down.\n"));
        QVERIFY(Samples::all().at(6).source.contains("\n$fn = 96;\n"));
        QVERIFY(Samples::all().at(7).source.contains("\n$fn = 48;\n"));
    }

    void parametersOfEachSample()
    {
        for (int index = 0; index < Samples::all().size(); ++index) {
            const Samples::Sample &sample = Samples::all().at(index);
            const ScriptSchema schema = ScadParser::parse(sample.source);
            QList<Expected> wanted;
            for (const Expected &row : expected()) {
                if (row.sample == index + 1)
                    wanted.append(row);
            }
            QCOMPARE(schema.parameters.size(), wanted.size());
            QStringList tabs;
            for (qsizetype i = 0; i < wanted.size(); ++i) {
                const Parameter &parameter = schema.parameters.at(i);
                const Expected &row = wanted.at(i);
                const QString where = sample.name + QLatin1Char('/') + row.name;
                QVERIFY2(parameter.name == row.name, qPrintable(where));
                QVERIFY2(parameter.tab == row.tab, qPrintable(where));
                QVERIFY2(parameter.desc == row.description, qPrintable(where));
                QVERIFY2(
                    parameter.defaultValue == *ScadParser::value(row.value), qPrintable(where));
                if (row.range.isEmpty()) {
                    QVERIFY2(parameter.kind.type() == ParamKind::Type::toggle, qPrintable(where));
                } else if (row.range.contains(QLatin1Char(','))) {
                    QVERIFY2(parameter.kind.type() == ParamKind::Type::choice, qPrintable(where));
                    QCOMPARE(parameter.kind.options().size(), 3);
                } else {
                    const QStringList parts = row.range.mid(1, row.range.size() - 2).split(':');
                    QVERIFY2(parameter.kind.type() == ParamKind::Type::slider, qPrintable(where));
                    QCOMPARE(parameter.kind.range(),
                        (ParamKind::Range {
                            parts[0].toDouble(), parts[2].toDouble(), parts[1].toDouble()}));
                }
                if (!tabs.contains(row.tab))
                    tabs.append(row.tab);
            }
            QCOMPARE(schema.tabs, tabs);
        }
    }

    // Into the documents folder of a fresh home, once; then every sample builds with the real
    // OpenSCAD without an error or a warning.
    void installIntoAFreshHomeAndBuild()
    {
        const QString root = Samples::root();
        QCOMPARE(root,
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                + "/Tolvan/Samples");
        QVERIFY(root.startsWith(QDir::homePath() + QLatin1Char('/')));
        QVERIFY(!QFileInfo::exists(root));
        QCOMPARE(Samples::install(root), 8);
        const QStringList scripts = Library::scan(root);
        QCOMPARE(scripts.size(), 8);
        for (const Samples::Sample &sample : Samples::all())
            QCOMPARE(TestFiles::read(root + "/" + sample.name + "/src/main.scad"),
                sample.source.toUtf8());

        QTemporaryDir out;
        std::vector<std::unique_ptr<QProcess>> builds;
        for (const QString &script : scripts) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start("openscad",
                {"-o", out.filePath(QString::number(builds.size()) + ".stl"), "--export-format",
                    "binstl", script});
            builds.push_back(std::move(process));
        }
        for (std::size_t i = 0; i < builds.size(); ++i) {
            QProcess &process = *builds[i];
            QVERIFY2(process.waitForFinished(120000), qPrintable(scripts.at(i)));
            const QByteArray log = process.readAll();
            const QString what = scripts.at(i) + QStringLiteral(":\n") + QString::fromUtf8(log);
            QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                qPrintable(what));
            QVERIFY2(!log.contains("ERROR") && !log.contains("WARNING"), qPrintable(what));
            QVERIFY2(QFileInfo(out.filePath(QString::number(i) + ".stl")).size() > 84 + 50 * 12,
                qPrintable(what));
        }

        // Deleting a sample does not bring it back: an existing folder is left alone.
        QVERIFY(QDir(root + "/Hex nut").removeRecursively());
        QCOMPARE(Samples::install(root), 0);
        QVERIFY(!QFileInfo::exists(root + "/Hex nut"));
    }
};

TOLVAN_TEST_MAIN(SamplesTest)
#include "tst_samples.moc"
