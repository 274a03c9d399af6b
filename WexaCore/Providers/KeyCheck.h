#pragma once

#include "WexaCore/Providers/ModelCatalog.h"

#include <QString>

#include <variant>

// How a key was proved to work, and the models the check learned.
struct KeyCheck
{
    // The key was proved by a one-word chat: the model that answered and its answer, cut to
    // its first maxAnswer characters.
    struct Chat
    {
        QString model;
        QString answer;
        friend bool operator==(const Chat &, const Chat &) = default;
    };
    // The key was proved by reading the model list.
    struct ModelList
    {
        friend bool operator==(const ModelList &, const ModelList &) = default;
    };

    std::variant<Chat, ModelList> how;
    ModelCatalog catalog;

    static constexpr qsizetype maxAnswer = 80;

    friend bool operator==(const KeyCheck &, const KeyCheck &) = default;
};
