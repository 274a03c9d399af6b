#pragma once

#include <QProxyStyle>

// The application's style: Fusion, with the two marks of state that Fusion draws in shades of
// the window's colour, which the theme's dark appearance cannot show, drawn from the theme
// instead. A button that is on (the chosen segment of a segmented choice, a toggle drawn as a
// button) takes a fill tinted with the palette's highlight, the user's accent, and an outline of
// it, where Fusion only darkens it a shade; a check box keeps an outline of the theme's strong
// border, where Fusion's is a darker shade of the window's background. The colours are read
// while painting, so another appearance or accent shows at the next paint.
class ThemeStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ThemeStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
};
