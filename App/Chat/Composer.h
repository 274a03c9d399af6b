#pragma once

#include "WexaCore/Agent/AgentAttachment.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class CircleButton;
class MessageField;
class QHBoxLayout;

// The message box at the foot of the chat: the chips of the files waiting to go with the next
// message, the attach button, the text field and the send button, which turns into a stop button
// while a turn runs. Files dropped onto the box are offered to attach. It keeps nothing: the text,
// the attachments and the flags come in from the pane and every wish goes out as a signal.
class Composer : public QWidget
{
    Q_OBJECT

public:
    explicit Composer(QWidget *parent = nullptr);

    // Leaves the field alone when the text is already this, so the cursor stays where it is.
    void setDraft(const QString &draft);
    QString draft() const;
    void setAttachments(const QList<AgentAttachment> &attachments);
    void setCanSend(bool canSend);
    void setCanAttach(bool canAttach);
    void setStreaming(bool streaming);
    void focusField();
    bool fieldHasFocus() const;

Q_SIGNALS:
    void draftEdited(const QString &draft);
    void attachRequested();
    // The local paths of every file dropped at once; only while files may be attached.
    void dropped(const QStringList &files);
    void detachRequested(const AgentAttachment &attachment);
    void sendRequested();
    void stopRequested();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void followAttach();
    void followSend();
    void pressSend();

    QList<AgentAttachment> m_attachments;
    bool m_canSend = false;
    bool m_canAttach = false;
    bool m_streaming = false;
    QWidget *m_chips;
    QHBoxLayout *m_chipRow;
    CircleButton *m_attach;
    MessageField *m_field;
    CircleButton *m_send;
};
