// Prepares any bytes as a picture for a language model: recognised, decoded at its fitted size,
// laid on white and encoded as JPEG.
#include "FuzzInput.h"

#include "WexaCore/Meshes/ImageFile.h"
#include "WexaCore/Support/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        (void)ImageFile::encode(fuzzInput(data, size), QStringLiteral("fuzz"));
    } catch (const TolvanError &) { }
    return 0;
}
