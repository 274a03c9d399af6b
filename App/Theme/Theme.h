#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

// The design tokens every view draws with: named colours with a light and a dark value, font
// sizes and heading styles. A colour resolves against the current appearance each time it is
// read, so views read tokens while painting and never keep the resolved colour; switching the
// appearance resets the application palette, whose change event repaints every widget.
//
// Main thread only, like the widgets that read it.
namespace Theme {

enum class Appearance { light, dark };

// One colour token: 0xRRGGBB for each appearance.
struct Colour
{
    QRgb light;
    QRgb dark;

    QColor resolved() const;
    operator QColor() const { return resolved(); }
};

namespace Colors {
extern const Colour bg, surface, surfaceHover, surfaceActive, borderSubtle, border, borderStrong,
    textSubtle, textMuted, text, accentSubtle, accentBorder, focus, accentText, accent, accentFg,
    successText, success, warningSubtle, warningText, warning, dangerSubtle, dangerText, danger,
    dangerFg;
}

Appearance appearance();
// Changes the appearance and, when a GUI application runs, installs the palette of it.
void setAppearance(Appearance appearance);

// The user's accent colour that views read; Colors::accent until the window sets one.
QColor accent();
void setAccent(const QColor &accent);

// The Fusion palette of the current appearance and accent.
QPalette palette();

namespace Fonts {
QFont xs();
QFont sm();
QFont base();
QFont xl();
QFont xl2();
QFont xl4();
// The bundled monospaced family at the footnote size.
QFont mono();
} // namespace Fonts

namespace Headings {
QFont h3();
QFont h4();
} // namespace Headings

} // namespace Theme
