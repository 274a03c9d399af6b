#include "WexaCore/Providers/KeyStore.h"

QString KeyStore::masked(const QString &key)
{
    // Below this length the visible ends would give away too much of the key.
    constexpr qsizetype shortest = 12;
    if (key.isEmpty())
        return {};
    if (key.size() < shortest)
        return QString(8, QChar(0x2022));
    return key.left(3) + QChar(0x2026) + key.right(4);
}
