// The library's project groups and the one-time grouping of the sample projects.

#include "App/Studio/LibraryModel.h"

#include "App/Studio/SettingsWriter.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Library/ProjectList.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QDir>

QString LibraryModel::createGroup(const QString &typed)
{
    ProjectGroups groups = m_groups;
    QString name;
    try {
        name = groups.create(typed);
    } catch (const TolvanError &) {
        setGroups(groups);
        throw;
    }
    setGroups(groups);
    if (m_namingGroup && m_namingGroup->kind == GroupNaming::Kind::create) {
        groups.assign(m_namingGroup->value, name);
        setGroups(groups);
    }
    groups.removeEmptyGroups();
    setGroups(groups);
    setNamingGroup(std::nullopt);
    return name;
}

void LibraryModel::renameGroup(const QString &oldName, const QString &typed)
{
    ProjectGroups groups = m_groups;
    const bool existed = groups.names().contains(oldName);
    try {
        groups.rename(oldName, typed);
    } catch (const TolvanError &) {
        setGroups(groups);
        throw;
    }
    setGroups(groups);
    if (existed) {
        const bool wasCollapsed = m_collapsedGroups.contains(oldName);
        QSet<QString> collapsed = m_collapsedGroups;
        collapsed.remove(oldName);
        setCollapsedGroups(collapsed);
        if (wasCollapsed) {
            if (const auto stored = groups.name(typed.trimmed())) {
                collapsed.insert(*stored);
                setCollapsedGroups(collapsed);
            }
        }
    }
    setNamingGroup(std::nullopt);
}

void LibraryModel::toggleCollapsed(const QString &name)
{
    QSet<QString> collapsed = m_collapsedGroups;
    if (!collapsed.remove(name))
        collapsed.insert(name);
    setCollapsedGroups(collapsed);
}

void LibraryModel::deleteGroup(const QString &name)
{
    ProjectGroups groups = m_groups;
    groups.remove(name);
    setGroups(groups);
    QSet<QString> collapsed = m_collapsedGroups;
    collapsed.remove(name);
    setCollapsedGroups(collapsed);
}

void LibraryModel::assign(const Project &project, const std::optional<QString> &groupName)
{
    if (m_groups.group(project.id) == groupName)
        return;
    ProjectGroups groups = m_groups;
    groups.assign(project.id, groupName);
    setGroups(groups);
}

void LibraryModel::groupSamplesIfNeeded()
{
    SettingsWriter &settings = m_studio.settings();
    if (settings.defaults().boolValue(samplesGroupedKey).value_or(false))
        return;
    const QString samples = QDir::cleanPath(samplesFolder());
    QList<Project> sampleProjects;
    for (const Project &project : Library::projects(m_entries)) {
        if (QDir::cleanPath(project.folder) == samples)
            sampleProjects.append(project);
    }
    if (sampleProjects.isEmpty())
        return;
    ProjectGroups groups = m_groups;
    QString name;
    try {
        name = groups.create(QStringLiteral("Samples"));
    } catch (const TolvanError &) {
        return;
    }
    for (const Project &project : std::as_const(sampleProjects)) {
        groups.assign(project.id, name);
        setGroups(groups);
    }
    settings.writeBool(samplesGroupedKey, true);
}
