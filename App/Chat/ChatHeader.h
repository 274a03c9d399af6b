#pragma once

#include <QWidget>

class BubbleAction;
class ElidedLabel;

// The top row of the chat pane: the name of the script whose chat shows ("Chat" without one)
// and the button that clears the conversation, shown while there is one to clear.
class ChatHeader : public QWidget
{
    Q_OBJECT

public:
    static inline const QString clearHelp = QStringLiteral("Clear this conversation");
    static inline const QString waitHelp = QStringLiteral("Wait for the answer to finish");

    explicit ChatHeader(QWidget *parent = nullptr);

    // The script's display name, or none for "Chat".
    void setTitle(const std::optional<QString> &script);
    // `canClear`: the thread has a message; `streaming`: a turn runs, so it cannot go yet.
    void setClear(bool canClear, bool streaming);

    ElidedLabel *title() const { return m_title; }
    BubbleAction *clearButton() const { return m_clear; }

Q_SIGNALS:
    void clearRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ElidedLabel *m_title;
    BubbleAction *m_clear;
};
