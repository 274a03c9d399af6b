#pragma once

#include "WexaCore/Agent/AgentToolCall.h"

#include <QWidget>

class CallIcon;
class ThemedLabel;

// A tool call on one line: its state icon and its summary, in the danger text colour when it
// failed, cut with an ellipsis where the row ends.
class CallStep : public QWidget
{
    Q_OBJECT

public:
    explicit CallStep(QWidget *parent = nullptr);

    void setCall(const AgentToolCall &call);
    CallIcon *icon() const { return m_icon; }
    ThemedLabel *summary() const { return m_summary; }
    // The whole summary, however much of it fits.
    const QString &text() const { return m_text; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void elide();

    CallIcon *m_icon;
    ThemedLabel *m_summary;
    QString m_text;
};
