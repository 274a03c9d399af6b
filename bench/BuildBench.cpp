// The whole build of a script that OpenSCAD takes about a second on (start the process, read the
// mesh, store the run) beside OpenSCAD's own time for the same export run alone.

#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Support/OffThread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace {

const QString openscad = QStringLiteral("/usr/bin/openscad");

// OpenSCAD alone: the same arguments the runner passes, timed around the bare process.
double alone(const QString &script, const QString &format, const QString &output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(openscad,
        {QStringLiteral("--export-format"), format, QStringLiteral("-o"), output, script});
    process.waitForFinished(-1);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    QFile::remove(output);
    return seconds;
}

QCoro::Task<double> whole(QString script, RunStore store)
{
    QElapsedTimer clock;
    clock.start();
    auto building = MeshBuild::run(
        OpenSCAD(openscad), script, {}, OpenSCAD::buildTimeout, CancelFlag::make());
    const MeshBuild built = co_await std::move(building);
    Run run;
    run.id = QUuid::createUuid();
    run.scriptPath = script;
    run.date = QDateTime::currentDateTime();
    run.duration = built.result.duration;
    run.triangleCount = built.mesh->mesh.triangleCount();
    auto saving = OffThread::run([store, run, built] { built.saveInto(store, run, std::nullopt); });
    QElapsedTimer saveClock;
    saveClock.start();
    co_await std::move(saving);
    QTextStream(stdout) << "  run: openscad " << QString::number(built.result.duration, 'f', 3)
                        << " s, read " << QString::number(built.meshLoad, 'f', 3) << " s, store "
                        << QString::number(double(saveClock.nsecsElapsed()) / 1e9, 'f', 3)
                        << " s\n";
    co_return double(clock.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

// OpenSCAD's own time varies from run to run by more than the margin measured, so the medians
// need a few rounds.
constexpr int rounds = 9;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString script = folder.path() + QStringLiteral("/sphere.scad");
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    file.write("sphere(r = 20, $fn = 700);\n");
    file.close();
    const RunStore store(folder.path() + QStringLiteral("/runs"));

    // The runner asks each executable for its abilities once; the window model does so at start.
    const OpenSCADAbilities abilities = QCoro::waitFor(OpenSCAD(openscad).abilities());
    const QString output = folder.path() + QStringLiteral("/alone") + abilities.meshSuffix();

    std::vector<double> bare;
    std::vector<double> ours;
    for (int round = 0; round < rounds; ++round) {
        bare.push_back(alone(script, abilities.meshFormat(), output));
        ours.push_back(QCoro::waitFor(whole(script, store)));
    }
    const double a = median(bare);
    const double b = median(ours);
    QTextStream out(stdout);
    out << "mesh format: " << abilities.meshFormat() << "\n"
        << "openscad alone (median of " << rounds << "): " << QString::number(a, 'f', 3) << " s\n"
        << "whole build, read and store (median of " << rounds
        << "): " << QString::number(b, 'f', 3) << " s\n"
        << "ratio: " << QString::number(b / a, 'f', 3) << " (limit 1.15)\n";
    return b / a <= 1.15 ? 0 : 1;
}
