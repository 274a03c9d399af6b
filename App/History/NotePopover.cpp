#include "App/History/NotePopover.h"

#include "App/Theme/PopoverPlace.h"
#include "App/Theme/Theme.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int fieldWidth = 240;
constexpr int padding = 12;
constexpr int maxLines = 4;

} // namespace

NotePopover::NotePopover(const QString &note, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_editor(new QPlainTextEdit(note, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(m_editor);
    m_editor->setPlaceholderText(QStringLiteral("Note"));
    m_editor->setFont(Theme::Fonts::sm());
    m_editor->setFixedWidth(fieldWidth);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->installEventFilter(this);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &NotePopover::fitLines);
    fitLines();
}

void NotePopover::open(const QRect &card)
{
    adjustSize();
    const QPoint at = PopoverPlace::at(card, size(), parentWidget());
    move(at);
    show();
    m_editor->setFocus(Qt::PopupFocusReason);
    m_editor->moveCursor(QTextCursor::End);
}

void NotePopover::fitLines()
{
    // The visual lines the text wraps to, 1 to 4; more scroll.
    int lines = 0;
    for (QTextBlock block = m_editor->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, maxLines);
    const int line = m_editor->fontMetrics().lineSpacing();
    const int frame = 2 * m_editor->frameWidth() + int(2 * m_editor->document()->documentMargin());
    m_editor->setFixedHeight(lines * line + frame);
    adjustSize();
}

bool NotePopover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            end(true);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            end(false);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void NotePopover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Closed by a click outside: what was typed is kept.
    end(true);
}

void NotePopover::end(bool keep)
{
    if (m_ended)
        return;
    m_ended = true;
    if (keep)
        Q_EMIT submitted(m_editor->toPlainText());
    else
        Q_EMIT dropped();
    close();
}
