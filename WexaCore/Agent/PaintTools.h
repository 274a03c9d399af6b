#pragma once

#include "WexaCore/Agent/Tool.h"

// The tools that colour the current build by hand.
namespace AgentTools {

QCoro::Task<QString> paintReport(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> paint(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> erasePaint(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);

} // namespace AgentTools
