#include "WexaCore/Builds/OpenSCAD.h"

#include "WexaCore/Builds/AppImageRun.h"
#include "WexaCore/Builds/Job.h"
#include "WexaCore/Builds/StartFailure.h"
#include "WexaCore/Builds/VersionMemo.h"
#include "WexaCore/Support/ChildProcess.h"
#include "WexaCore/Support/OffThread.h"

#include <QDir>
#include <QProcess>

#include <csignal>
#include <unistd.h>

namespace {

// Runs `binary argument` to its end or the time limit, on the calling thread, and gives what it
// printed on both channels. A program that hangs is stopped with its process group.
QString ask(const QString &binary, const QString &argument, double timeout)
{
    QProcess process;
    process.setProgram(binary);
    process.setProcessEnvironment(AppImageRun::environment(binary));
    process.setArguments({argument});
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier(ChildProcess::ownSessionTiedToUs());
    process.start();
    if (!process.waitForStarted(int(timeout * 1000)))
        return {};
    const pid_t group = pid_t(process.processId());
    if (!process.waitForFinished(int(timeout * 1000))) {
        ::kill(-group, SIGTERM);
        if (!process.waitForFinished(200)) {
            ::kill(-group, SIGKILL);
            process.waitForFinished(1000);
        }
    }
    return QString::fromUtf8(process.readAll());
}

} // namespace

OpenSCADAbilities OpenSCAD::query(const QString &binary, double timeout)
{
    OpenSCADAbilities abilities;
    abilities.version = parseVersion(ask(binary, QStringLiteral("--version"), timeout));
    if (abilities.version) {
        const QString help = ask(binary, QStringLiteral("--help"), timeout);
        abilities.manifold = help.contains(QLatin1String("--backend"))
            && help.contains(QLatin1String("manifold"), Qt::CaseInsensitive);
    }
    return abilities;
}

OpenSCADAbilities OpenSCAD::cachedAbilities(const QString &binary)
{
    const QString key = VersionMemo::key(binary);
    if (auto known = VersionMemo::shared().find(key))
        return *known;
    const OpenSCADAbilities abilities = query(binary, versionTimeout);
    VersionMemo::shared().store(key, abilities);
    return abilities;
}

std::optional<OpenSCADAbilities> OpenSCAD::knownAbilities(const QString &binary)
{
    return VersionMemo::shared().find(VersionMemo::key(binary));
}

QCoro::Task<OpenSCADAbilities> OpenSCAD::abilities() const
{
    if (auto known = knownAbilities(m_binary))
        co_return *known;
    auto asking = OffThread::run([binary = m_binary] { return cachedAbilities(binary); });
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> OpenSCAD::askVersion(QString binary, double timeout)
{
    Job job(binary, {QStringLiteral("--version")}, QDir::homePath());
    try {
        auto running = job.run(timeout, nullptr);
        co_await std::move(running);
    } catch (const StartFailure &) {
        co_return std::nullopt;
    }
    co_return parseVersion(job.logText());
}
