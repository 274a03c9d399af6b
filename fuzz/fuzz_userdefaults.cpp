// Opens any bytes as the user's settings file and reads every key it holds as every type.
#include "FuzzInput.h"

#include "WexaCore/Support/UserDefaults.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QFileInfo file(
        fuzzFile(UserDefaults::standardDomain + QStringLiteral(".json"), data, size));
    const UserDefaults defaults(UserDefaults::standardDomain, file.absolutePath());
    for (const QString &key : defaults.keys()) {
        (void)defaults.boolValue(key);
        (void)defaults.intValue(key);
        (void)defaults.doubleValue(key);
        (void)defaults.stringValue(key);
        (void)defaults.stringListValue(key);
        (void)defaults.jsonValue(key);
    }
    return 0;
}
