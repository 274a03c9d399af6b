#pragma once

#include "WexaCore/Agent/AgentAttachment.h"

#include <QWidget>

class ThemedLabel;

// One file waiting to go with the next message: a picture or document symbol, its name cut in the
// middle to at most 110 pixels, and a button to take it back.
class AttachmentChip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxNameWidth = 110;

    explicit AttachmentChip(const AgentAttachment &attachment, QWidget *parent = nullptr);

    const AgentAttachment &attachment() const { return m_attachment; }
    // The name as shown, shortened in the middle when it is too wide.
    QString shownName() const;

Q_SIGNALS:
    void detachRequested(const AgentAttachment &attachment);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    AgentAttachment m_attachment;
    ThemedLabel *m_name;
};
