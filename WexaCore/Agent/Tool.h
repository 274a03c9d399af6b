#pragma once

#include "WexaCore/Agent/ModelService.h"
#include "WexaCore/Agent/ToolCaller.h"

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

class AgentHost;

namespace AgentTools {

// One tool as the dispatcher runs it: the call's arguments, the host, the host's model file
// service taken once for the whole call, and who asked, which the tools that ask the user pass
// on. Answers the result text or throws.
using Tool = QCoro::Task<QString> (*)(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);

} // namespace AgentTools
