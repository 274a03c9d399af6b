#pragma once

#include "WexaCore/Agent/AgentToolCall.h"

#include <QWidget>

class CallStep;
class RowButton;
class SymbolLabel;
class ToolDetail;

// One tool call of an assistant message: its state and one-line summary on a row that opens, once
// the call has an answer, a box with the exact call and the answer. The row keeps no open state
// of its own: the pane records which calls are open and calls setExpanded.
class ToolRow : public QWidget
{
    Q_OBJECT

public:
    explicit ToolRow(QWidget *parent = nullptr);

    // Updates the row in place, so an answer arriving for an opened call shows its box at once.
    void setCall(const AgentToolCall &call);
    void setExpanded(bool expanded);
    const AgentToolCall &call() const { return m_call; }
    bool isExpanded() const { return m_expanded; }

Q_SIGNALS:
    // The row was clicked; the pane flips its record of this call and calls setExpanded.
    void toggled();

private:
    void follow();

    AgentToolCall m_call;
    bool m_expanded = false;
    RowButton *m_button;
    CallStep *m_step;
    SymbolLabel *m_chevron;
    ToolDetail *m_detail;
};
