#pragma once

#include "WexaCore/Agent/Tool.h"

// The tools that reach past the window's state: export, the slicer, shell commands and web
// search.
namespace AgentTools {

QCoro::Task<QString> exportModel(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> sendToSlicer(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> runCommand(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> webSearch(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);

} // namespace AgentTools
