/*
 * Asks Qt's MIME database which type names fit a file, which broader types they derive from, and
 * which type an alias means. The lists keep the order of discovery and hold each name once.
 */
#include "WexaCore/Launch/FileTypes.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

const QString octetStream = QStringLiteral("application/octet-stream");

} // namespace

QStringList FileTypes::of(const QString &path)
{
    const QMimeDatabase database;
    QStringList types;
    const QMimeType type = database.mimeTypeForFile(path);
    // The database gives this type when it recognises nothing, so it is no answer worth listing
    // first.
    if (type.isValid() && type.name() != octetStream)
        types.append(type.name());
    for (const QMimeType &other : database.mimeTypesForFileName(QFileInfo(path).fileName())) {
        if (!types.contains(other.name()))
            types.append(other.name());
    }
    return types;
}

QStringList FileTypes::ancestors(const QStringList &types)
{
    const QMimeDatabase database;
    QStringList found;
    for (const QString &name : types) {
        for (const QString &ancestor : database.mimeTypeForName(name).allAncestors()) {
            // Skips types the caller already has, and an ancestor shared by two of them is added
            // only once.
            if (ancestor != octetStream && !types.contains(ancestor) && !found.contains(ancestor))
                found.append(ancestor);
        }
    }
    return found;
}

QString FileTypes::canonical(const QString &name)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(name);
    return type.isValid() ? type.name() : name;
}
