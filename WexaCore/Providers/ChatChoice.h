#pragma once

#include "WexaCore/Providers/Provider.h"

#include <QStringList>

// One group of the chat's model picker.
struct ChatChoice
{
    Provider provider;
    // In display order.
    QStringList models;

    friend bool operator==(const ChatChoice &, const ChatChoice &) = default;
};
