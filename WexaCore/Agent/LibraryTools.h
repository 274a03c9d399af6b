/*
 * Declares tools that share one signature, so a caller can treat them alike: JSON arguments go in
 * and a task that yields text comes out. Arguments, service and caller are taken by value, because
 * a coroutine that suspends can outlast the expression that started it, and a reference parameter
 * could dangle when it resumes. The host is a bare pointer, so it must stay alive until the task
 * has ended.
 */
#pragma once

#include "WexaCore/Agent/Tool.h"

// The tools on whole models and projects: list, inspect, open, close, hide, show, rewrite,
// trash, copy and create.
namespace AgentTools {

QCoro::Task<QString> listModels(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> inspectModel(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> loadModel(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> unloadModel(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> hideModel(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> showModel(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> replaceModel(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> deleteModel(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> duplicateProject(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);
QCoro::Task<QString> createProject(
    QJsonObject arguments, AgentHost *host, ModelService service, ToolCaller caller);

} // namespace AgentTools
