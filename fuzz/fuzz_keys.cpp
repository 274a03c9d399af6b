// Reads any bytes as the keys file, asking it for every provider's key and masking each.
#include "FuzzInput.h"

#include "WexaCore/Providers/FileKeyStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FileKeyStore store(fuzzFile(QStringLiteral("provider-keys.json"), data, size));
    for (const Provider provider : Provider::allCases()) {
        if (const std::optional<QString> key = store.key(provider))
            (void)KeyStore::masked(*key);
    }
    return 0;
}
