#pragma once

#include "WexaCore/Agent/AgentToolCall.h"

#include <QWidget>

class CallIcon;
class ThemedLabel;

// A tool call on one line: its state icon and its summary, in the danger text colour when it
// failed.
class CallStep : public QWidget
{
    Q_OBJECT

public:
    explicit CallStep(QWidget *parent = nullptr);

    void setCall(const AgentToolCall &call);
    CallIcon *icon() const { return m_icon; }
    ThemedLabel *summary() const { return m_summary; }

private:
    CallIcon *m_icon;
    ThemedLabel *m_summary;
};
