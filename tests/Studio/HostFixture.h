#pragma once

// The window model as the agent's host over a temporary home: a library of two real projects,
// the real OpenSCAD, and a way to follow one asynchronous host call while the test acts on the
// window meanwhile.

#include "StudioFixture.h"

#include "WexaCore/Agent/ToolDispatch.h"
#include "WexaCore/Scripts/ScriptSettings.h"
#include "WexaCore/Support/Error.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace HostTest {

// What a call ended with, once it ended: its value or the sentence of its failure.
template <typename T> struct Pending
{
    std::optional<T> value;
    std::optional<QString> error;

    bool done() const { return value || error; }
};

template <typename T> QCoro::Task<> follow(QCoro::Task<T> task, std::shared_ptr<Pending<T>> pending)
{
    try {
        T value = co_await std::move(task);
        pending->value = std::move(value);
    } catch (const TolvanError &error) {
        pending->error = error.message();
    } catch (const std::exception &error) {
        pending->error = QString::fromUtf8(error.what());
    }
}

inline QCoro::Task<bool> ended(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// Starts the call; it runs as far as its first wait before this returns.
template <typename T> std::shared_ptr<Pending<T>> start(QCoro::Task<T> task)
{
    auto pending = std::make_shared<Pending<T>>();
    follow(std::move(task), pending);
    return pending;
}

inline std::shared_ptr<Pending<bool>> start(QCoro::Task<> task)
{
    return start(ended(std::move(task)));
}

template <typename T> bool finished(const std::shared_ptr<Pending<T>> &pending)
{
    return QTest::qWaitFor([&] { return pending->done(); }, StudioTest::buildWaitMs);
}

// The sentence a call failed with, "(it succeeded)" when it did not fail, or "(it never ended)".
template <typename T> QString failure(const std::shared_ptr<Pending<T>> &pending)
{
    if (!finished(pending))
        return QStringLiteral("(it never ended)");
    return pending->error.value_or(QStringLiteral("(it succeeded)"));
}

// The agent's write_file, applied, of a file in a project of the library, as the chat and MCP
// clients call it on the window; the file's own folder is the one the tool is given. With
// "replace_model" the script is named by its path, as that tool takes it.
inline std::shared_ptr<Pending<QString>> rewrite(Studio &studio, const QString &file,
    const QString &text, ToolCaller caller = {}, const QString &tool = QStringLiteral("write_file"))
{
    QJsonObject arguments {
        {QStringLiteral("text"), text},
        {QStringLiteral("apply"), true},
    };
    if (tool == QLatin1String("replace_model")) {
        arguments.insert(QStringLiteral("path"), file);
    } else {
        arguments.insert(QStringLiteral("folder"), QFileInfo(file).absolutePath());
        arguments.insert(QStringLiteral("path"), QFileInfo(file).fileName());
    }
    return start(AgentTools::call(tool, arguments, &studio.host(), std::move(caller)));
}

// The editing switch the script's values file holds, read from the file itself: null when the
// file or the key is missing.
inline QJsonValue storedEditable(const QString &script)
{
    return QJsonDocument::fromJson(StudioTest::Home::contents(ScriptSettings::url(script)))
        .object()
        .value(QStringLiteral("editable"));
}

// The refusal the agent reads when the user keeps a main.scad read only.
inline const QString keptMainReadOnly
    = QStringLiteral("The user kept main.scad read only, so nothing was written. Ask them to "
                     "make it writable on the stage if they want the change.");

// A home whose library holds the projects Box and Lid, the window model started over it.
struct World
{
    StudioTest::Home home;
    QString box;
    QString lid;
    std::unique_ptr<Studio> studio;

    explicit World(const QString &program = StudioTest::openscad)
    {
        home.skipSamples();
        box = home.project(QStringLiteral("Box"), StudioTest::boxScript());
        lid = home.project(QStringLiteral("Lid"), StudioTest::boxScript(40));
        home.defaults().setStringList(QStringLiteral("imported"), {box, lid});
        studio = home.start(program);
    }

    WindowHost &host() { return studio->host(); }
    // The folder the library makes projects in.
    QString library() const { return home.path(QStringLiteral("Documents/Tolvan")); }
};

} // namespace HostTest
