#include "App/Window/DesktopInstall.h"

#include "WexaCore/Support/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// In a static build the linker drops the resource's initialiser unless asked for.
static void initDesktopResource()
{
    Q_INIT_RESOURCE(desktop);
}

namespace DesktopInstall {

namespace {

// What the installed entry starts the program with; the user's copy names the executable.
const QString installedExec = QStringLiteral("Exec=tolvan %F");
// The entry this program wrote before it had an id of its own, known by its first lines.
const QString oldFileName = QStringLiteral("tolvan.desktop");
const QByteArray oldEntryStart = "[Desktop Entry]\nType=Application\nName=Tolvan\n"
                                 "GenericName=OpenSCAD Studio\n";

// One argument of an Exec line: quoted, with the characters the format reserves inside quotes
// escaped; then the string escape of the key file doubles every backslash.
QString quoted(const QString &argument)
{
    QString inner;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            inner += QLatin1Char('\\');
        inner += c;
    }
    inner.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QByteArray resource(const QString &name)
{
    initDesktopResource();
    QFile file(QStringLiteral(":/desktop/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray contents(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

// Writes `bytes` to `path` unless it holds them already.
bool keep(const QString &path, const QByteArray &bytes)
{
    if (contents(path, bytes.size() + 1) == bytes)
        return true;
    if (bytes.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return false;
    try {
        AtomicFile::write(path, bytes);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

} // namespace

QString entry(const QString &executable)
{
    QString text = QString::fromUtf8(resource(fileName));
    text.replace(installedExec, QStringLiteral("Exec=%1 %F").arg(quoted(executable)));
    return text;
}

bool install(const QString &executable, const QString &dataHome)
{
    const QString applications = dataHome + QStringLiteral("/applications/");
    const QString old = applications + oldFileName;
    if (contents(old, oldEntryStart.size()) == oldEntryStart)
        QFile::remove(old);
    const QString icon
        = dataHome + QStringLiteral("/icons/hicolor/scalable/apps/") + id + QStringLiteral(".svg");
    return keep(icon, resource(id + QStringLiteral(".svg")))
        && keep(applications + fileName, entry(executable).toUtf8());
}

} // namespace DesktopInstall
