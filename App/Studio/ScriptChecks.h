#pragma once

#include "WexaCore/Scripts/ScadFinding.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ScriptModel;
struct StudioTasks;

// The checks of the open script's text as the editor holds it: the local check off the main
// thread after a short pause in the edits, then OpenSCAD's parse check after a longer one, whose
// errors stand for the local findings on their lines. What they find for the text still held is
// told by `found`; a result for a text since changed is dropped. Main thread only.
class ScriptChecks : public QObject
{
    Q_OBJECT

public:
    static constexpr int checkDelayMs = 600;
    // The local check waits for a pause as short as the editor's before it paints its marks: a
    // check of the whole text on every key would keep a thread busy through a burst of typing,
    // and each key's work would share the machine with it.
    static constexpr int localCheckDelayMs = 120;

    // `script` holds the text checked; `locateOpenSCAD` names the executable of the parse
    // check, none leaving the local findings alone.
    ScriptChecks(const ScriptModel &script, StudioTasks &tasks,
        std::function<std::optional<QString>()> locateOpenSCAD, QObject *parent = nullptr);

    // Checks the text after its pause, dropping the checks of earlier text; they let go of the
    // text they were given at once, so an edit made next finds it unshared.
    void schedule();
    void stop();

Q_SIGNALS:
    void found(const QList<ScadFinding> &findings);

private:
    void startLocalCheck();
    QCoro::Task<> localCheckTask(TaskSlot::Ticket ticket);
    // Not in the coroutine above: GCC 12 mangles what a lambda inside a coroutine copies.
    void scheduleParseCheck(
        const QString &text, const QString &path, const QList<ScadFinding> &local);
    QCoro::Task<> checkTask(TaskSlot::Ticket ticket, QString program, QString text, QString path,
        QList<ScadFinding> local);

    const ScriptModel &m_script;
    StudioTasks &m_tasks;
    const std::function<std::optional<QString>()> m_locateOpenSCAD;
    QTimer m_checkTick;
    QTimer m_localCheckTick;
};
