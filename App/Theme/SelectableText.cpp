#include "App/Theme/SelectableText.h"

#include <QEvent>

SelectableText::SelectableText(const Theme::Colour &colour, const QFont &font, QWidget *parent)
    : QLabel(parent)
    , m_colour(&colour)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFont(font);
    follow();
}

void SelectableText::setColour(const Theme::Colour &colour)
{
    m_colour = &colour;
    follow();
}

void SelectableText::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        follow();
}

void SelectableText::follow()
{
    const QColor wanted = m_colour->resolved();
    if (palette().color(QPalette::WindowText) == wanted)
        return;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, wanted);
    colours.setColor(QPalette::Text, wanted);
    setPalette(colours);
}
