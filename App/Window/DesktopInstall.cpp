#include "App/Window/DesktopInstall.h"

#include "WexaCore/Support/AtomicFile.h"

#include <QDir>
#include <QFile>

namespace DesktopInstall {

namespace {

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

} // namespace

QString entry(const QString &executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tolvan\n"
                          "GenericName=OpenSCAD Studio\n"
                          "Comment=Build, tune and print OpenSCAD models\n"
                          "Exec=%1 %F\n"
                          "Icon=applications-graphics\n"
                          "Terminal=false\n"
                          "Categories=Graphics;3DGraphics;Engineering;\n"
                          "MimeType=%2;\n")
        .arg(quoted(executable), scriptType);
}

bool install(const QString &executable, const QString &dataHome)
{
    const QString folder = dataHome + QStringLiteral("/applications");
    const QString path = folder + QLatin1Char('/') + fileName;
    const QByteArray text = entry(executable).toUtf8();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.read(text.size() + 1) == text)
        return true;
    existing.close();
    if (!QDir().mkpath(folder))
        return false;
    try {
        AtomicFile::write(path, text);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

} // namespace DesktopInstall
