#pragma once

#include "WexaCore/Launch/DesktopEntry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The user's, the administrator's and the distribution's choices of applications for MIME
// types, as the mimeapps.list files record them.
class MimeApps
{
public:
    // The files in their lookup order, highest first: in the XDG config home, the XDG config
    // folders and the applications folder of every data folder, each folder's desktop-specific
    // files (one per name in XDG_CURRENT_DESKTOP, lower case) before its plain mimeapps.list.
    // Missing or unreadable files are skipped.
    static MimeApps load();

    // The desktop file IDs of the installed entries that open any of the types, which stand for
    // one file equally: for each file in lookup order, the [Default Applications] and then the
    // [Added Associations] of the types, leaving out what a higher file's
    // [Removed Associations] removed; then the entries whose MimeType lists one of the types, in
    // the order given, leaving out every removed one. Types in the files and the entries are
    // compared after resolving aliases.
    QStringList ordered(const QStringList &types, const QList<DesktopEntry> &installed) const;

private:
    struct Choices
    {
        QHash<QString, QStringList> defaults;
        QHash<QString, QStringList> added;
        QHash<QString, QStringList> removed;
    };

    static Choices read(const QString &path, bool desktopSpecific);

    QList<Choices> m_files;
};
