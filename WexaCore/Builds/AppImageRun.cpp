#include "WexaCore/Builds/AppImageRun.h"

#include <QFile>
#include <QFileInfo>

namespace AppImageRun {

bool isAppImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(11);
    return head.size() == 11
        && head.startsWith("\x7f"
                           "ELF")
        && head.mid(8, 2) == "AI" && (head.at(10) == 1 || head.at(10) == 2);
}

bool fuseUsable(const QString &device, const QStringList &searchPath)
{
    if (!QFileInfo::exists(device))
        return false;
    for (const QString &folder : searchPath) {
        if (folder.isEmpty())
            continue;
        for (const char *name : {"fusermount", "fusermount3"}) {
            const QFileInfo tool(folder + QLatin1Char('/') + QLatin1String(name));
            if (tool.isFile() && tool.isExecutable())
                return true;
        }
    }
    return false;
}

QProcessEnvironment environment(const QString &program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (isAppImage(program)
        && !fuseUsable(QStringLiteral("/dev/fuse"),
            environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'))))
        environment.insert(QString::fromLatin1(extractVariable), QStringLiteral("1"));
    return environment;
}

} // namespace AppImageRun
