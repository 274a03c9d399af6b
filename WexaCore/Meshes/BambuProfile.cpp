#include "WexaCore/Meshes/BambuProfile.h"

#include "WexaCore/Meshes/ThreeMFFailure.h"
#include "WexaCore/Support/Json.h"

BambuProfile BambuProfile::vase() const
{
    QString problem;
    std::optional<QJsonObject> object = Json::parseObject(settings.toUtf8(), &problem);
    if (!object)
        throw ThreeMFFailure::vaseUnusable(problem);
    const std::pair<const char *, const char *> vaseSettings[] = {
        {"spiral_mode", "1"},
        {"wall_loops", "1"},
        {"top_shell_layers", "0"},
        {"top_shell_thickness", "0"},
        {"sparse_infill_density", "0%"},
        {"enable_support", "0"},
    };
    for (const auto &[key, value] : vaseSettings)
        object->insert(QLatin1String(key), QLatin1String(value));
    return {QString::fromUtf8(Json::pretty(*object)), version, bed};
}
