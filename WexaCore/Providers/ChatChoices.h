#pragma once

#include "WexaCore/Providers/ChatChoice.h"
#include "WexaCore/Providers/ModelCatalog.h"
#include "WexaCore/Providers/Provider.h"

#include <QHash>
#include <QList>
#include <QSet>

// The chat's model picker: the tool-capable models of the configured providers, grouped by
// provider. The on-device model is never a chat choice.
namespace ChatChoices {

// Groups sorted by the provider's display name (plain code-point order); names within a group
// in the file-browser order. A provider without a catalogue or without a kept model gives no
// group.
QList<ChatChoice> groups(
    const QHash<Provider, ModelCatalog> &catalogs, const QSet<Provider> &configured);

} // namespace ChatChoices
