#pragma once

#include "WexaCore/Agent/ToolAnswer.h"
#include "WexaCore/Agent/ToolCaller.h"

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

class AgentHost;

// The one road into the tools, from the in-window chat and from the MCP server alike. A call
// runs on the main thread against the host, which must outlive it; its failures are thrown
// (ModelError with a sentence for the agent, or the host's and the services' own errors) and
// the caller turns them into the tool's failed result.
namespace AgentTools {

// Runs the tool of that name (exact, case-sensitive) for the caller and answers its text; an
// unknown name is refused with the list of the catalogue's names.
QCoro::Task<QString> call(QString name, QJsonObject arguments, AgentHost *host, ToolCaller caller);

// The same, with the picture that screenshot and read_image attach; every other tool answers
// call()'s text and no picture.
QCoro::Task<ToolAnswer> callWithImage(
    QString name, QJsonObject arguments, AgentHost *host, ToolCaller caller);

} // namespace AgentTools
