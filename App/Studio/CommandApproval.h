#pragma once

#include "App/Studio/CommandRequest.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The agent's shell commands that wait for the user: one request is shown at a time, the agent
// waits for its answer, and the approval sheet gives it. Main thread only.
class CommandApproval : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<CommandRequest> pendingCommand READ pendingCommand NOTIFY
            pendingCommandChanged)

public:
    // How often a request looks again whether the one shown has been answered.
    static constexpr int waitStepMs = 150;

    explicit CommandApproval(QObject *parent = nullptr);

    // The request the approval sheet shows; none when no request waits.
    const std::optional<CommandRequest> &pendingCommand() const { return m_pending; }

    // Shows the command once no other request is shown, and gives the user's answer: true to
    // run it. False at once when this object goes while the request waits to be shown; a request
    // shown when it goes is never answered.
    QCoro::Task<bool> askToRun(QString command, QString folder);
    // The user's answer to the shown request: the request is closed first, then the waiting
    // agent gets the answer. Without a waiting request it only closes the sheet.
    void answerCommand(bool run);

Q_SIGNALS:
    void pendingCommandChanged();

private:
    std::optional<CommandRequest> m_pending;
    std::function<void(bool)> m_answer;
};
