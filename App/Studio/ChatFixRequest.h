#pragma once

#include "WexaCore/Scripts/ScadFinding.h"

#include <QList>

class AgentChatModel;
class BuildsModel;
class ScriptModel;

// The window's request that the agent fix the open script's failing build, sent on the chat as
// if the user had typed it: the script's name, the errors the view showed and the end of the
// build log. Main thread only; the members it is given must outlive it.
class ChatFixRequest
{
public:
    ChatFixRequest(AgentChatModel &chat, const ScriptModel &script, const BuildsModel &builds);

    // Puts the request into the message box and sends it; while a turn runs the request only
    // waits in the message box. `findings`: those the asking view showed (the checks', or the
    // build log's, BuildsModel::logFindings()); the log is quoted here, not parsed again.
    void ask(const QList<ScadFinding> &findings);

private:
    AgentChatModel &m_chat;
    const ScriptModel &m_script;
    const BuildsModel &m_builds;
};
