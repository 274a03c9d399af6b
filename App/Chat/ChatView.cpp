/*
 * Wires the pane's child widgets to the window's chat model. User actions leave the children as
 * signals and go to the model directly or through a small handler here; the model's change signals
 * lead to the follow methods, which read the current values afresh and push them down. m_key ties
 * the transcript, the caption and the clear button to one thread and changes only in followScript.
 * The constructor connects first and then fills the children by hand, because change signals do
 * not report state that was there before.
 */
#include "App/Chat/ChatView.h"

#include "App/Chat/ChatHeader.h"
#include "App/Chat/ChatSteps.h"
#include "App/Chat/ChatTranscript.h"
#include "App/Chat/Composer.h"
#include "App/Chat/ModelCaption.h"
#include "App/Studio/AgentChatModel.h"
#include "App/Studio/ScriptModel.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Providers/ProvidersModel.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

ChatView::ChatView(
    AgentChatModel &chat, const ScriptModel &script, ProvidersModel &providers, QWidget *parent)
    : QWidget(parent)
    , m_chat(chat)
    , m_script(script)
    , m_providers(providers)
    , m_key(script.script().value_or(QString()))
    , m_header(new ChatHeader(this))
    , m_transcript(new ChatTranscript(chat, this))
    , m_box(new QWidget(this))
    , m_composer(new Composer(m_box))
    , m_caption(new ModelCaption(providers, chat, this))
{
    setObjectName(QStringLiteral("chat"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_transcript, 1);
    auto *box = new QVBoxLayout(m_box);
    // The line along the top edge lies inside the padding.
    box->setContentsMargins(12, 9, 12, 0);
    box->addWidget(m_composer);
    column->addWidget(m_box);
    m_caption->setContentsMargins(12, 8, 12, 8);
    column->addWidget(m_caption);

    connect(m_header, &ChatHeader::clearRequested, this, &ChatView::askToClear);
    connect(m_transcript, &ChatTranscript::replayRequested, &chat, &AgentChatModel::replay);
    connect(m_caption, &ModelCaption::settingsRequested, this, &ChatView::settingsRequested);
    connect(m_composer, &Composer::draftEdited, &chat, &AgentChatModel::setDraft);
    connect(m_composer, &Composer::attachRequested, this, &ChatView::pickFiles);
    // Dropped and picked files both go with the script open when they arrive, read from m_script
    // and not from m_key, so that having no script stays distinct from an empty path.
    connect(m_composer, &Composer::dropped, this,
        [this](const QStringList &files) { m_chat.attach(files, m_script.script()); });
    connect(m_composer, &Composer::detachRequested, &chat, &AgentChatModel::detach);
    connect(m_composer, &Composer::sendRequested, this, &ChatView::send);
    connect(m_composer, &Composer::stopRequested, &chat, &AgentChatModel::stop);
    // The three signals share one signature, so one list can hold them; each bears on whether a
    // message can be sent, so each refreshes the whole composer.
    for (auto signal : {&AgentChatModel::draftChanged, &AgentChatModel::pendingChanged,
             &AgentChatModel::streamingChanged})
        connect(&chat, signal, this, &ChatView::followComposer);
    connect(&chat, &AgentChatModel::streamingChanged, this, &ChatView::followThread);
    // Threads other than the one shown can change too; only a path equal to m_key touches the
    // clear button.
    connect(&chat, &AgentChatModel::threadChanged, this, [this](const QString &path) {
        if (path == m_key)
            followThread();
    });
    connect(&script, &ScriptModel::scriptChanged, this, &ChatView::followScript);

    m_transcript->setThreadKey(m_key);
    m_caption->setThreadKey(m_key);
    m_header->setTitle(script.script());
    followThread();
    followComposer();
}

// The title and the composer are refreshed even when the key stays: no script and a script with an
// empty path both give "", yet differ in whether files can be attached. On a real change m_key
// moves only after loadSession, so a threadChanged for the new key that comes during that call is
// passed over by the constructor's handler; the last call here makes up for it.
void ChatView::followScript()
{
    const std::optional<QString> &script = m_script.script();
    const QString key = script.value_or(QString());
    m_header->setTitle(script);
    followComposer();
    if (key == m_key)
        return;
    // What waited to go with a message to the other script goes, copies and all.
    m_chat.clearPending();
    m_chat.loadSession(key);
    m_key = key;
    m_transcript->setThreadKey(key);
    m_caption->setThreadKey(key);
    followThread();
}

void ChatView::followThread()
{
    m_header->setClear(!m_chat.thread(m_key).isEmpty(), m_chat.streaming());
}

void ChatView::followComposer()
{
    m_composer->setDraft(m_chat.draft());
    m_composer->setAttachments(m_chat.pending());
    m_composer->setStreaming(m_chat.streaming());
    m_composer->setCanSend(
        ChatSteps::canSend(m_chat.draft(), m_chat.pending(), m_chat.streaming()));
    m_composer->setCanAttach(m_script.script().has_value());
}

void ChatView::askToClear()
{
    auto *question = new QMessageBox(
        QMessageBox::Warning, QString(), clearQuestion, QMessageBox::NoButton, this);
    question->setObjectName(QStringLiteral("clearQuestion"));
    question->setTextFormat(Qt::PlainText);
    question->setInformativeText(clearDetail);
    QPushButton *clear = question->addButton(QStringLiteral("Clear"), QMessageBox::AcceptRole);
    question->addButton(QMessageBox::Cancel);
    question->setDefaultButton(clear);
    question->setWindowModality(Qt::WindowModal);
    question->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes for Cancel and Escape as well, so the clicked button decides; anything but
    // Clear leaves the thread alone.
    connect(question, &QMessageBox::finished, this, [this, question, clear] {
        if (question->clickedButton() != clear)
            return;
        m_chat.clear(m_key);
        m_composer->focusField();
    });
    question->open();
}

void ChatView::pickFiles()
{
    auto *picker = new QFileDialog(this);
    picker->setObjectName(QStringLiteral("attachPicker"));
    picker->setFileMode(QFileDialog::ExistingFiles);
    picker->setLabelText(QFileDialog::Accept, QStringLiteral("Attach"));
    picker->setWindowModality(Qt::WindowModal);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // filesSelected comes only when the dialog is accepted, so cancelling attaches nothing.
    connect(picker, &QFileDialog::filesSelected, this, [this](const QStringList &files) {
        m_chat.attach(files, m_script.script());
        m_composer->focusField();
    });
    picker->open();
}

// No text is passed along: the model has already been given the draft through draftEdited.
void ChatView::send()
{
    m_chat.send();
    m_composer->focusField();
}

// The constructor does not load the first thread's session; that happens here, and it is asked for
// again on each later show.
void ChatView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_composer->focusField();
    m_chat.loadSession(m_key);
    if (!m_listsAsked) {
        m_listsAsked = true;
        // Read once per run; the providers model answers every later call at once.
        m_providers.loadListsOnce();
    }
}

void ChatView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::Colors::bg.resolved());
    painter.fillRect(QRect(0, m_box->y(), width(), 1), Theme::Colors::borderSubtle.resolved());
}
