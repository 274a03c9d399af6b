#pragma once

#include "App/Studio/GroupNaming.h"

#include "WexaCore/Library/Project.h"
#include "WexaCore/Library/ProjectGroups.h"
#include "WexaCore/Library/ScriptEntry.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class SettingsWriter;

// The library's project groups: which project is in which group, the groups folded in the
// sidebar, the group-name sheet, and the one-time grouping of the sample projects. Stored
// properties write their key on every assignment, also of an unchanged value; a change signal is
// sent only for a real change. Main thread only.
class LibraryGroups : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ProjectGroups groups READ groups WRITE setGroups NOTIFY groupsChanged)
    Q_PROPERTY(QSet<QString> collapsedGroups READ collapsedGroups WRITE setCollapsedGroups NOTIFY
            collapsedGroupsChanged)
    Q_PROPERTY(std::optional<GroupNaming> namingGroup READ namingGroup WRITE setNamingGroup NOTIFY
            namingGroupChanged)

public:
    explicit LibraryGroups(SettingsWriter &settings, QObject *parent = nullptr);

    // Start-up: the stored groups, less the empty ones, and the folded groups.
    void readSettings();
    // Re-keys the groups by path identity and stores them; part of the library's one-time merge
    // of identities.
    void canonicalise();

    const ProjectGroups &groups() const { return m_groups; }
    void setGroups(const ProjectGroups &groups);
    const QSet<QString> &collapsedGroups() const { return m_collapsedGroups; }
    void setCollapsedGroups(const QSet<QString> &names);
    const std::optional<GroupNaming> &namingGroup() const { return m_namingGroup; }
    void setNamingGroup(const std::optional<GroupNaming> &naming);

    // Create and rename throw ModelError with the sentence for the sheet.
    QString createGroup(const QString &typed);
    void renameGroup(const QString &oldName, const QString &typed);
    void toggleCollapsed(const QString &name);
    void deleteGroup(const QString &name);
    void assign(const Project &project, const std::optional<QString> &groupName);
    // Files the projects of the samples folder into a "Samples" group, once per installation,
    // as soon as a listing (`entries`) holds them.
    void groupSamplesIfNeeded(const QList<ScriptEntry> &entries, const QString &samplesFolder);

Q_SIGNALS:
    void groupsChanged();
    void collapsedGroupsChanged();
    void namingGroupChanged();

private:
    // The groups' settings, each kept here only.
    static inline const QString projectGroupsKey = QStringLiteral("projectGroups");
    static inline const QString collapsedGroupsKey = QStringLiteral("collapsedGroups");
    static inline const QString samplesGroupedKey = QStringLiteral("samplesGrouped");

    void storeGroups();

    SettingsWriter &m_settings;
    ProjectGroups m_groups;
    QSet<QString> m_collapsedGroups;
    std::optional<GroupNaming> m_namingGroup;
};
