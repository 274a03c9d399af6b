#pragma once

#include "WexaCore/Agent/AgentToolCall.h"

#include <QWidget>

class Spinner;
class SymbolLabel;

// The state of a tool call in a column 14 pixels wide: a small spinner while it runs, a green
// check once it answered, a red triangle when it failed. The transcript's rows and the step list
// both show it.
class CallIcon : public QWidget
{
    Q_OBJECT

public:
    enum class State { running, done, failed };

    explicit CallIcon(QWidget *parent = nullptr);

    void setCall(const AgentToolCall &call);
    State state() const { return m_state; }

    static State stateOf(const AgentToolCall &call);

private:
    State m_state = State::running;
    Spinner *m_spinner;
    SymbolLabel *m_done;
    SymbolLabel *m_failed;
};
