/*
 * Shows a thread from the chat model as a scrolling column and keeps it in step with the model's
 * signals. followThread() is the full pass: it matches rows to messages by id, gives each its
 * look, then updates the step list. append() is the short path for streamed text and adds a piece
 * to a single row. Both end in scrollSoon(), which waits for the event loop before scrollToEnd()
 * runs. m_follow says whether the view stays at the end, and moving the bar away from the end
 * turns it off.
 */
#include "App/Chat/ChatTranscript.h"

#include "App/Chat/ChatSteps.h"
#include "App/Chat/EmptyChat.h"
#include "App/Chat/MessageRow.h"
#include "App/Chat/Working.h"
#include "App/Studio/AgentChatModel.h"
#include "App/Theme/SelectableText.h"
#include "App/Theme/Theme.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

ChatTranscript::ChatTranscript(AgentChatModel &chat, QWidget *parent)
    : QScrollArea(parent)
    , m_chat(chat)
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
    , m_empty(new EmptyChat(m_content))
    , m_workingSlot(new QWidget(m_content))
    , m_error(new SelectableText(Theme::Colors::dangerText, Theme::Fonts::sm(), m_content))
    , m_scroll(new QPropertyAnimation(verticalScrollBar(), "value", this))
{
    setObjectName(QStringLiteral("transcript"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The pane's background shows through.
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    m_column->setContentsMargins(12, 12, 12, 12);
    m_column->setSpacing(16);
    // The column holds the empty notice at 0, then the rows, the working slot, the error and a
    // stretch that takes the spare height, so followThread() inserts rows from index 1.
    m_column->addWidget(m_empty);
    auto *indent = new QHBoxLayout(m_workingSlot);
    indent->setContentsMargins(4, 0, 0, 0);
    m_column->addWidget(m_workingSlot);
    m_error->setObjectName(QStringLiteral("chatError"));
    m_error->setWordWrap(true);
    m_column->addWidget(m_error);
    m_column->addStretch(1);
    setWidget(m_content);

    m_scroll->setDuration(scrollMs);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    // Text that lands while the scroll runs moves its goal instead of queueing another; rows
    // that grow as they are laid out keep the end in view until the user scrolls away.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_scroll->state() == QAbstractAnimation::Running)
            m_scroll->setEndValue(max);
        else if (m_follow)
            verticalScrollBar()->setValue(max);
    });
    // With no animation running, a value short of the maximum is taken as the user scrolling away;
    // scrollToEnd() turns following on again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_scroll->state() != QAbstractAnimation::Running
            && value != verticalScrollBar()->maximum())
            m_follow = false;
    });
    // A burst of changes ends in one scroll, as the timer fires once, after the events already
    // waiting.
    m_scrollSoon.setSingleShot(true);
    m_scrollSoon.setInterval(0);
    connect(&m_scrollSoon, &QTimer::timeout, this, [this] { scrollToEnd(true); });

    connect(&chat, &AgentChatModel::threadChanged, this, [this](const QString &path) {
        if (path == m_key)
            followThread();
    });
    connect(&chat, &AgentChatModel::textAppended, this,
        [this](const QString &path, qsizetype index, const QString &piece) {
            if (path == m_key)
                append(index, piece);
        });
    connect(&chat, &AgentChatModel::streamingChanged, this, &ChatTranscript::followStreaming);
    connect(&chat, &AgentChatModel::phaseChanged, this, [this] {
        if (m_working)
            m_working->setPhase(m_chat.phase());
    });
    connect(&chat, &AgentChatModel::errorChanged, this, &ChatTranscript::followError);
    followThread();
    followError();
}

void ChatTranscript::setThreadKey(const QString &key)
{
    if (key == m_key)
        return;
    m_key = key;
    // Both containers hold these pointers, so they are emptied before followThread() reads them;
    // the expanded calls and the copy mark are kept.
    qDeleteAll(m_rows);
    m_rows.clear();
    m_byId.clear();
    followThread();
}

void ChatTranscript::followThread()
{
    const QList<AgentMessage> &thread = m_chat.thread(m_key);
    const bool streaming = m_chat.streaming();
    QList<MessageRow *> rows;
    rows.reserve(thread.size());
    for (const AgentMessage &message : thread) {
        MessageRow *row = m_byId.value(message.id);
        // A row is made only for an id without one, so messages that stay in the thread keep their
        // widgets across passes.
        if (!row) {
            row = new MessageRow(message, m_content);
            connect(row, &MessageRow::copyRequested, this, &ChatTranscript::copy);
            connect(row, &MessageRow::replayRequested, this, &ChatTranscript::replay);
            connect(row, &MessageRow::callToggled, this, &ChatTranscript::toggleCall);
            m_byId.insert(message.id, row);
        }
        rows.append(row);
    }
    // New rows are made before old ones are deleted, so none can reuse a freed address and pass
    // for the old row in the comparison below.
    for (MessageRow *row : std::as_const(m_rows)) {
        if (!rows.contains(row)) {
            m_byId.remove(row->id());
            delete row;
        }
    }
    // A pass that only changes looks, such as after a toggled call, leaves the layout alone.
    if (rows != m_rows) {
        for (MessageRow *row : std::as_const(rows))
            m_column->removeWidget(row);
        for (qsizetype at = 0; at < rows.size(); ++at)
            m_column->insertWidget(int(at) + 1, rows.at(at));
        m_rows = rows;
    }
    MessageRow::Look look;
    look.streaming = streaming;
    look.expanded = m_expanded;
    for (qsizetype at = 0; at < thread.size(); ++at) {
        const AgentMessage &message = thread.at(at);
        look.hidesCalls = ChatSteps::hidesCalls(thread, message.id, streaming);
        look.copied = m_copied == message.id;
        // m_rows now runs parallel to the thread, with each message's row at the message's own
        // index.
        m_rows.at(at)->follow(message, look);
    }
    m_empty->setVisible(thread.isEmpty() && !streaming);
    followWorking();
    scrollSoon();
}

void ChatTranscript::followStreaming()
{
    // Each turn gets a step list of its own, so its clock starts at zero.
    delete m_working;
    // followWorking() makes a new list only when this is null.
    m_working = nullptr;
    followThread();
}

void ChatTranscript::followWorking()
{
    if (!m_chat.streaming()) {
        delete m_working;
        m_working = nullptr;
        m_workingSlot->hide();
        return;
    }
    if (!m_working) {
        m_working = new Working(m_workingSlot);
        m_workingSlot->layout()->addWidget(m_working);
        connect(m_working, &Working::toggled, this, &ChatTranscript::toggleWorking);
        // A new list opens or stays closed as the last one was left, since m_workingOpen outlives
        // the turn.
        m_working->setExpanded(m_workingOpen);
        m_working->setPhase(m_chat.phase());
    }
    m_working->setSteps(ChatSteps::current(m_chat.thread(m_key)));
    m_workingSlot->show();
}

void ChatTranscript::followError()
{
    const std::optional<QString> &error = m_chat.error();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    scrollSoon();
}

void ChatTranscript::append(qsizetype index, const QString &piece)
{
    const QList<AgentMessage> &thread = m_chat.thread(m_key);
    MessageRow *row = index < thread.size() ? m_byId.value(thread.at(index).id) : nullptr;
    // When no row matches the index, the full pass reads the thread from the model instead of
    // adding the piece.
    if (row)
        row->append(piece);
    else
        followThread();
    scrollSoon();
}

void ChatTranscript::copy(const QUuid &id)
{
    const QList<AgentMessage> &thread = m_chat.thread(m_key);
    const auto found = std::find_if(thread.begin(), thread.end(),
        [&id](const AgentMessage &message) { return message.id == id; });
    if (found == thread.end())
        return;
    QGuiApplication::clipboard()->setText(found->text);
    // Set before followThread(), which compares it with each id: a row copied earlier loses its
    // mark as this one gains it.
    m_copied = id;
    followThread();
    // Only the latest copy's own timer takes its feedback away.
    QTimer::singleShot(copiedMs, this, [this, id] {
        if (m_copied != id)
            return;
        m_copied.reset();
        followThread();
    });
}

void ChatTranscript::replay(const QUuid &id)
{
    const QList<AgentMessage> &thread = m_chat.thread(m_key);
    const auto found = std::find_if(thread.begin(), thread.end(),
        [&id](const AgentMessage &message) { return message.id == id; });
    if (found == thread.end())
        return;
    // A copy: the resend adds to the thread that holds the message.
    const AgentMessage message = *found;
    Q_EMIT replayRequested(message);
}

void ChatTranscript::toggleCall(const QString &id)
{
    // remove() tells whether the id was there, so this closes an open call or opens a closed one.
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
    followThread();
}

void ChatTranscript::toggleWorking()
{
    m_workingOpen = !m_workingOpen;
    if (m_working)
        m_working->setExpanded(m_workingOpen);
}

bool ChatTranscript::scrolling() const
{
    // True from the moment a scroll is requested, not only while the bar moves.
    return m_scrollSoon.isActive() || m_scroll->state() == QAbstractAnimation::Running;
}

void ChatTranscript::scrollSoon()
{
    // What changes as the transcript comes into view is shown at the end without a scroll.
    if (m_settling)
        return;
    if (!m_scrollSoon.isActive())
        m_scrollSoon.start();
}

void ChatTranscript::scrollToEnd(bool animated)
{
    // The rows laid out first, so the end is where the new text ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Set before the bar moves, so rows that grow in a later layout are followed by the
    // rangeChanged handler.
    m_follow = true;
    QScrollBar *bar = verticalScrollBar();
    if (!animated || !isVisible()) {
        // A running animation would move the bar again after the jump.
        m_scroll->stop();
        bar->setValue(bar->maximum());
        return;
    }
    // Starting over would begin the easing again, so a running animation only gets a new goal, as
    // in the rangeChanged handler.
    if (m_scroll->state() == QAbstractAnimation::Running) {
        m_scroll->setEndValue(bar->maximum());
        return;
    }
    if (bar->value() == bar->maximum())
        return;
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(bar->maximum());
    m_scroll->start();
}

void ChatTranscript::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Coming into view, the transcript stands at its end at once, also with the thread that
    // the pane reads as it shows.
    m_scrollSoon.stop();
    // Until the timer below fires, scrollSoon() does nothing; the jump then covers whatever
    // changed meanwhile.
    m_settling = true;
    QTimer::singleShot(0, this, [this] {
        m_settling = false;
        scrollToEnd(false);
    });
}
