/*
 * Lays out the chips of the attached files above the attach button, the text field and the send
 * button, and turns clicks, Return and file drops into signals; it calls no model itself. What is
 * allowed comes in through the setters, which store it in flags, and followAttach and followSend
 * set up the buttons from those. The flags are checked again where an action starts, because
 * Return and drops do not pass through the buttons.
 */
#include "App/Chat/Composer.h"

#include "App/Chat/AttachmentChip.h"
#include "App/Chat/CircleButton.h"
#include "App/Chat/MessageField.h"
#include "App/Theme/Accent.h"
#include "App/Theme/Theme.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The local files a drag carries, in their order; other URLs are not files to attach.
QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

// The closure holds a reference to the colour, so what is passed must live as long as the button
// uses it. It is resolved at each paint, which lets a button follow a change of appearance without
// a new setFace.
CircleButton::Colour token(const Theme::Colour &colour)
{
    return [&colour] { return colour.resolved(); };
}

} // namespace

Composer::Composer(QWidget *parent)
    : QWidget(parent)
    , m_chips(new QWidget)
    , m_chipRow(new QHBoxLayout(m_chips))
    , m_attach(new CircleButton)
    , m_field(new MessageField)
    , m_send(new CircleButton)
{
    setAcceptDrops(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(4);
    column->addWidget(m_chips);
    auto *input = new QHBoxLayout;
    input->setSpacing(8);
    input->addWidget(m_attach, 0, Qt::AlignBottom);
    input->addWidget(m_field, 1, Qt::AlignBottom);
    input->addWidget(m_send, 0, Qt::AlignBottom);
    column->addLayout(input);

    m_attach->setObjectName(QStringLiteral("attach"));
    m_send->setObjectName(QStringLiteral("send"));
    connect(m_attach, &CircleButton::clicked, this, &Composer::attachRequested);
    connect(m_send, &CircleButton::clicked, this, &Composer::pressSend);
    connect(m_field, &MessageField::edited, this, &Composer::draftEdited);
    // Return sends but never stops: while a turn runs it does nothing here, whereas the button
    // then stops the turn.
    connect(m_field, &MessageField::returnPressed, this, [this] {
        if (m_canSend && !m_streaming)
            Q_EMIT sendRequested();
    });
    setAttachments({});
    followAttach();
    followSend();
}

void Composer::setDraft(const QString &draft)
{
    m_field->setText(draft);
}

QString Composer::draft() const
{
    return m_field->text();
}

void Composer::setAttachments(const QList<AgentAttachment> &attachments)
{
    // After the first run the row ends in a stretch, so a count of zero means it was never filled.
    // That lets the constructor's empty list through, though it equals m_attachments, and hides
    // the chip area. Later equal lists leave the chips in place, so a refresh for a changed draft
    // does not rebuild them.
    if (attachments == m_attachments && m_chipRow->count() > 0)
        return;
    m_attachments = attachments;
    while (QLayoutItem *item = m_chipRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const AgentAttachment &attachment : attachments) {
        auto *chip = new AttachmentChip(attachment);
        connect(chip, &AttachmentChip::detachRequested, this, &Composer::detachRequested);
        m_chipRow->addWidget(chip);
    }
    m_chipRow->addStretch(1);
    m_chips->setVisible(!attachments.isEmpty());
}

void Composer::setCanSend(bool canSend)
{
    m_canSend = canSend;
    followSend();
}

void Composer::setCanAttach(bool canAttach)
{
    m_canAttach = canAttach;
    followAttach();
}

void Composer::setStreaming(bool streaming)
{
    m_streaming = streaming;
    followSend();
}

void Composer::focusField()
{
    m_field->editor()->setFocus(Qt::OtherFocusReason);
}

bool Composer::fieldHasFocus() const
{
    return m_field->editorHasFocus();
}

void Composer::followAttach()
{
    m_attach->setEnabled(m_canAttach);
    m_attach->setToolTip(m_canAttach ? QStringLiteral("Attach a picture or a file")
                                     : QStringLiteral("Open a project to attach a file"));
    m_attach->setFace(QStringLiteral("plus"), token(Theme::Colors::surfaceActive),
        token(m_canAttach ? Theme::Colors::textMuted : Theme::Colors::textSubtle));
}

// While a turn runs the button means stop and is enabled whatever m_canSend says, so the turn can
// be stopped even when nothing could be sent.
void Composer::followSend()
{
    if (m_streaming) {
        m_send->setEnabled(true);
        m_send->setToolTip(QStringLiteral("Stop the agent"));
        m_send->setFace(QStringLiteral("stop.fill"), token(Theme::Colors::danger),
            token(Theme::Colors::dangerFg));
        return;
    }
    m_send->setEnabled(m_canSend);
    m_send->setToolTip(QStringLiteral("Send (Return). Shift-Return for a new line"));
    if (m_canSend)
        m_send->setFace(
            QStringLiteral("arrow.up"), [] { return Theme::accent(); },
            [] { return Accent::fg(Theme::accent()); });
    else
        m_send->setFace(QStringLiteral("arrow.up"), token(Theme::Colors::surfaceActive),
            token(Theme::Colors::textSubtle));
}

// Tests the flags in the same order as followSend, so a press does what the button's face shows.
void Composer::pressSend()
{
    if (m_streaming)
        Q_EMIT stopRequested();
    else if (m_canSend)
        Q_EMIT sendRequested();
}

void Composer::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_canAttach && !localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

// Each move is judged anew, since m_canAttach can change while the drag is over the widget.
void Composer::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_canAttach && !localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void Composer::dropEvent(QDropEvent *event)
{
    // A drop of one web link and two local files emits the two paths; web links alone leave the
    // list empty and the drop is ignored.
    const QStringList files = localFiles(event->mimeData());
    if (!m_canAttach || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT dropped(files);
}
