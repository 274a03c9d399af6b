/*
 * Keeps an ordered list of group names beside a hash from project identity to group name. The two
 * are tied only by the spelling of the name, so a change to one usually has to be carried into the
 * other. Paths pass through Library::identity before they serve as keys, while fromJson() takes
 * stored keys as they are and canonicalise() re-keys them later. Typed names go through validate()
 * before create() or rename() stores them, and sections() finally joins names and memberships with
 * a list of projects.
 */
#include "WexaCore/Library/ProjectGroups.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/PerceivedText.h"

#include <QJsonArray>

ProjectGroups::ProjectGroups(QStringList names, QHash<QString, QString> members)
    : m_names(std::move(names))
{
    // The check reads m_names because the parameter was moved from and can no longer be relied on.
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        if (m_names.contains(it.value()))
            m_members.insert(it.key(), it.value());
    }
}

// Fills the fields directly instead of using the filtering constructor, so a membership in an
// unlisted group survives loading. group() and sections() pass over such a membership.
std::optional<ProjectGroups> ProjectGroups::fromJson(const QJsonObject &object)
{
    const QJsonValue names = object.value(QStringLiteral("names"));
    const QJsonValue members = object.value(QStringLiteral("members"));
    if (!names.isArray() || !members.isObject())
        return std::nullopt;
    ProjectGroups groups;
    for (const QJsonValue &name : names.toArray()) {
        if (!name.isString())
            return std::nullopt;
        groups.m_names.append(name.toString());
    }
    const QJsonObject memberObject = members.toObject();
    for (auto it = memberObject.constBegin(); it != memberObject.constEnd(); ++it) {
        // One value that is not a string rejects the whole object, so no partly read grouping is
        // returned.
        if (!it.value().isString())
            return std::nullopt;
        groups.m_members.insert(it.key(), it.value().toString());
    }
    return groups;
}

QJsonObject ProjectGroups::toJson() const
{
    QJsonObject members;
    for (auto it = m_members.cbegin(); it != m_members.cend(); ++it)
        members.insert(it.key(), it.value());
    return {{QStringLiteral("names"), QJsonArray::fromStringList(m_names)},
        {QStringLiteral("members"), members}};
}

QString ProjectGroups::validate(const QString &typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        throw ModelError::refused(QStringLiteral("A group needs a name."));
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        throw ModelError::refused(
            QStringLiteral("\"%1\" cannot be a group name. Use letters, digits, spaces, dashes.")
                .arg(name));
    // Measured after trimming, so blanks around the name do not count; exactly 40 characters still
    // pass.
    if (PerceivedText::length(name) > limit)
        throw ModelError::refused(
            QStringLiteral("That name is over %1 characters. Shorten it.").arg(limit));
    return name;
}

std::optional<QString> ProjectGroups::name(const QString &typed) const
{
    for (const QString &listed : m_names) {
        if (listed.compare(typed, Qt::CaseInsensitive) == 0)
            return listed;
    }
    return std::nullopt;
}

std::optional<QString> ProjectGroups::group(const QString &projectPath) const
{
    const auto found = m_members.constFind(Library::identity(projectPath));
    if (found == m_members.constEnd() || !m_names.contains(*found))
        return std::nullopt;
    return *found;
}

QString ProjectGroups::create(const QString &typed)
{
    // Validation comes first, so a bad name throws before the list is touched. With "lamps"
    // listed, typing " Lamps " returns "lamps" and adds nothing.
    const QString valid = validate(typed);
    if (const std::optional<QString> existing = name(valid))
        return *existing;
    m_names.append(valid);
    return valid;
}

void ProjectGroups::assign(const QString &projectPath, const std::optional<QString> &groupName)
{
    const QString key = Library::identity(projectPath);
    // Read before the hash changes, since the old group is needed below to tell whether the move
    // emptied it.
    const std::optional<QString> before
        = m_members.contains(key) ? std::optional<QString>(m_members.value(key)) : std::nullopt;
    // An absent name and an unknown one both give nullopt here, so assigning never creates a
    // group; create() has to come first.
    const std::optional<QString> found = groupName ? name(*groupName) : std::nullopt;
    if (found)
        m_members.insert(key, *found);
    else
        m_members.remove(key);
    const bool left = before && before != found;
    // Counts after the move, so the project's own old membership no longer holds the group. If the
    // only member of "Lamps" moves to "Boxes", no value equals "Lamps" and that name goes; other
    // empty groups stay.
    const bool emptied = left
        && std::none_of(m_members.cbegin(), m_members.cend(),
            [&](const QString &group) { return group == *before; });
    if (emptied)
        m_names.removeAll(*before);
}

void ProjectGroups::rename(const QString &oldName, const QString &typed)
{
    const QString valid = validate(typed);
    // The old name must match in its exact spelling, unlike the lookup by name(). An unknown one
    // changes nothing, though a bad new name has already thrown by then.
    const qsizetype at = m_names.indexOf(oldName);
    if (at < 0)
        return;
    const std::optional<QString> clash = name(valid);
    // A match with the group itself is no clash, so "lamps" can become "Lamps".
    if (clash && *clash != oldName)
        throw ModelError::refused(
            QStringLiteral("There is already a group called %1.").arg(*clash));
    m_names[at] = valid;
    // Memberships store the group's name itself, so each one has to be rewritten or it would point
    // at a name no longer listed.
    for (QString &group : m_members) {
        if (group == oldName)
            group = valid;
    }
}

void ProjectGroups::remove(const QString &groupName)
{
    m_names.removeAll(groupName);
    m_members.removeIf([&](const auto &member) { return member.value() == groupName; });
}

void ProjectGroups::followRename(const QString &oldPath, const QString &newPath)
{
    QString group;
    const QString oldKey = Library::identity(oldPath);
    // The identity is tried first, then the path as given, which finds a membership whose key has
    // not been canonicalised.
    if (m_members.contains(oldKey))
        group = m_members.take(oldKey);
    else if (m_members.contains(oldPath))
        group = m_members.take(oldPath);
    else
        return;
    // Replaces a membership the new path may already have; the group that loses it can end up
    // empty, hence the cleanup after it.
    m_members.insert(Library::identity(newPath), group);
    removeEmptyGroups();
}

// Also drops a group that create() has just added, so assign a project to it before anything that
// calls this.
void ProjectGroups::removeEmptyGroups()
{
    const QSet<QString> used(m_members.cbegin(), m_members.cend());
    m_names.removeIf([&](const QString &name) { return !used.contains(name); });
}

void ProjectGroups::prune(const QSet<QString> &keeping)
{
    QSet<QString> identities;
    for (const QString &path : keeping)
        identities.insert(Library::identity(path));
    // Stored keys are compared as they stand, so run canonicalise() first if some may not be
    // identities yet. An empty set clears all memberships and with them all groups.
    m_members.removeIf([&](const auto &member) { return !identities.contains(member.key()); });
    removeEmptyGroups();
}

void ProjectGroups::canonicalise()
{
    // Where several stored paths share an identity, the group of the path that sorts last in
    // plain order wins, so the outcome does not depend on hash order.
    QStringList keys = m_members.keys();
    std::sort(keys.begin(), keys.end(), Library::plainLess);
    QHash<QString, QString> rekeyed;
    // Inserting replaces an earlier value under the same identity, which is what lets the last key
    // in sorted order win.
    for (const QString &key : std::as_const(keys))
        rekeyed.insert(Library::identity(key), m_members.value(key));
    m_members = rekeyed;
    removeEmptyGroups();
}

QList<QPair<QString, QList<Project>>> ProjectGroups::sections(const QList<Project> &projects) const
{
    // Worked out once per project, at matching indexes, so the loop over groups does not repeat
    // it. Projects without a listed group appear in no section.
    QList<QString> identities;
    identities.reserve(projects.size());
    for (const Project &project : projects)
        identities.append(project.identity());
    QList<QPair<QString, QList<Project>>> result;
    for (const QString &groupName : m_names) {
        QList<Project> inGroup;
        for (qsizetype i = 0; i < projects.size(); ++i) {
            const auto found = m_members.constFind(identities.at(i));
            if (found != m_members.constEnd() && *found == groupName)
                inGroup.append(projects.at(i));
        }
        if (!inGroup.isEmpty())
            result.append({groupName, inGroup});
    }
    return result;
}

QDebug operator<<(QDebug debug, const ProjectGroups &groups)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ProjectGroups(" << groups.names() << ", " << groups.members() << ')';
    return debug;
}
