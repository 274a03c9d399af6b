// Decodes any bytes as a history folder's run index, and encodes the runs it kept again.
#include "FuzzInput.h"

#include "WexaCore/Library/RunIndex.h"
#include "WexaCore/Support/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const RunIndex::Contents contents = RunIndex::decode(fuzzInput(data, size));
    try {
        (void)RunIndex::encode(contents.runs);
    } catch (const TolvanError &) { }
    return 0;
}
