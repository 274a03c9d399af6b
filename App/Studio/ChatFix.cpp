// The window's request that the agent fix a failing build, sent as if the user had typed it.

#include "App/Studio/AgentChatModel.h"

#include "App/Studio/Studio.h"

#include "WexaCore/Agent/FixRequest.h"

#include <QFileInfo>

void AgentChatModel::askAgentToFix(const QList<ScadFinding> &findings, ProvidersModel &providers)
{
    const std::optional<QString> &script = m_studio.scriptModel().script();
    const std::optional<QString> name
        = script ? std::optional<QString>(QFileInfo(*script).fileName()) : std::nullopt;
    setDraft(FixRequest::message(name, findings, m_studio.builds().log(), FixRequest::tailLines));
    send(m_studio.host(), providers);
}
