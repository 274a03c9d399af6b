#include "App/Chat/MessageText.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

MessageText::MessageText(const Theme::Colour &colour, const QFont &font, bool hug, QWidget *parent)
    : QTextEdit(parent)
    , m_colour(&colour)
    , m_hug(hug)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setSizePolicy(hug ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(font);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // The transcript scrolls, not the text: the wheel goes on to it.
    setFocusPolicy(Qt::ClickFocus);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        [this](const QSizeF &size) {
            const int height = int(std::ceil(size.height()));
            if (height != m_height) {
                m_height = height;
                updateGeometry();
            }
        });
    follow();
}

void MessageText::setText(const QString &text)
{
    setPlainText(text);
    m_length = text.size();
    if (m_hug) {
        // The widest line unwrapped: a short bubble stays as narrow as its words.
        m_natural = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            m_natural = std::max(m_natural, fontMetrics().horizontalAdvance(block.text()));
        m_natural += 2;
    }
    updateGeometry();
}

void MessageText::append(const QString &piece)
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(piece);
    m_length += piece.size();
}

int MessageText::heightForWidth(int width) const
{
    // The widget's viewport is its whole width, so the text is wrapped there anyway; a width
    // the layout only tries out lays the text out once more.
    QTextDocument *text = document();
    if (text->textWidth() != qreal(width))
        text->setTextWidth(width);
    return std::max(int(std::ceil(text->size().height())), fontMetrics().height());
}

QSize MessageText::sizeHint() const
{
    const int natural = m_hug ? m_natural : QTextEdit::sizeHint().width();
    return {natural, heightForWidth(width() > 0 ? width() : natural)};
}

QSize MessageText::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * 4, heightForWidth(std::max(width(), 1))};
}

void MessageText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // The text wraps anew at the new width; the scroll position stays at the top.
    verticalScrollBar()->setValue(0);
}

void MessageText::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        follow();
}

void MessageText::follow()
{
    const QColor wanted = m_colour->resolved();
    if (palette().color(QPalette::Text) == wanted)
        return;
    QPalette colours = palette();
    colours.setColor(QPalette::Text, wanted);
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
}
