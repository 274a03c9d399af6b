// The stored properties of the window model: each assignment writes its key at once, also for an
// unchanged value, and some start follow-up work.

#include "App/Studio/Studio.h"

#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QJsonArray>

void Studio::writeSetting(const std::function<void()> &write)
{
    try {
        write();
    } catch (const TolvanError &error) {
        const std::optional<QString> message = error.message();
        change(m_settingsError, message, &Studio::settingsErrorChanged);
    }
}

void Studio::writeBool(const QString &key, bool value)
{
    writeSetting([&] { m_defaults->setBool(key, value); });
}

void Studio::writeInt(const QString &key, qint64 value)
{
    writeSetting([&] { m_defaults->setInt(key, value); });
}

void Studio::writeString(const QString &key, const QString &value)
{
    writeSetting([&] { m_defaults->setString(key, value); });
}

void Studio::writeStringList(const QString &key, const QStringList &value)
{
    writeSetting([&] { m_defaults->setStringList(key, value); });
}

void Studio::writeJson(const QString &key, const QJsonValue &value)
{
    writeSetting([&] { m_defaults->setJson(key, value); });
}

void Studio::removeKey(const QString &key)
{
    writeSetting([&] { m_defaults->remove(key); });
}

void Studio::setImported(const QStringList &paths)
{
    change(m_imported, paths, &Studio::importedChanged);
    writeStringList(QStringLiteral("imported"), m_imported);
    rescan();
}

void Studio::setLibraryFolder(const QString &folder)
{
    change(m_libraryFolder, folder, &Studio::libraryFolderChanged);
    writeString(QStringLiteral("libraryFolder"), m_libraryFolder);
}

void Studio::setFavourites(const QSet<QString> &paths)
{
    change(m_favourites, paths, &Studio::favouritesChanged);
    writeStringList(QStringLiteral("favourites"), m_favourites.values());
}

void Studio::setHidden(const QSet<QString> &paths)
{
    change(m_hidden, paths, &Studio::hiddenChanged);
    writeStringList(QStringLiteral("hidden"), m_hidden.values());
}

void Studio::setShowHidden(bool on)
{
    change(m_showHidden, on, &Studio::showHiddenChanged);
    writeBool(QStringLiteral("showHidden"), on);
}

void Studio::setProjectSort(ProjectSort sort)
{
    change(m_projectSort, sort, &Studio::projectSortChanged);
    writeString(QStringLiteral("projectSort"), sort.rawValue());
}

void Studio::setWebSearchEnabled(bool on)
{
    change(m_webSearchEnabled, on, &Studio::webSearchEnabledChanged);
    writeBool(QStringLiteral("webSearchEnabled"), on);
}

void Studio::setGroups(const ProjectGroups &groups)
{
    change(m_groups, groups, &Studio::groupsChanged);
    storeGroups();
}

void Studio::storeGroups()
{
    writeJson(QStringLiteral("projectGroups"), m_groups.toJson());
}

void Studio::setCollapsedGroups(const QSet<QString> &names)
{
    change(m_collapsedGroups, names, &Studio::collapsedGroupsChanged);
    storeCollapsedGroups();
}

void Studio::storeCollapsedGroups()
{
    writeStringList(QStringLiteral("collapsedGroups"), m_collapsedGroups.values());
}

void Studio::setNamingGroup(const std::optional<GroupNaming> &naming)
{
    change(m_namingGroup, naming, &Studio::namingGroupChanged);
}

void Studio::setSearch(const QString &text)
{
    change(m_search, text, &Studio::searchChanged);
}

void Studio::setShareUsage(bool on)
{
    change(m_shareUsage, on, &Studio::shareUsageChanged);
    writeBool(QStringLiteral("shareUsage"), on);
    if (!on && m_environment.usage)
        m_environment.usage->clear();
}

void Studio::setWexaLimit(bool on)
{
    change(m_wexaLimit, on, &Studio::wexaLimitChanged);
    writeBool(QStringLiteral("wexaLimit"), on);
}

void Studio::setMcpEnabled(bool on)
{
    change(m_mcpEnabled, on, &Studio::mcpEnabledChanged);
    writeBool(QStringLiteral("mcpEnabled"), on);
    syncMCP();
}

void Studio::setMcpPort(qint64 port)
{
    change(m_mcpPort, port, &Studio::mcpPortChanged);
    writeInt(QStringLiteral("mcpPort"), port);
    if (m_mcpEnabled)
        syncMCP();
}

void Studio::setMeasureUnit(MeasureUnit unit)
{
    change(m_measureUnit, unit, &Studio::measureUnitChanged);
    writeString(QStringLiteral("measureUnit"), MeasureUnits::text(unit));
}

QString Studio::placementKey() const
{
    return QStringLiteral("placement:") + m_script.value_or(QString());
}

void Studio::setPlacement(const Placement &placement)
{
    change(m_placement, placement, &Studio::placementChanged);
    if (m_script)
        writeJson(placementKey(), placement.toJson());
}

void Studio::setShowNewModel(bool shown)
{
    change(m_showNewModel, shown, &Studio::showNewModelChanged);
}

void Studio::setNewModelName(const QString &name)
{
    change(m_newModelName, name, &Studio::newModelNameChanged);
}

void Studio::setRenaming(const std::optional<Project> &project)
{
    change(m_renaming, project, &Studio::renamingChanged);
}

void Studio::setRenameName(const QString &name)
{
    change(m_renameName, name, &Studio::renameNameChanged);
}

void Studio::syncMCP()
{
    McpService *server = m_environment.mcp;
    if (!server)
        return;
    if (m_mcpSyncing) {
        m_mcpResync = true;
        return;
    }
    const auto port = quint16(std::clamp<qint64>(m_mcpPort, 1024, 65535));
    if (!m_mcpEnabled) {
        server->stop();
        return;
    }
    if (server->running() && server->port() == port)
        return;
    m_mcpSyncing = true;
    mcpStartTask(port);
}

QCoro::Task<> Studio::mcpStartTask(quint16 port)
{
    QPointer<Studio> self(this);
    co_await m_environment.mcp->start(port);
    if (!self)
        co_return;
    m_mcpSyncing = false;
    if (m_mcpResync) {
        m_mcpResync = false;
        syncMCP();
    }
}

void Studio::track(const QString &kind)
{
    UsageRecorder *usage = m_environment.usage;
    if (!m_shareUsage || !usage || !usage->configured())
        return;
    [](UsageRecorder *recorder, QString kind) -> QCoro::Task<> {
        co_await recorder->record(kind);
        if (co_await recorder->pending() >= 100)
            co_await recorder->flush();
    }(usage, kind);
}
