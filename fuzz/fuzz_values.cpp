// Reads any bytes as a script's values file, and lays the values it kept over a schema as the
// window does when the script opens.
#include "FuzzInput.h"
#include "FuzzSchema.h"

#include "WexaCore/Scripts/ScriptSettings.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QFileInfo file(fuzzFile(QStringLiteral("fuzz.values.json"), data, size));
    const ScriptSettings::Loaded loaded
        = ScriptSettings::read(file.absolutePath() + QStringLiteral("/fuzz.scad"));
    QStringList refused;
    (void)fuzzSchema().values(loaded.settings.values, &refused);
    return 0;
}
