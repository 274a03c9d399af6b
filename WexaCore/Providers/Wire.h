#pragma once

#include "WexaCore/Providers/ChatTurn.h"
#include "WexaCore/Providers/Provider.h"
#include "WexaCore/Providers/ToolSpec.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <optional>

// One provider-neutral chat request turned into what a provider's HTTP API expects: the URL,
// the header fields and the JSON body, for the three wire shapes. Pure functions, no state.
namespace Wire {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Throws ProviderError::badURL for the on-device model and for a base that is no URL.
QUrl url(Provider provider, const QUrl &base, const QString &model, bool stream);
// Starts with Content-Type; the key goes into a header, never into the URL.
// Throws ProviderError::noKey when the provider needs a key and has none (or an empty one).
Headers headers(Provider provider, const std::optional<QString> &key);
// Compact JSON with sorted keys. Throws ProviderError::badURL for the on-device model.
QByteArray body(Provider provider, const QString &model, const QList<ChatTurn> &turns,
    const QList<ToolSpec> &tools, bool stream, std::optional<int> maxOutput);

} // namespace Wire
