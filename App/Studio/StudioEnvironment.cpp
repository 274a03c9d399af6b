#include "App/Studio/StudioEnvironment.h"

#include "WexaCore/Usage/Analytics.h"

#include <QDir>
#include <QStandardPaths>

StudioEnvironment StudioEnvironment::standard(UserDefaults *defaults)
{
    StudioEnvironment environment;
    environment.home = QDir::homePath();
    environment.defaults = defaults;
    environment.supportFolder
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tolvan");
    // Dragged builds are copies of the user's meshes: they go in the user's runtime folder,
    // which no other user can open, never in the shared temporary folder. Without one a drag
    // leaves as text only.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        environment.dragFolder = runtime + QStringLiteral("/TolvanDrag");
    environment.usageEndpoint = Analytics::endpoint();
    environment.usageConfigured = Analytics::configured(environment.usageEndpoint);
    return environment;
}
