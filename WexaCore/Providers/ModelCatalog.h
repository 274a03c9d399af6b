#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// A provider's model list as read from it.
struct ModelCatalog
{
    // Names as the provider writes them, sorted by code point; duplicates stay.
    QStringList models;
    // Lower-case names of the models the provider's own list marks as able to call tools;
    // filled only for Ollama and OpenRouter.
    QSet<QString> tools;

    friend bool operator==(const ModelCatalog &, const ModelCatalog &) = default;
};
