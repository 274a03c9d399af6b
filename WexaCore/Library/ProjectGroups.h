#pragma once

#include "WexaCore/Library/Project.h"

#include <QDebug>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The user's own grouping of library projects: group names in the order shown, and each
// project's group, keyed by the project's path identity. A plain value; the window model keeps
// its JSON form in the settings.
class ProjectGroups
{
public:
    // The longest group name, in user-perceived characters.
    static constexpr int limit = 40;

    ProjectGroups() = default;
    // Keeps only the members whose group is listed.
    ProjectGroups(QStringList names, QHash<QString, QString> members);

    // {"names": [...], "members": {...}}; both are required, nothing is filtered. nullopt when
    // the object does not have that shape.
    static std::optional<ProjectGroups> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    const QStringList &names() const { return m_names; }
    const QHash<QString, QString> &members() const { return m_members; }

    // The trimmed name; throws ModelError (refused) when it is empty, holds "/" or ":", or is
    // longer than `limit`.
    static QString validate(const QString &typed);

    // The listed group that matches ignoring case (the first), in its own spelling.
    std::optional<QString> name(const QString &typed) const;
    // The project's group when that group is listed.
    std::optional<QString> group(const QString &projectPath) const;

    // Adds a group at the end, or gives the existing one of that name. Throws on a bad name.
    QString create(const QString &typed);
    // Moves the project into the group (matched ignoring case), or out of any group when the
    // name is absent or matches none; a group left empty by the move disappears.
    void assign(const QString &projectPath, const std::optional<QString> &groupName);
    // Throws on a bad new name, or when another group already has it ignoring case.
    void rename(const QString &oldName, const QString &typed);
    void remove(const QString &groupName);
    // Carries a membership over to a project's new path.
    void followRename(const QString &oldPath, const QString &newPath);
    void removeEmptyGroups();
    // Drops the memberships of every project not among these paths.
    void prune(const QSet<QString> &keeping);
    // Re-keys the members by path identity.
    void canonicalise();

    // Each group, in order, with the given projects that are its members; empty groups left out.
    QList<QPair<QString, QList<Project>>> sections(const QList<Project> &projects) const;

    friend bool operator==(const ProjectGroups &, const ProjectGroups &) = default;

private:
    QStringList m_names;
    QHash<QString, QString> m_members;
};

QDebug operator<<(QDebug debug, const ProjectGroups &groups);
