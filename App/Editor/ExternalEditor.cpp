/*
 * Picks an application for a file and starts it, in two steps that a caller can run apart.
 * choose() walks the applications in the order given and skips those isThisApplication()
 * recognises; open() takes its result, where an empty one becomes an error with a message for the
 * user.
 */
#include "App/Editor/ExternalEditor.h"

#include "WexaCore/Launch/DesktopExec.h"
#include "WexaCore/Launch/LaunchError.h"
#include "WexaCore/Launch/Launcher.h"
#include "WexaCore/Launch/OpenWith.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

namespace ExternalEditor {

bool isThisApplication(const DesktopEntry &entry)
{
    const QString ours = QGuiApplication::desktopFileName();
    // With "editor" as our name, both "editor" and "editor.desktop" match. An unset name is ruled
    // out first, so that it matches no entry.
    if (!ours.isEmpty() && (entry.id == ours || entry.id == ours + QStringLiteral(".desktop")))
        return true;
    try {
        const QStringList words = DesktopExec::words(entry.exec, entry.name);
        if (words.isEmpty())
            return false;
        const QString program = Launcher::program(words.first(), entry.name);
        // Canonical paths resolve symbolic links, so an entry that starts us through a link is
        // still recognised.
        return QFileInfo(program).canonicalFilePath()
            == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    } catch (const LaunchError &) {
        // A command that cannot be resolved counts as another application, so choose() may still
        // return it.
        return false;
    }
}

std::optional<DesktopEntry> choose(const QString &file)
{
    const QList<DesktopEntry> applications = OpenWith::applicationsFor(file);
    for (const DesktopEntry &entry : applications) {
        if (!isThisApplication(entry))
            return entry;
    }
    return std::nullopt;
}

void open(const std::optional<DesktopEntry> &entry, const QString &file)
{
    if (!entry) {
        throw LaunchError(QStringLiteral("Cannot open %1 in another editor. No other "
                                         "application that opens it is installed.")
                              .arg(QFileInfo(file).fileName()));
    }
    Launcher::open(*entry, file);
}

} // namespace ExternalEditor
