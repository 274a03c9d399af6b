#pragma once

#include "WexaCore/Providers/Provider.h"

#include <QString>

#include <optional>

// Where the user's API keys are kept, one per provider. Any thread may call a store.
class KeyStore
{
public:
    virtual ~KeyStore() = default;

    virtual std::optional<QString> key(Provider provider) const = 0;
    // Trims white space and line breaks; an empty key removes the entry.
    // Throws ProviderError (http, status 0) when the key cannot be kept.
    virtual void save(const QString &key, Provider provider) = 0;
    virtual void remove(Provider provider) = 0;

    // How a key may be shown: never whole. Long keys keep their first three and last four
    // characters ("sk-…9f3a"), short ones show only dots.
    static QString masked(const QString &key);
};
