#include "WexaCore/Library/ScriptEntry.h"

#include "WexaCore/Library/ExportNamer.h"
#include "WexaCore/Library/Library.h"

#include <QFileInfo>

QString ScriptEntry::identity() const
{
    return Library::identity(path);
}

QString ScriptEntry::name() const
{
    return ExportNamer::displayName(path);
}

bool ScriptEntry::isVariant() const
{
    const QFileInfo info(path);
    return Library::hasScadExtension(path) && info.fileName().endsWith(QLatin1String("_wexa.scad"))
        && QFileInfo(info.path()).fileName() == QLatin1String("dist");
}

QDebug operator<<(QDebug debug, const ScriptEntry &entry)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ScriptEntry(" << entry.path << (entry.exists ? "" : ", missing") << ')';
    return debug;
}
