// Reads any bytes as the body of a provider's HTTP answer: the first byte picks the provider,
// the rest is read as an error answer's text and its provider's documented error, as the
// failure sentence of a model list, and as a model list whose names are then filtered for the
// chat.
#include "FuzzInput.h"

#include "WexaCore/Providers/ErrorAnswer.h"
#include "WexaCore/Providers/ProviderClient.h"
#include "WexaCore/Providers/ToolCapable.h"
#include "WexaCore/Support/Json.h"

namespace {

// One client per provider that speaks HTTP, sharing one session; made once, as nothing is sent.
const QList<ProviderClient> &clients()
{
    static const QList<ProviderClient> made = [] {
        const auto session = std::make_shared<QNetworkAccessManager>();
        QList<ProviderClient> list;
        for (const Provider provider : Provider::allCases()) {
            if (provider.supportsChat())
                list.append(ProviderClient(
                    provider, QStringLiteral("sk-fuzz-0123456789"), std::nullopt, session));
        }
        return list;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const ProviderClient &client = clients().at(data[0] % clients().size());
    const QByteArray body = fuzzInput(data + 1, size - 1);
    (void)ProviderClient::body(body);
    (void)ErrorAnswer::read(client.provider(), body);
    (void)ErrorAnswer::retryAfter(body.left(40));
    (void)client.redacted(QString::fromUtf8(body.left(400)));
    const ModelCatalog catalog = client.catalog(Json::parseObject(body).value_or(QJsonObject()));
    (void)ToolCapable::filter(catalog.models, client.provider(), catalog.tools);
    return 0;
}
