// Reads any bytes as a 3MF package, and as the model part of one, so the XML scanner is reached
// without the fuzzer having to find a valid archive first.
#include "FuzzInput.h"

#include "WexaCore/Meshes/ThreeMFRead.h"
#include "WexaCore/Meshes/Zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    try {
        (void)ThreeMFRead::parse(bytes);
    } catch (const TolvanError &) { }
    try {
        (void)ThreeMFRead::parse(Zip::stored({{QStringLiteral("3D/3dmodel.model"), bytes}}));
    } catch (const TolvanError &) { }
    return 0;
}
