#pragma once

#include "WexaCore/Library/Project.h"
#include "WexaCore/Library/ScriptEntry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class RunStore;

// What the library sidebar lists: projects built from script entries, their dates, the search
// and hidden-set filters, and the thumbnail of each script's newest build. Nothing throws;
// nothing keeps state.
namespace Library {

enum class DateKey { creation, contentModification };

// Groups the entries into projects in name order; inside a project "main.scad" comes first,
// then name order.
QList<Project> projects(const QList<ScriptEntry> &entries);

// The file's creation or content-modification date; nullopt when it cannot be read.
std::optional<QDateTime> date(const QString &path, DateKey key);

// Projects matching the search (name or a script's path, ignoring case, accents significant),
// without those whose every script is hidden unless showHidden; favourites first, then by name.
QList<Project> filter(const QList<Project> &projects, const QString &search,
    const QSet<QString> &favourites, const QSet<QString> &hidden, bool showHidden);

// The same filter over single entries; sorted favourites first, then by name, only when
// favouritesFirst, else in input order.
QList<ScriptEntry> filter(const QList<ScriptEntry> &entries, const QString &search,
    const QSet<QString> &favourites, bool favouritesFirst, const QSet<QString> &hidden,
    bool showHidden);

// Script path (as spelled in the entry) to the thumbnail file of its newest build; entries that
// are missing, or have no readable build, have none. Whether the image exists is not tested.
QHash<QString, QString> thumbnails(const QList<ScriptEntry> &entries, const RunStore &store);

} // namespace Library
