#include "WexaCore/Builds/OpenSCAD.h"

#include "WexaCore/Builds/Job.h"
#include "WexaCore/Builds/StartFailure.h"
#include "WexaCore/Builds/VersionMemo.h"
#include "WexaCore/Support/OffThread.h"

#include <QDir>

namespace {

// What `binary argument` printed on both channels by its end or the time limit, awaited on the
// calling thread's event loop. None when it cannot start. A program that hangs is stopped with
// its process group.
QCoro::Task<std::optional<QString>> ask(QString binary, QString argument, double timeout)
{
    Job job(binary, {argument}, QDir::homePath());
    try {
        auto running = job.run(timeout, nullptr);
        co_await std::move(running);
    } catch (const StartFailure &) {
        co_return std::nullopt;
    }
    co_return job.logText();
}

} // namespace

OpenSCADAbilities OpenSCAD::query(const QString &binary, double timeout)
{
    OpenSCADAbilities abilities;
    // This thread waits for each child in an event loop of its own, so it outlives them.
    abilities.version = QCoro::waitFor(askVersion(binary, timeout));
    if (abilities.version) {
        const QString help
            = QCoro::waitFor(ask(binary, QStringLiteral("--help"), timeout)).value_or(QString());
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
    auto asking = ask(binary, QStringLiteral("--version"), timeout);
    const std::optional<QString> said = co_await std::move(asking);
    co_return said ? parseVersion(*said) : std::nullopt;
}
