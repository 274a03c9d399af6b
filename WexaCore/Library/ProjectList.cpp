/*
 * Builds the sorted project list from script entries, narrows projects or single entries by search
 * and hidden set, and looks up thumbnails. projects() gathers entries by the id of their place,
 * then reads dates from the file system and sorts. The project filter() takes such a list and
 * orders it again with favourites in front, using the same name comparison. Results depend only on
 * the arguments, the file system and the run store.
 */
#include "WexaCore/Library/ProjectList.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Support/Blanks.h"
#include "WexaCore/Support/NaturalOrder.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace Library {

namespace {

bool contains(const QString &text, const QString &query)
{
    return text.contains(query, Qt::CaseInsensitive);
}

// Equal names fall back to the id, so two projects of the same name in different folders keep a
// definite order.
bool nameLess(const Project &a, const Project &b)
{
    const int order = NaturalOrder::compare(a.name, b.name);
    return order != 0 ? order < 0 : plainLess(a.id, b.id);
}

bool isMain(const ScriptEntry &entry)
{
    return QFileInfo(entry.path).fileName() == QLatin1String("main.scad");
}

} // namespace

QList<Project> projects(const QList<ScriptEntry> &entries)
{
    QList<Project> result;
    // Maps a place id to an index in the result, not to a pointer, because appending can move the
    // list's elements.
    QHash<QString, qsizetype> groupOf;
    for (const ScriptEntry &entry : entries) {
        const Place place = project(entry.path);
        const auto found = groupOf.constFind(place.id);
        if (found != groupOf.constEnd()) {
            result[*found].scripts.append(entry);
            continue;
        }
        groupOf.insert(place.id, result.size());
        result.append(Project {place.id, place.name, place.folder, {entry}, {}, {}});
    }
    for (Project &item : result) {
        // When both or neither are "main.scad", as with one in src and one in dist, byName
        // decides.
        std::stable_sort(item.scripts.begin(), item.scripts.end(),
            [](const ScriptEntry &a, const ScriptEntry &b) {
                if (isMain(a) != isMain(b))
                    return isMain(a);
                return byName(a, b);
            });
        // Creation is read from the project's own path, while the edit date below is the newest
        // among its existing scripts. Scripts changed on Monday and Wednesday give Wednesday; with
        // no readable date it stays empty.
        item.created = date(item.id, DateKey::creation);
        for (const ScriptEntry &entry : std::as_const(item.scripts)) {
            if (!entry.exists)
                continue;
            const std::optional<QDateTime> changed = date(entry.path, DateKey::contentModification);
            if (changed && (!item.edited || *changed > *item.edited))
                item.edited = changed;
        }
    }
    std::stable_sort(result.begin(), result.end(), nameLess);
    return result;
}

std::optional<QDateTime> date(const QString &path, DateKey key)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    // Some file systems record no birth time; the value is then invalid and becomes nullopt.
    const QDateTime value = key == DateKey::creation ? info.birthTime() : info.lastModified();
    if (!value.isValid())
        return std::nullopt;
    return value;
}

QList<Project> filter(const QList<Project> &projects, const QString &search,
    const QSet<QString> &favourites, const QSet<QString> &hidden, bool showHidden)
{
    const QString query = Blanks::trimmed(search).toString();
    QList<Project> kept;
    QList<bool> favourite;
    for (const Project &item : projects) {
        QStringList identities;
        for (const ScriptEntry &entry : item.scripts)
            identities.append(entry.identity());
        // A single script that is not hidden keeps the whole project in the list.
        if (!showHidden
            && std::all_of(identities.cbegin(), identities.cend(),
                [&](const QString &id) { return hidden.contains(id); }))
            continue;
        // The whole path is searched, so a query also matches the name of a folder above the
        // script.
        if (!query.isEmpty() && !contains(item.name, query)
            && std::none_of(item.scripts.cbegin(), item.scripts.cend(),
                [&](const ScriptEntry &entry) { return contains(entry.path, query); }))
            continue;
        kept.append(item);
        // One favourite script makes the project a favourite. The flag is appended together with
        // the project, so both lists share their indexes.
        favourite.append(std::any_of(identities.cbegin(), identities.cend(),
            [&](const QString &id) { return favourites.contains(id); }));
    }
    // Sorts indexes rather than projects, since moving the projects would part them from their
    // flags. For B, A, C with C a favourite, 0, 1, 2 becomes 2, 1, 0 and the result is C, A, B.
    QList<qsizetype> order(kept.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (favourite[a] != favourite[b])
            return bool(favourite[a]);
        return nameLess(kept[a], kept[b]);
    });
    QList<Project> result;
    result.reserve(kept.size());
    for (const qsizetype index : std::as_const(order))
        result.append(kept[index]);
    return result;
}

QList<ScriptEntry> filter(const QList<ScriptEntry> &entries, const QString &search,
    const QSet<QString> &favourites, bool favouritesFirst, const QSet<QString> &hidden,
    bool showHidden)
{
    const QString query = Blanks::trimmed(search).toString();
    QList<ScriptEntry> kept;
    for (const ScriptEntry &entry : entries) {
        // Hiding works per entry here, so a hidden script drops out even when others of its
        // project remain.
        if (!showHidden && hidden.contains(entry.identity()))
            continue;
        if (!query.isEmpty() && !contains(entry.name(), query) && !contains(entry.path, query))
            continue;
        kept.append(entry);
    }
    // Without this flag the favourites set is not consulted at all.
    if (favouritesFirst) {
        std::stable_sort(kept.begin(), kept.end(), [&](const ScriptEntry &a, const ScriptEntry &b) {
            const bool aFavourite = favourites.contains(a.identity());
            const bool bFavourite = favourites.contains(b.identity());
            if (aFavourite != bFavourite)
                return aFavourite;
            return byName(a, b);
        });
    }
    return kept;
}

QHash<QString, QString> thumbnails(const QList<ScriptEntry> &entries, const RunStore &store)
{
    QHash<QString, QString> table;
    for (const ScriptEntry &entry : entries) {
        if (!entry.exists)
            continue;
        const QList<Run> runs = store.list(entry.path);
        // Takes the first run as the newest, so it relies on the order in which the store lists
        // them.
        if (!runs.isEmpty())
            table.insert(entry.path, store.thumbnailURL(runs.first()));
    }
    return table;
}

} // namespace Library
