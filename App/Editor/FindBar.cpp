/*
 * Searches the editor's document for the text in the field and selects each match in the editor.
 * Typing, Return and Shift+Return differ only in where they start and which way they go; all of
 * them end in find(), whose result showFound() turns into the status text. No position is stored
 * here: the editor's own selection marks where the next search starts. The editor is held by a
 * guarded pointer, which the entry points check before using it.
 */
#include "App/Editor/FindBar.h"

#include "App/Theme/Theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

FindBar::FindBar(QPlainTextEdit &editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(&editor)
    , m_field(new QLineEdit(this))
    , m_status(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(8);
    m_field->setObjectName(QStringLiteral("findField"));
    m_field->setPlaceholderText(QStringLiteral("Find"));
    m_field->setClearButtonEnabled(true);
    // Return and Escape are taken from the field in eventFilter(), before the field handles them.
    m_field->installEventFilter(this);
    m_status->setFont(Theme::Fonts::xs());
    m_status->setTextFormat(Qt::PlainText);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_status);
    // textEdited comes only from the user's edits, so open() can fill the field without starting a
    // search.
    connect(m_field, &QLineEdit::textEdited, this, &FindBar::search);
    hide();

    auto *find = new QAction(QStringLiteral("Find…"), &editor);
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QAction::triggered, this, &FindBar::open);
    editor.addAction(find);
}

void FindBar::open()
{
    if (!m_editor)
        return;
    const QString selected = m_editor->textCursor().selectedText();
    // selectedText() gives line breaks as paragraph separators. A selection over several lines is
    // not taken, and the field keeps its earlier text.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        m_field->setText(selected);
    show();
    m_field->setFocus();
    m_field->selectAll();
}

void FindBar::search()
{
    if (!m_editor)
        return;
    showFound(find(m_editor->textCursor().selectionStart(), false));
}

void FindBar::findNext(bool backwards)
{
    if (!m_editor)
        return;
    const QTextCursor cursor = m_editor->textCursor();
    // With a match selected from 10 to 13, the next search starts at 13 and a backward one looks
    // before 10, so neither finds the same match first.
    showFound(find(backwards ? cursor.selectionStart() : cursor.selectionEnd(), backwards));
}

// Callers must have checked m_editor. Case is ignored, since no flag asks for it. When nothing
// matches, the selection stays as it was.
bool FindBar::find(int from, bool backwards)
{
    const QString needle = m_field->text();
    // An empty field counts as found, which clears "Not found" and leaves the caret alone.
    if (needle.isEmpty())
        return true;
    QTextDocument *document = m_editor->document();
    const QTextDocument::FindFlags flags
        = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextCursor found = document->find(needle, from, flags);
    if (found.isNull()) {
        // A new cursor stands at the start, which suits a forward search; a backward one has to
        // start from the end. The second pass covers the whole document, so a sole match is found
        // again.
        QTextCursor wrap(document);
        if (backwards)
            wrap.movePosition(QTextCursor::End);
        found = document->find(needle, wrap, flags);
    }
    if (found.isNull())
        return false;
    // Placing the caret opens a fold that hides the match.
    m_editor->setTextCursor(found);
    m_editor->ensureCursorVisible();
    return true;
}

void FindBar::showFound(bool found)
{
    m_status->setText(found ? QString() : QStringLiteral("Not found"));
    m_status->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor(Theme::Colors::dangerText).name()));
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            findNext(key->modifiers().testFlag(Qt::ShiftModifier));
            // Returning true stops the key here, so it reaches neither the field nor the widgets
            // around it.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            hide();
            if (m_editor)
                m_editor->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
