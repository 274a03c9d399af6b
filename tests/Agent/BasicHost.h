#pragma once

#include "WexaCore/Agent/AgentHost.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// A host that offers only what every host must: a library of real script files in a temporary
// folder, an open script with its values, builds, previews, export, the slicer, projects and
// commands, all kept in memory. Each call is recorded in `calls` as one line ("load <path>",
// "build", …) so tests see what the tools asked for and in which order.
class BasicHost : public AgentHost
{
public:
    // `library` holds the scripts, `store` the versions, trash, run store and exports.
    BasicHost(QString library, QString store);

    ModelService modelService() const override;
    std::optional<QString> openPath() const override;
    QCoro::Task<> load(QString path) override;
    void unload() override;
    void hide(const QString &path) override;
    void show(const QString &path) override;
    void forget(const QString &path) override;
    void checkForgettable(const QString &path) override;
    bool stage(const QString &text, const QString &path) override;
    ParamValues currentValues() const override;
    std::optional<QString> setParameter(const QString &name, const ParamValue &value) override;
    QCoro::Task<BuildReport> build(ToolCaller caller) override;
    QCoro::Task<QByteArray> previewImage(QString view) override;
    StatusReport statusReport() const override;
    QString exportBuild(const QString &format) override;
    SlicerReport sendToSlicer() override;
    QCoro::Task<QString> createProject(QString name, QString parent) override;
    QCoro::Task<QString> duplicateProject(QString source, QString name, QString parent) override;
    RunStore runStore() const override;
    QCoro::Task<QString> runCommand(QString command, QString folder, ToolCaller caller) override;
    bool webSearchEnabled() const override;

    // What the window holds; tests set these up and look at them afterwards.
    QString library;
    QString store;
    QStringList imported;
    QSet<QString> hidden;
    std::optional<QString> open;
    QString editorText;
    // The editor holds text the user typed and has not saved.
    bool userUnsaved = false;
    bool stagedByAgent = false;
    ParamValues values;
    QStringList parameterNames;
    // What setParameter answers: why a value set is not kept, when it is not.
    std::optional<QString> notKept;
    QString status = QStringLiteral("idle");
    QString log;
    // The size and triangle count of the current build; nothing before the first build.
    std::optional<QList<double>> built;
    qint64 triangles = 0;
    bool commandsAllowed = true;
    // Who asked, for each command and each write approval, in order.
    QList<ToolCaller::Kind> askers;
    bool searchEnabled = false;
    QStringList calls;
};
