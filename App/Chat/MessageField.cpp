/*
 * Wraps a plain text editor in a painted card whose fixed height tracks the number of wrapped
 * lines. Edits, document size changes and resizes all end in fit(), which counts the lines, clamps
 * the count and sets the height. Return is caught by an event filter before the editor sees it and
 * leaves as a signal. The m_setting flag tells text put in by the owner from text typed by the
 * user, so only the latter is reported through edited().
 */
#include "App/Chat/MessageField.h"

#include "App/Chat/RoundedSurface.h"
#include "App/Theme/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

MessageField::MessageField(QWidget *parent)
    : QWidget(parent)
    , m_editor(new QPlainTextEdit)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(8, 4, 8, 4);
    box->addWidget(m_editor);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(Theme::Fonts::base());
    m_editor->setPlaceholderText(QStringLiteral("Ask for a change"));
    m_editor->setTabChangesFocus(true);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A document margin would add height that heightFor() does not count.
    m_editor->document()->setDocumentMargin(0);
    // The card behind the text is this widget's; the editor's own base stays clear.
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        fit();
        if (!m_setting)
            Q_EMIT edited(text());
    });
    // Wrapping changes with the editor's width, after this widget's own resize.
    connect(m_editor->document()->documentLayout(),
        &QAbstractTextDocumentLayout::documentSizeChanged, this, &MessageField::fit);
    follow();
    fit();
}

void MessageField::setText(const QString &text)
{
    if (text == this->text())
        return;
    // setPlainText() emits textChanged before it returns; the flag keeps that change from going
    // back to the owner as an edit, while fit() still runs.
    m_setting = true;
    m_editor->setPlainText(text);
    // Replacing the text puts the cursor at the start, so it is moved to where typing goes on.
    m_editor->moveCursor(QTextCursor::End);
    m_setting = false;
}

QString MessageField::text() const
{
    return m_editor->toPlainText();
}

bool MessageField::editorHasFocus() const
{
    return m_editor->hasFocus();
}

int MessageField::heightFor(int lines) const
{
    const QMargins box = layout()->contentsMargins();
    // The editor scrolls once its lines pass one pixel short of its height, so that pixel is
    // added.
    const qreal text = lines * lineHeight() + 1;
    // With lines of 16.5 pixels, two lines give 2 * 16.5 + 1 = 34; with no frame and margins of 4
    // above and below, the field is 42 tall.
    return int(std::ceil(text)) + 2 * m_editor->frameWidth() + box.top() + box.bottom();
}

bool MessageField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // Key_Return is the main key and Key_Enter the one on the keypad; both act alike.
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
                break;
            // Inserting "\n" through the cursor starts a new text block, which lineCount() then
            // visits as one more block.
            if (key->modifiers() & Qt::ShiftModifier)
                m_editor->textCursor().insertText(QStringLiteral("\n"));
            else
                Q_EMIT returnPressed();
            // Returning true ends the event here, so the editor does not insert a second break or
            // one for a plain Return.
            return true;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The outline is painted by this widget but depends on the editor's focus, so it must
            // be repainted by hand. The event still goes on to the editor.
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MessageField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RoundedSurface::paint(painter, rect(),
        m_editor->hasFocus() ? QColor(Theme::Colors::focus) : QColor(Theme::Colors::border));
}

void MessageField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width wraps the text anew.
    fit();
}

void MessageField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        follow();
}

void MessageField::follow()
{
    QPalette colours = m_editor->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    // The colours are set as values, so they have to be resolved again at each palette change.
    colours.setColor(QPalette::Text, Theme::Colors::text);
    colours.setColor(QPalette::PlaceholderText, Theme::Colors::textSubtle);
    m_editor->setPalette(colours);
}

qreal MessageField::lineHeight() const
{
    // Measured as the editor lays out its lines, leading included, which rounds differently
    // from the font's line spacing.
    QTextLayout sample(QStringLiteral("Ag"), m_editor->font());
    sample.beginLayout();
    QTextLine line = sample.createLine();
    line.setLeadingIncluded(true);
    sample.endLayout();
    return line.height();
}

int MessageField::lineCount() const
{
    int lines = 0;
    // Each block is one paragraph and may wrap to several lines. A block not laid out yet reports
    // none and counts as one, so blocks of 1, 3 and 0 lines add up to 5.
    for (QTextBlock block = m_editor->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return lines;
}

void MessageField::fit()
{
    // An empty document has one block, so its count of 1 is raised to 2; twelve lines are cut to 8
    // and the editor scrolls the rest.
    const int lines = std::clamp(lineCount(), minLines, maxLines);
    // Setting the height triggers resizeEvent() and so fit() again; that ends once the height
    // comes out the same.
    setFixedHeight(heightFor(lines));
}
