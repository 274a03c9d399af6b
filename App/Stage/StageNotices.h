#pragma once

#include "App/Stage/Notice.h"

#include <QList>
#include <QString>
#include <QStringList>

class BuildsModel;
class ExportModel;
class ScriptModel;
class ServiceSettings;
class StageTools;

// The notices laid over the live 3D view, top to bottom, each only while its condition holds:
// the coarse build, the missing includes, the bed fit, the arrange limit, the export notice and
// values the values file could not keep.
namespace StageNotices {

struct Item
{
    Notice::Level level = Notice::Level::warning;
    QString icon;
    QString text;
    // The includes that cannot be found; the item is then the include warning.
    QStringList includes;

    friend bool operator==(const Item &, const Item &) = default;
};

QList<Item> of(const BuildsModel &builds, const ScriptModel &script, const StageTools &tools,
    const ServiceSettings &services, const ExportModel &exports);

} // namespace StageNotices
