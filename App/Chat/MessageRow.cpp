/*
 * Shows one chat message as a bubble above a row of buttons. The constructor builds the bubble by
 * role: a user's text and attachments are filled in there once, and follow() later touches only
 * the buttons. An assistant's bubble starts empty, and follow() brings its note, text and call
 * rows in line with the message, replacing widgets only where something differs. Between those
 * calls append() adds streamed text directly, and the length shown tells followText() how much is
 * still missing. Clicks leave as signals carrying the id of the message or call.
 */
#include "App/Chat/MessageRow.h"

#include "App/Chat/BubbleAction.h"
#include "App/Chat/MessageText.h"
#include "App/Chat/ToolRow.h"
#include "App/Theme/ElidedLabel.h"
#include "App/Theme/SelectableText.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A user's bubble: only as wide as its content, on the hover surface with round corners.
class UserBubble : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        // The colour is resolved at every paint, so a repaint after a change of appearance needs
        // no stored colour to be renewed.
        painter.fillPath(shape, Theme::Colors::surfaceHover.resolved());
    }
};

// The line is made without a parent; the bubble's layout adopts it when it is added. Eliding in
// the middle keeps both the start of the name and its extension readable.
QWidget *attachmentLine(const AgentAttachment &attachment)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new SymbolLabel(attachment.kind == AgentAttachment::Kind::image
            ? QStringLiteral("photo")
            : QStringLiteral("doc.text"),
        Theme::Colors::textMuted, Theme::Fonts::xs()));
    auto *name = new ElidedLabel(Qt::ElideMiddle);
    name->setFont(Theme::Fonts::xs());
    name->setColour(Theme::Colors::textMuted);
    name->setText(attachment.name);
    row->addWidget(name, 1);
    return line;
}

} // namespace

MessageRow::MessageRow(const AgentMessage &message, QWidget *parent)
    : QWidget(parent)
    , m_id(message.id)
    , m_role(message.role)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (m_role == AgentMessage::Role::user)
        makeUserBubble(message, column);
    else
        makeAssistantBubble(column);

    m_actions = new QWidget(this);
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 4, 0);
    actions->setSpacing(4);
    actions->addStretch(1);
    // Only a user's message gets a replay button. For an assistant's message m_replay stays null,
    // which followActions() has to check and callers of replayButton() must expect.
    if (m_role == AgentMessage::Role::user) {
        m_replay = new BubbleAction(QStringLiteral("arrow.clockwise"), replayHelp, m_actions);
        m_replay->setObjectName(QStringLiteral("replay"));
        connect(m_replay, &BubbleAction::clicked, this, [this] { Q_EMIT replayRequested(m_id); });
        actions->addWidget(m_replay);
    }
    m_copy = new BubbleAction(QStringLiteral("doc.on.doc"), copyHelp, m_actions);
    m_copy->setObjectName(QStringLiteral("copy"));
    connect(m_copy, &BubbleAction::clicked, this, [this] { Q_EMIT copyRequested(m_id); });
    actions->addWidget(m_copy);
    column->addWidget(m_actions);
}

void MessageRow::makeUserBubble(const AgentMessage &message, QVBoxLayout *column)
{
    auto *bubble = new UserBubble(this);
    bubble->setObjectName(QStringLiteral("bubble"));
    // Maximum makes the size hint the upper limit, so the bubble does not grow past its content
    // even though the row offers it the whole width.
    bubble->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_bubble = new QVBoxLayout(bubble);
    m_bubble->setContentsMargins(12, 8, 12, 8);
    m_bubble->setSpacing(8);
    m_text = new MessageText(Theme::Colors::text, Theme::Fonts::base(), true);
    m_text->setText(message.text);
    m_bubble->addWidget(m_text);
    for (const AgentAttachment &attachment : message.attachments)
        m_bubble->addWidget(attachmentLine(attachment));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(bubble, 1);
    row->addStretch(0);
    column->addLayout(row);
}

void MessageRow::makeAssistantBubble(QVBoxLayout *column)
{
    auto *bubble = new QWidget(this);
    bubble->setObjectName(QStringLiteral("bubble"));
    m_bubble = new QVBoxLayout(bubble);
    m_bubble->setContentsMargins(0, 0, 0, 0);
    m_bubble->setSpacing(8);
    m_text = new MessageText(Theme::Colors::text, Theme::Fonts::base());
    // Hidden until there is text, so a message with only a note or calls shows no blank line and
    // no extra spacing.
    m_text->hide();
    m_bubble->addWidget(m_text);
    column->addWidget(bubble);
}

void MessageRow::follow(const AgentMessage &message, const Look &look)
{
    // A user's bubble was completed in the constructor, so a later change to that message's text
    // or attachments is not shown by this call.
    if (m_role == AgentMessage::Role::assistant) {
        followNote(message);
        followText(message.text);
        followCalls(message, look);
    }
    followActions(look);
}

void MessageRow::append(const QString &piece)
{
    // The piece must be the text that comes right after what is shown, since followText() later
    // compares lengths only. A follow() with the text grown by just this piece then adds nothing
    // twice.
    m_text->append(piece);
    m_text->setVisible(m_text->length() > 0);
    // The same rule as in followActions() for an assistant's message: the copy button appears with
    // the first text.
    m_actions->setVisible(m_text->length() > 0);
}

void MessageRow::followNote(const AgentMessage &message)
{
    // follow() may run many times while the note stays the same; leaving early keeps the widget,
    // and with it any selection the user made in an error.
    if (message.note == m_noteText && message.isError == m_noteIsError)
        return;
    m_noteText = message.note;
    m_noteIsError = message.isError;
    // Deleting the widget also takes it out of the layout. The pointer is cleared at once because
    // note() hands it out and the message may have no new note.
    delete m_note;
    m_note = nullptr;
    if (!message.note)
        return;
    if (message.isError) {
        m_note = new QWidget;
        auto *row = new QHBoxLayout(m_note);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                           Theme::Colors::dangerText, Theme::Fonts::sm()),
            0, Qt::AlignTop);
        auto *text = new SelectableText(Theme::Colors::dangerText, Theme::Fonts::sm());
        text->setWordWrap(true);
        text->setText(*message.note);
        row->addWidget(text, 1);
    } else {
        auto *text = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm());
        text->setWordWrap(true);
        text->setText(*message.note);
        m_note = text;
    }
    m_note->setObjectName(QStringLiteral("note"));
    // Position 0 keeps the note above the text even when it arrives late; the call rows are added
    // at the end, below the text.
    m_bubble->insertWidget(0, m_note);
}

void MessageRow::followText(const QString &text)
{
    // A message's text only grows while its turn runs; anything else is shown anew.
    if (text.size() > m_text->length())
        m_text->append(text.mid(m_text->length()));
    else if (text.size() < m_text->length())
        m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
}

void MessageRow::followCalls(const AgentMessage &message, const Look &look)
{
    // Hidden calls count as none wanted, so rows already there are deleted below and built again
    // once the calls may show.
    const qsizetype wanted = look.hidesCalls ? 0 : message.calls.size();
    bool same = wanted == m_calls.size();
    // The rows are reused only if the number and the order of the ids match. Rows a, b against
    // calls a, b, c differ in number, so all three are built anew.
    for (qsizetype at = 0; same && at < wanted; ++at)
        same = m_calls.at(at)->call().id == message.calls.at(at).id;
    if (!same) {
        qDeleteAll(m_calls);
        m_calls.clear();
        for (qsizetype at = 0; at < wanted; ++at) {
            auto *row = new ToolRow;
            // The id is copied into the connection because the message is only borrowed for this
            // call, while the row may be clicked long after.
            const QString id = message.calls.at(at).id;
            connect(row, &ToolRow::toggled, this, [this, id] { Q_EMIT callToggled(id); });
            m_bubble->addWidget(row);
            m_calls.append(row);
        }
    }
    // Kept and new rows alike take the call's present state here. Whether a row is open comes from
    // the look, so it survives a rebuild.
    for (qsizetype at = 0; at < wanted; ++at) {
        m_calls.at(at)->setCall(message.calls.at(at));
        m_calls.at(at)->setExpanded(look.expanded.contains(message.calls.at(at).id));
    }
}

void MessageRow::followActions(const Look &look)
{
    m_actions->setVisible(m_role == AgentMessage::Role::user || m_text->length() > 0);
    // Asking again is blocked while a turn runs; copying stays possible.
    if (m_replay)
        m_replay->setEnabled(!look.streaming);
    if (look.copied)
        m_copy->setFace(QStringLiteral("checkmark"), copiedHelp);
    else
        m_copy->setFace(QStringLiteral("doc.on.doc"), copyHelp);
}
