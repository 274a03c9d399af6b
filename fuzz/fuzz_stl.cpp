// Reads any bytes as STL, binary or ASCII, and writes what it read back as binary STL.
#include "FuzzInput.h"

#include "WexaCore/Meshes/StlMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const StlMesh mesh = StlMesh::fromData(fuzzInput(data, size));
        (void)mesh.binarySTL();
    } catch (const TolvanError &) { }
    return 0;
}
