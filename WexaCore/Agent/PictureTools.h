#pragma once

#include "WexaCore/Agent/Screenshot.h"
#include "WexaCore/Agent/Tool.h"
#include "WexaCore/Agent/ToolAnswer.h"

// The agent's eyes: the current build rendered from a view, and a picture file of the project.
namespace AgentTools {

// The view from the arguments ("iso" unless a text), refused unless one of views(), rendered
// by the host.
QCoro::Task<Screenshot> screenshot(QJsonObject arguments, AgentHost *host);
// A picture file inside the project, prepared for a model.
ToolAnswer loadImage(const QJsonObject &arguments, const AgentHost &host);

QCoro::Task<QString> screenshotTool(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> readImage(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);

} // namespace AgentTools
