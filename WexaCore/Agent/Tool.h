#pragma once

#include "WexaCore/Agent/ModelService.h"

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

class AgentHost;

namespace AgentTools {

// One tool as the dispatcher runs it: the call's arguments, the host, and the host's model file
// service taken once for the whole call. Answers the result text or throws.
using Tool = QCoro::Task<QString> (*)(QJsonObject arguments, AgentHost *host, ModelService service);

} // namespace AgentTools
