#include "WexaCore/Builds/OpenSCAD.h"

#include "WexaCore/Builds/AppImageRun.h"
#include "WexaCore/Builds/Job.h"
#include "WexaCore/Builds/VersionMemo.h"
#include "WexaCore/Support/ChildProcess.h"
#include "WexaCore/Support/OffThread.h"

#include <QDir>

#include <charconv>

namespace {

// What `binary argument` printed on both channels by its end or the time limit, waited for on
// the calling thread, which so outlives the child. None when it cannot start. A program that
// hangs is stopped with its process group, as a build is.
std::optional<QString> ask(const QString &binary, const QString &argument, double timeout)
{
    QByteArray printed;
    ChildProcess child(binary, {argument});
    child.setEnvironment(AppImageRun::environment(binary));
    child.setWorkingFolder(QDir::homePath());
    child.setGraceMs(Job::graceMs);
    child.setReader([&printed](const QByteArray &piece) { printed.append(piece); });
    if (!child.startHere())
        return std::nullopt;
    child.finishHere(timeout);
    return QString::fromUtf8(printed);
}

std::optional<QString> versionOf(const QString &binary, double timeout)
{
    return OpenSCAD::parseVersion(
        ask(binary, QStringLiteral("--version"), timeout).value_or(QString()));
}

// Releases up to 2021.01, the last one before the Manifold backend, have no --backend option:
// their help is not asked, which spares a whole start of the program before the first build.
bool predatesManifold(const QString &version)
{
    const QByteArray text = version.toLatin1();
    int year = 0;
    const auto [end, error] = std::from_chars(text.cbegin(), text.cend(), year);
    return error == std::errc() && end != text.cbegin() && year <= 2021;
}

} // namespace

OpenSCADAbilities OpenSCAD::query(const QString &binary, double timeout)
{
    OpenSCADAbilities abilities;
    abilities.version = versionOf(binary, timeout);
    if (abilities.version && !predatesManifold(*abilities.version)) {
        const QString help = ask(binary, QStringLiteral("--help"), timeout).value_or(QString());
        abilities.manifold = help.contains(QLatin1String("--backend"))
            && help.contains(QLatin1String("manifold"), Qt::CaseInsensitive);
    }
    return abilities;
}

OpenSCADAbilities OpenSCAD::cachedAbilities(const QString &binary)
{
    return VersionMemo::shared().answer(
        VersionMemo::key(binary), [&binary] { return query(binary, versionTimeout); });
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
    auto asking = OffThread::run([binary, timeout] { return versionOf(binary, timeout); });
    co_return co_await std::move(asking);
}
