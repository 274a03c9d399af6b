#pragma once

#include "WexaCore/Support/TaskSlot.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The --version check of the OpenSCAD a settings view shows. Only the newest check counts: the
// late answer of an earlier one, for a program chosen before, is dropped. Main thread only; the
// run itself waits off it.
class VersionCheck : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Asks the program for its version; none forgets what an earlier check found.
    void start(const std::optional<QString> &binary);

    bool running() const { return m_task.isRunning(); }
    // Whether the newest check came back, with a version or without one.
    bool attempted() const { return m_attempted; }
    const std::optional<QString> &version() const { return m_version; }
    // The slot of the checks: a replaced check's ended() comes once its answer was dropped.
    const TaskSlot &task() const { return m_task; }

Q_SIGNALS:
    void changed();
    // The newest check of `binary` came back; version() holds its answer.
    void answered(const QString &binary);

private:
    QCoro::Task<> ask(TaskSlot::Ticket ticket, QString binary);

    std::optional<QString> m_version;
    bool m_attempted = false;
    TaskSlot m_task;
};
