#include "WexaCore/Providers/ChatChoices.h"

#include "WexaCore/Providers/ToolCapable.h"
#include "WexaCore/Support/NaturalOrder.h"

#include <algorithm>

namespace ChatChoices {

QList<ChatChoice> groups(
    const QHash<Provider, ModelCatalog> &catalogs, const QSet<Provider> &configured)
{
    QList<ChatChoice> result;
    for (const Provider provider : Provider::allCases()) {
        if (provider == Provider::apple || !configured.contains(provider))
            continue;
        const auto catalog = catalogs.constFind(provider);
        if (catalog == catalogs.cend())
            continue;
        QStringList kept = ToolCapable::filter(catalog->models, provider, catalog->tools);
        std::stable_sort(kept.begin(), kept.end(), NaturalOrder::lessThan);
        if (!kept.isEmpty())
            result.append({provider, kept});
    }
    std::stable_sort(result.begin(), result.end(), [](const ChatChoice &a, const ChatChoice &b) {
        return a.provider.name() < b.provider.name();
    });
    return result;
}

} // namespace ChatChoices
