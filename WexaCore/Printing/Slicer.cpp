#include "WexaCore/Printing/Slicer.h"

#include "WexaCore/Launch/Applications.h"
#include "WexaCore/Launch/DesktopEntry.h"
#include "WexaCore/Launch/DesktopExec.h"
#include "WexaCore/Launch/Launcher.h"
#include "WexaCore/Printing/SlicerError.h"

#include <QDebugStateSaver>
#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>
#include <QProcess>

namespace {

QString expandHome(const QString &path)
{
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

SlicerError noCommand(const QString &name)
{
    return SlicerError(QStringLiteral("No command set for %1. Add one in Settings.").arg(name));
}

DesktopEntry entryOf(const Slicer &slicer)
{
    const QString target = expandHome(slicer.target.trimmed());
    if (target.contains(QLatin1Char('/')))
        return DesktopEntry::load(target, {});
    if (const std::optional<DesktopEntry> entry = Applications::find(target))
        return *entry;
    throw SlicerError(QStringLiteral("Cannot start “%1”. Its application “%2” is not installed.")
                          .arg(slicer.name, target));
}

} // namespace

Slicer::Kind Slicer::kind() const
{
    const QString text = target.trimmed();
    if (text.endsWith(QLatin1String(".desktop")))
        return Kind::desktopEntry;
    if (text.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive))
        return Kind::appImage;
    const QStringList words = QProcess::splitCommand(text);
    if (words.size() >= 2 && QFileInfo(words.at(0)).fileName() == QLatin1String("flatpak")
        && words.at(1) == QLatin1String("run"))
        return Kind::flatpak;
    return Kind::command;
}

QStringList Slicer::command(const QString &file) const
{
    const QString text = target.trimmed();
    if (text.isEmpty())
        throw noCommand(name);
    const QString path = QFileInfo(file).absoluteFilePath();
    switch (kind()) {
    case Kind::desktopEntry:
        return DesktopExec::arguments(entryOf(*this), path);
    case Kind::appImage:
        return {expandHome(text), path};
    case Kind::flatpak:
    case Kind::command:
        break;
    }
    QStringList words = QProcess::splitCommand(text);
    if (words.isEmpty())
        throw noCommand(name);
    words.front() = expandHome(words.front());
    if (kind() == Kind::command)
        return words << path;
    if (!words.contains(QLatin1String("--file-forwarding")))
        words.insert(2, QStringLiteral("--file-forwarding"));
    return words << QStringLiteral("@@") << path << QStringLiteral("@@");
}

void Slicer::launch(const QString &file) const
{
    if (kind() == Kind::desktopEntry)
        Launcher::open(entryOf(*this), file);
    else
        Launcher::start(name, command(file));
}

QJsonObject Slicer::toJson() const
{
    return {{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("name"), name}, {QStringLiteral("target"), target}};
}

std::optional<Slicer> Slicer::fromJson(const QJsonValue &json)
{
    const QJsonObject object = json.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue target = object.value(QLatin1String("target"));
    if (!json.isObject() || !id.isString() || !name.isString() || !target.isString())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    if (uuid.isNull())
        return std::nullopt;
    return Slicer {uuid, name.toString(), target.toString()};
}

std::optional<QList<Slicer>> Slicer::listFromJson(const QJsonValue &json)
{
    if (!json.isArray())
        return std::nullopt;
    QList<Slicer> slicers;
    for (const QJsonValue &element : json.toArray()) {
        std::optional<Slicer> slicer = fromJson(element);
        if (!slicer)
            return std::nullopt;
        slicers.append(std::move(*slicer));
    }
    return slicers;
}

QJsonArray Slicer::listToJson(const QList<Slicer> &slicers)
{
    QJsonArray array;
    for (const Slicer &slicer : slicers)
        array.append(slicer.toJson());
    return array;
}

size_t qHash(const Slicer &slicer, size_t seed)
{
    return qHashMulti(seed, slicer.id, slicer.name, slicer.target);
}

QDebug operator<<(QDebug debug, const Slicer &slicer)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "Slicer(" << slicer.id << ", " << slicer.name << ", " << slicer.target
                    << ")";
    return debug;
}
