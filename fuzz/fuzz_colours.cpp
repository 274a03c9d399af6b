// Decodes any bytes as a colour file, for the triangle count the file itself claims, and encodes
// what it decoded again.
#include "FuzzInput.h"

#include "WexaCore/Meshes/MeshColours.h"

#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const qint64 expected = size >= 8 ? qFromLittleEndian<quint32>(data + 4) : 1;
    try {
        const MeshColours colours = MeshColours::decode(fuzzInput(data, size), expected);
        (void)colours.encoded();
        (void)colours.used();
    } catch (const TolvanError &) { }
    return 0;
}
