/*
 * Edits the project groups on a copy and puts the result back through a setter, which announces a
 * difference and writes the setting. Creating and renaming also close the name sheet, but only on
 * success: an error is passed on with the sheet's state kept. The folded names are a separate set,
 * so renaming and deleting a group must update both.
 */
#include "App/Studio/LibraryGroups.h"

#include "App/Studio/ChangeField.h"
#include "App/Studio/SettingsWriter.h"

#include "WexaCore/Library/ProjectList.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QDir>

LibraryGroups::LibraryGroups(SettingsWriter &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{ }

void LibraryGroups::readSettings()
{
    const UserDefaults &defaults = m_settings.defaults();
    // A value that is missing or does not parse leaves the groups as they are and the stored
    // setting unwritten.
    if (const auto stored = defaults.jsonValue(projectGroupsKey); stored && stored->isObject()) {
        if (auto groups = ProjectGroups::fromJson(stored->toObject())) {
            groups->removeEmptyGroups();
            setGroups(*groups);
        }
    }
    const QStringList collapsed
        = defaults.stringListValue(collapsedGroupsKey).value_or(QStringList());
    setCollapsedGroups(QSet<QString>(collapsed.cbegin(), collapsed.cend()));
}

void LibraryGroups::canonicalise()
{
    // Edited in place, so there is no old value to compare and the signal is sent regardless.
    m_groups.canonicalise();
    Q_EMIT groupsChanged();
    storeGroups();
}

void LibraryGroups::setGroups(const ProjectGroups &groups)
{
    changeField(this, m_groups, groups, &LibraryGroups::groupsChanged);
    storeGroups();
}

void LibraryGroups::storeGroups()
{
    m_settings.writeJson(projectGroupsKey, m_groups.toJson());
}

void LibraryGroups::setCollapsedGroups(const QSet<QString> &names)
{
    changeField(this, m_collapsedGroups, names, &LibraryGroups::collapsedGroupsChanged);
    m_settings.writeStringList(collapsedGroupsKey, m_collapsedGroups.values());
}

void LibraryGroups::setNamingGroup(const std::optional<GroupNaming> &naming)
{
    changeField(this, m_namingGroup, naming, &LibraryGroups::namingGroupChanged);
}

QString LibraryGroups::createGroup(const QString &typed)
{
    ProjectGroups groups = m_groups;
    QString name;
    try {
        name = groups.create(typed);
    } catch (const TolvanError &) {
        // The copy is stored even on failure, before the error goes on to the sheet.
        setGroups(groups);
        throw;
    }
    setGroups(groups);
    // The sheet was opened for a project, whose id is in `value`: it joins the new group.
    if (m_namingGroup && m_namingGroup->kind == GroupNaming::Kind::create) {
        groups.assign(m_namingGroup->value, name);
        setGroups(groups);
    }
    // Comes after the assignment; before it, the new group would still be empty.
    groups.removeEmptyGroups();
    setGroups(groups);
    setNamingGroup(std::nullopt);
    return name;
}

void LibraryGroups::renameGroup(const QString &oldName, const QString &typed)
{
    ProjectGroups groups = m_groups;
    // Asked before the rename, when the old name can still be found.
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
            // The fold follows the name as stored, not as typed: renaming a folded "Cars" to "
            // Toys " drops "Cars" and looks up "Toys".
            if (const auto stored = groups.name(typed.trimmed())) {
                collapsed.insert(*stored);
                setCollapsedGroups(collapsed);
            }
        }
    }
    setNamingGroup(std::nullopt);
}

void LibraryGroups::toggleCollapsed(const QString &name)
{
    QSet<QString> collapsed = m_collapsedGroups;
    // remove returns false when the name was not folded, and then it is added.
    if (!collapsed.remove(name))
        collapsed.insert(name);
    setCollapsedGroups(collapsed);
}

void LibraryGroups::deleteGroup(const QString &name)
{
    ProjectGroups groups = m_groups;
    groups.remove(name);
    setGroups(groups);
    QSet<QString> collapsed = m_collapsedGroups;
    collapsed.remove(name);
    setCollapsedGroups(collapsed);
}

void LibraryGroups::assign(const Project &project, const std::optional<QString> &groupName)
{
    // An unchanged group returns early, which saves writing the setting.
    if (m_groups.group(project.id) == groupName)
        return;
    ProjectGroups groups = m_groups;
    groups.assign(project.id, groupName);
    setGroups(groups);
}

void LibraryGroups::groupSamplesIfNeeded(
    const QList<ScriptEntry> &entries, const QString &samplesFolder)
{
    if (m_settings.defaults().boolValue(samplesGroupedKey).value_or(false))
        return;
    const QString samples = QDir::cleanPath(samplesFolder);
    QList<Project> sampleProjects;
    for (const Project &project : Library::projects(entries)) {
        if (QDir::cleanPath(project.folder) == samples)
            sampleProjects.append(project);
    }
    // The flag is not set here, so a later listing that holds the samples gets its turn.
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
    // Written last, once the samples are filed; from then on the first check returns.
    m_settings.writeBool(samplesGroupedKey, true);
}
