// Reads any bytes as a parameter-set file: its sets converted for a schema, as presets, and as
// the sets still to be built when a script opens.
#include "FuzzInput.h"
#include "FuzzSchema.h"

#include "WexaCore/Library/ParamImport.h"
#include "WexaCore/Scripts/ParameterSets.h"
#include "WexaCore/Scripts/PresetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzFile(QStringLiteral("fuzz.json"), data, size);
    try {
        const ParameterSets sets = ParameterSets::read(path);
        for (const QString &name : sets.names())
            (void)sets.values(name, fuzzSchema());
        (void)ParamImport::missing(
            sets, fuzzSchema(), {}, std::nullopt, std::nullopt, ParamImport::limit);
        (void)PresetFile::read(path, fuzzSchema());
    } catch (const TolvanError &) { }
    return 0;
}
