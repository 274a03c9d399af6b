/*
 * Composes one message from the script model and the builds model, both only read, and leaves it
 * as the chat's draft before the chat sends it.
 */
#include "App/Studio/ChatFixRequest.h"

#include "App/Studio/AgentChatModel.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/ScriptModel.h"

#include "WexaCore/Agent/FixRequest.h"

#include <QFileInfo>

ChatFixRequest::ChatFixRequest(
    AgentChatModel &chat, const ScriptModel &script, const BuildsModel &builds)
    : m_chat(chat)
    , m_script(script)
    , m_builds(builds)
{ }

void ChatFixRequest::ask(const QList<ScadFinding> &findings)
{
    const std::optional<QString> &script = m_script.script();
    // Only the file name goes into the message, not its folder; with no script open there is no
    // name.
    const std::optional<QString> name
        = script ? std::optional<QString>(QFileInfo(*script).fileName()) : std::nullopt;
    m_chat.setDraft(FixRequest::message(name, findings, m_builds.log(), FixRequest::tailLines));
    m_chat.send();
}
