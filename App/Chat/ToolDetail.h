#pragma once

#include "WexaCore/Agent/AgentToolCall.h"

#include <QWidget>

class QLabel;
class SelectableText;
class ThemedLabel;

// The open box under a finished tool row: the call as it was made (name, a blank, the arguments
// JSON) and the tool's whole answer, which the user can select and copy.
class ToolDetail : public QWidget
{
    Q_OBJECT

public:
    explicit ToolDetail(QWidget *parent = nullptr);

    void setCall(const AgentToolCall &call);
    ThemedLabel *callLine() const { return m_callLine; }
    SelectableText *result() const { return m_result; }

    // "name {arguments}": the call line's text.
    static QString callText(const AgentToolCall &call);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemedLabel *m_callLine;
    SelectableText *m_result;
};
