// Opens any bytes as a ZIP archive and reads every entry it lists.
#include "FuzzInput.h"

#include "WexaCore/Meshes/ThreeMFError.h"
#include "WexaCore/Meshes/ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const ZipArchive archive(fuzzInput(data, size));
        for (const QString &name : archive.names()) {
            try {
                (void)archive.read(name);
            } catch (const ThreeMFError &) { }
        }
    } catch (const TolvanError &) { }
    return 0;
}
