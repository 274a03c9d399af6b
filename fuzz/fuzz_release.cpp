// Reads any bytes as the release description of OpenSCAD's latest release, and compares the
// version it names with an installed one both ways.
#include "FuzzInput.h"

#include "WexaCore/Builds/OpenSCADRelease.h"
#include "WexaCore/Support/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const QString tag = OpenSCADRelease::tagName(fuzzInput(data, size));
        (void)OpenSCADRelease::number(tag);
        const QString installed = QStringLiteral("OpenSCAD version 2021.01");
        (void)OpenSCADRelease::isNewer(tag, installed);
        (void)OpenSCADRelease::isNewer(installed, tag);
    } catch (const TolvanError &) { }
    return 0;
}
