/*
 * Shows a command in a read-only text edit and fixes its own size in the constructor: the text is
 * filled in first, wrapped at the known width and measured, and only then is the height set. fill
 * runs again when the palette changes, because the colours sit in the text's character formats,
 * where a new palette does not reach them.
 */
#include "App/Chat/CommandView.h"

#include "App/Chat/CommandText.h"
#include "App/Theme/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

CommandView::CommandView(const QString &command, int width, QWidget *parent)
    : QWidget(parent)
    , m_command(command)
    , m_text(new QTextEdit(this))
{
    m_text->setObjectName(QStringLiteral("command"));
    m_text->setAccessibleName(QStringLiteral("Command"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFont(Theme::Fonts::mono());
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The outline's surface shows through.
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_text->setPalette(palette);
    m_text->viewport()->setAutoFillBackground(false);
    // The document's own margin would otherwise narrow the text and add to the height measured
    // below.
    m_text->document()->setDocumentMargin(0);
    fill();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(m_text);

    // The sheet's width is fixed, so the height the lines need is known before it is shown.
    setFixedWidth(width);
    // Wrapped at a fixed width, so the height for that width can be read off the document.
    const int textWidth = width - 2 * margin;
    m_text->setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_text->setLineWrapColumnOrWidth(textWidth);
    // With a line spacing of 16 the cap is 12 * 16 = 192. A document 320 high then scrolls within
    // 192 and the view is 192 + 2 * 8 = 208 high; one 48 high does not scroll and the view is 64
    // high.
    const int cap = maxLines * m_text->fontMetrics().lineSpacing();
    const int needed = int(std::ceil(m_text->document()->size().height()));
    const bool scrolls = needed > cap;
    // Decided at the full text width. The narrowing that follows can only add lines, so a text
    // that needed the scroll bar still needs it.
    m_text->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The scroll bar and a gap before it take their width from the text's.
    if (scrolls)
        m_text->setLineWrapColumnOrWidth(textWidth - margin / 2
            - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_text));
    m_text->setFixedHeight(qMin(needed, cap));
    setFixedHeight(qMin(needed, cap) + 2 * margin);
}

void CommandView::fill()
{
    m_text->clear();
    QTextCharFormat plain;
    plain.setForeground(QColor(Theme::Colors::text));
    QTextCharFormat marked = plain;
    marked.setForeground(QColor(Theme::Colors::dangerText));
    marked.setBackground(QColor(Theme::Colors::dangerSubtle));
    QTextCursor cursor(m_text->document());
    for (const CommandText::Piece &piece : CommandText::visible(m_command))
        cursor.insertText(piece.text, piece.marked ? marked : plain);
    // Each fill starts the view at the first line again, so a long command is read from its
    // beginning.
    m_text->moveCursor(QTextCursor::Start);
}

void CommandView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        fill();
}

void CommandView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the 1-pixel outline on the middle of the pixels, so its straight
    // edges are sharp and stay inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, QColor(Theme::Colors::surface));
    painter.setPen(QPen(QColor(Theme::Colors::borderSubtle), 1));
    painter.drawPath(shape);
}
