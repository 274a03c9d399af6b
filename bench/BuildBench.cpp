// The whole build of a script that OpenSCAD takes about a second on (start the process, read the
// mesh, store the run) beside OpenSCAD's own time for the same export run alone, whose mesh is
// read back to the same triangle count. Fails when the median is more than 1.05 times
// OpenSCAD's.

#include "BenchTiming.h"

#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Meshes/ThreeMFRead.h"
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
#include <cstdio>
#include <vector>

namespace {

const QString openscad = QStringLiteral("/usr/bin/openscad");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Timed
{
    double seconds = 0;
    qint64 triangles = 0;
};

// OpenSCAD alone: the same arguments the runner passes, timed around the bare process. Its mesh
// is read back afterwards, so a failed run ends the benchmark rather than giving a ratio.
Timed alone(const QString &script, const QString &format, const QString &output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(openscad,
        {QStringLiteral("--export-format"), format, QStringLiteral("-o"), output, script});
    const bool finished = process.waitForFinished(-1);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    BenchTiming::require(
        finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
        "OpenSCAD alone failed: " + process.readAll().toStdString());
    qint64 triangles = 0;
    try {
        triangles = output.endsWith(QStringLiteral(".3mf"))
            ? ThreeMFRead::read(output).mesh.triangleCount()
            : StlMesh::fromData(fileBytes(output)).triangleCount();
    } catch (const std::exception &error) {
        BenchTiming::fail(std::string("OpenSCAD's mesh does not read back: ") + error.what());
    }
    QFile::remove(output);
    return {seconds, triangles};
}

QCoro::Task<Timed> whole(QString script, RunStore store)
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
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    QTextStream(stdout) << "  run: openscad " << QString::number(built.result.duration, 'f', 3)
                        << " s, read " << QString::number(built.meshLoad, 'f', 3) << " s, store "
                        << QString::number(double(saveClock.nsecsElapsed()) / 1e9, 'f', 3)
                        << " s, whole " << QString::number(seconds, 'f', 3) << " s\n";
    co_return Timed {seconds, run.triangleCount};
}

} // namespace

// OpenSCAD's own time varies from run to run by more than the margin measured, so the medians
// need a few rounds.
constexpr int rounds = 9;
constexpr double allowedRatio = 1.05;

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
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const Timed peer = alone(script, abilities.meshFormat(), output);
        const Timed built = QCoro::waitFor(whole(script, store));
        BenchTiming::require(built.triangles == peer.triangles,
            "OpenSCAD alone gave " + std::to_string(peer.triangles) + " triangles and the build "
                + std::to_string(built.triangles));
        bare.push_back(peer.seconds * 1000);
        ours.push_back(built.seconds * 1000);
        ratios.push_back(built.seconds / peer.seconds);
    }
    const BenchTiming::Figure a = BenchTiming::figureOf(ours);
    const BenchTiming::Figure b = BenchTiming::figureOf(bare);
    const BenchTiming::Figure each = BenchTiming::figureOf(ratios);
    std::printf("mesh format: %s, %d rounds\n", qPrintable(abilities.meshFormat()), rounds);
    BenchTiming::printPair(
        "whole build, read and store", "MeshBuild + RunStore", a, "OpenSCAD alone", b);
    std::printf("ratio of each round: median %.3f (%.3f to %.3f); limit %.2f at the median\n",
        each.median, each.fastest, each.slowest, allowedRatio);
    return a.median / b.median <= allowedRatio ? 0 : 1;
}
