// Reads any bytes as a desktop entry and, when they make one, expands its command line for a
// file whose path holds spaces, quotes and a dollar sign. Also reads them as a mimeapps.list
// key file, every group and key as every value type.
#include "FuzzInput.h"

#include "WexaCore/Launch/DesktopEntry.h"
#include "WexaCore/Launch/DesktopExec.h"
#include "WexaCore/Launch/KeyFile.h"
#include "WexaCore/Launch/LaunchError.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    if (const std::optional<KeyFile> file = KeyFile::parse(bytes)) {
        for (const QString &group :
            {QStringLiteral("Desktop Entry"), QStringLiteral("Default Applications")}) {
            for (const QString &key : file->keys(group)) {
                (void)file->string(group, key);
                (void)file->localeString(group, key, QStringLiteral("sr_RS@latin"));
                (void)file->boolean(group, key);
                (void)file->list(group, key);
            }
        }
    }
    try {
        const DesktopEntry entry = DesktopEntry::read(
            bytes, QStringLiteral("/fuzz/x.desktop"), QStringLiteral("x.desktop"));
        const QStringList arguments
            = DesktopExec::arguments(entry, QStringLiteral("/tmp/a \"b\" $c.3mf"));
        if (arguments.isEmpty() || arguments.front().isEmpty())
            std::abort();
    } catch (const LaunchError &) { }
    return 0;
}
