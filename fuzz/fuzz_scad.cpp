// Reads any bytes as an OpenSCAD script's customizer section.
#include "FuzzInput.h"

#include "WexaCore/Scripts/ScadParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ScriptSchema schema = ScadParser::parse(QString::fromUtf8(fuzzInput(data, size)));
    (void)schema.defaults();
    return 0;
}
