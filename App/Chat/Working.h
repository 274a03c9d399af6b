#pragma once

#include "WexaCore/Agent/AgentToolCall.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;
class RowButton;
class SymbolLabel;
class ThemedLabel;

// The live step list at the foot of the transcript while a turn runs: a spinner, what the agent
// is doing now and the time since this view was made, and, opened, every tool call of the turn.
// Its clock is its own: the pane makes a fresh view for each turn, so it starts at 0:00.
class Working : public QWidget
{
    Q_OBJECT

public:
    explicit Working(QWidget *parent = nullptr);

    void setSteps(const QList<AgentToolCall> &steps);
    void setPhase(const std::optional<QString> &phase);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }

    // The newest running call's summary, else the phase, else "Waiting for the model…".
    static QString status(const QList<AgentToolCall> &steps, const std::optional<QString> &phase);
    // Whole minutes, a colon and two digits of seconds: "0:07", "1:05", "12:40".
    static QString elapsedText(qint64 seconds);

Q_SIGNALS:
    // The head row was clicked; the pane flips its flag and calls setExpanded.
    void toggled();

private:
    void follow();
    void fillList();
    void tick();

    QList<AgentToolCall> m_steps;
    std::optional<QString> m_phase;
    bool m_expanded = false;
    QElapsedTimer m_started;
    QTimer m_clock;
    RowButton *m_button;
    ThemedLabel *m_status;
    ThemedLabel *m_elapsed;
    SymbolLabel *m_chevron;
    QWidget *m_list;
    QVBoxLayout *m_rows;
};
