#include "WexaCore/Launch/OpenWith.h"

#include "WexaCore/Launch/Applications.h"
#include "WexaCore/Launch/FileTypes.h"
#include "WexaCore/Launch/MimeApps.h"

#include <QFileInfo>

#include <algorithm>

std::optional<OpenWith> OpenWith::offer(const QString &file)
{
    return offer(file, applicationsFor(file));
}

std::optional<OpenWith> OpenWith::offer(const QString &file, QList<DesktopEntry> applications)
{
    if (applications.isEmpty())
        return std::nullopt;
    const auto bambu = std::find_if(applications.cbegin(), applications.cend(),
        [](const DesktopEntry &entry) { return entry.id.contains(u"bambu", Qt::CaseInsensitive); });
    OpenWith offer;
    offer.message = QStringLiteral("Open %1?").arg(QFileInfo(file).fileName());
    offer.selected = bambu == applications.cend() ? 0 : bambu - applications.cbegin();
    offer.applications = std::move(applications);
    return offer;
}

QList<DesktopEntry> OpenWith::applicationsFor(const QString &file)
{
    const QList<DesktopEntry> installed = Applications::installed();
    const MimeApps choices = MimeApps::load();
    const QStringList types = FileTypes::of(file);
    QStringList ids = choices.ordered(types, installed);
    for (const QString &id : choices.ordered(FileTypes::ancestors(types), installed)) {
        if (!ids.contains(id))
            ids.append(id);
    }
    QList<DesktopEntry> applications;
    for (const QString &id : ids) {
        applications.append(*std::find_if(installed.cbegin(), installed.cend(),
            [&id](const DesktopEntry &entry) { return entry.id == id; }));
    }
    return applications;
}
