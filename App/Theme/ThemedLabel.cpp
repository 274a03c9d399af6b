/*
 * Paints the text with the token's present colour set in a copy of the palette, leaving the
 * label's own palette unchanged.
 */
#include "App/Theme/ThemedLabel.h"

#include <QPainter>
#include <QStyle>

ThemedLabel::ThemedLabel(const Theme::Colour &colour, const QFont &font, QWidget *parent)
    : QLabel(parent)
    , m_colour(&colour)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
}

void ThemedLabel::setColour(const Theme::Colour &colour)
{
    // Tokens are compared by address, since two of them may share a value in one appearance and
    // differ in the other.
    if (m_colour == &colour)
        return;
    m_colour = &colour;
    update();
}

void ThemedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, m_colour->resolved());
    const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    style()->drawItemText(
        &painter, contentsRect(), flags, colours, isEnabled(), text(), QPalette::WindowText);
}
