// Reads any bytes as the project groups kept in the settings, then asks and changes them as the
// library does: names checked and looked up, every member's group, emptied groups dropped.
#include "FuzzInput.h"

#include "WexaCore/Library/ProjectGroups.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QJsonObject> object = Json::parseObject(fuzzInput(data, size));
    if (!object)
        return 0;
    std::optional<ProjectGroups> groups = ProjectGroups::fromJson(*object);
    if (!groups)
        return 0;
    for (const QString &name : groups->names()) {
        try {
            (void)ProjectGroups::validate(name);
        } catch (const TolvanError &) { }
        (void)groups->name(name.toUpper());
    }
    const QStringList paths = groups->members().keys();
    for (const QString &path : paths)
        (void)groups->group(path);
    if (!paths.isEmpty())
        groups->assign(paths.first(), std::nullopt);
    groups->removeEmptyGroups();
    groups->prune(QSet<QString>(paths.begin(), paths.end()));
    (void)ProjectGroups::fromJson(groups->toJson());
    return 0;
}
