#pragma once

#include "WexaCore/Agent/Tool.h"

// The tools that set values, build, run batches, read the status and the kept builds.
namespace AgentTools {

QCoro::Task<QString> listBuilds(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> setNote(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> setParameter(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> build(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> batchBuild(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> status(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);

} // namespace AgentTools
