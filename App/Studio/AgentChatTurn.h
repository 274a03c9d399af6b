#pragma once

#include "App/Studio/AgentChatModel.h"

#include "WexaCore/Agent/AgentLoop.h"
#include "WexaCore/Agent/ToolCaller.h"
#include "WexaCore/Providers/ChatTurn.h"
#include "WexaCore/Providers/ProviderClient.h"

#include <memory>

// What a turn keeps for its whole life from the moment it was sent: its place in the turn slot,
// the thread it writes into, the chosen model and its client, the system prompt, the pictures of
// the new message, and the loop. The turn's cancel flag is the one its tools ask the user with,
// so a stopped turn withdraws its questions and ends its commands.
struct AgentChatModel::Turn
{
    TaskSlot::Ticket ticket;
    QString key;
    Provider provider;
    QString model;
    ProviderClient client;
    QString system;
    QList<ChatTurn> images;
    ToolCaller caller;
    std::unique_ptr<AgentLoop> loop;
};
