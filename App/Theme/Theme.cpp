/*
 * Keeps the appearance and the accent of the process in two variables and derives colours, the
 * palette and fonts from them. A token picks its light or dark value when it is resolved, so a new
 * appearance shows at the next read. Both setters store their value first and then, if a
 * QApplication exists, install what palette() builds from the two variables; without one they just
 * record the value.
 */
#include "App/Theme/Theme.h"

#include "App/Theme/Accent.h"
#include "App/Theme/Symbols.h"

#include <QApplication>

#include <optional>

namespace Theme {

namespace {

Appearance currentAppearance = Appearance::light;
// Empty until setAccent is called, which lets accent() tell a chosen colour from the default
// token.
std::optional<QColor> currentAccent;

// Starts from the application's font, so the family follows it while size and weight are replaced.
QFont systemFont(qreal points, QFont::Weight weight = QFont::Normal)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

} // namespace

QColor Colour::resolved() const
{
    // fromRgb ignores the alpha byte, so a token written without one comes out opaque: 0x141516
    // becomes red 20, green 21, blue 22.
    return QColor::fromRgb(currentAppearance == Appearance::dark ? dark : light);
}

namespace Colors {
// These are constant-initialised, so static initialisers in other files can already read them.
const Colour bg {0xFCFDFD, 0x0E0E0F};
const Colour surface {0xFFFFFF, 0x141516};
const Colour surfaceHover {0xEFF0F2, 0x1D1E1F};
const Colour surfaceActive {0xE7E9EB, 0x242527};
const Colour borderSubtle {0xDEE0E2, 0x2B2D2F};
const Colour border {0xD3D5D8, 0x353739};
const Colour borderStrong {0x8D9195, 0x5E6164};
const Colour textSubtle {0x7D8085, 0x7D8085};
const Colour textMuted {0x585B5E, 0xBBBEC2};
const Colour text {0x1E1F21, 0xEFF0F2};
const Colour accentSubtle {0xFFECE3, 0x361100};
const Colour accentBorder {0xFFB08D, 0x752D00};
const Colour focus {0xE57135, 0xA0430B};
const Colour accentText {0x953B00, 0xFFA47A};
const Colour accent {0xC55100, 0xC55100};
const Colour accentFg {0xFFFFFF, 0xFFFFFF};
const Colour successText {0x0A6D37, 0x7FD497};
const Colour success {0x1A9951, 0x1A9951};
const Colour warningSubtle {0xFFEDD9, 0x2D1900};
const Colour warningText {0x7E4F00, 0xEFB062};
const Colour warning {0xB17000, 0xB17000};
const Colour dangerSubtle {0xFFEBE9, 0x331311};
const Colour dangerText {0x923A37, 0xFFA098};
const Colour danger {0xC44F4B, 0xC44F4B};
const Colour dangerFg {0xFFFFFF, 0xFFFFFF};
} // namespace Colors

Appearance appearance()
{
    return currentAppearance;
}

void setAppearance(Appearance appearance)
{
    currentAppearance = appearance;
    // The cast gives null when there is no application or it is not a QApplication, since setting
    // a widget palette needs one.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // The icon theme is switched before the palette, so code reacting to the palette change
        // already finds the new icons.
        Symbols::useBundledTheme();
        QApplication::setPalette(palette());
    }
}

QColor accent()
{
    return currentAccent.value_or(Colors::accent.resolved());
}

void setAccent(const QColor &accent)
{
    currentAccent = accent;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setPalette(palette());
}

QPalette palette()
{
    // Read once, so the highlight and the text chosen for it below come from the same colour.
    const QColor highlight = accent();
    QPalette palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? Colors::textSubtle.resolved() : Colors::text.resolved();
        palette.setColor(group, QPalette::Window, Colors::bg);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, Colors::surface);
        palette.setColor(group, QPalette::AlternateBase, Colors::surfaceHover);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, Colors::surface);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, Colors::accentFg);
        palette.setColor(group, QPalette::ToolTipBase, Colors::surface);
        palette.setColor(group, QPalette::ToolTipText, Colors::text);
        palette.setColor(group, QPalette::PlaceholderText, Colors::textSubtle);
        palette.setColor(group, QPalette::Light, Colors::surface);
        palette.setColor(group, QPalette::Midlight, Colors::borderSubtle);
        palette.setColor(group, QPalette::Mid, Colors::border);
        palette.setColor(group, QPalette::Dark, Colors::borderStrong);
        palette.setColor(group, QPalette::Shadow, Colors::borderStrong);
        // A disabled selection drops the accent for a neutral surface with muted text, so it does
        // not look active.
        palette.setColor(
            group, QPalette::Highlight, disabled ? Colors::surfaceActive.resolved() : highlight);
        // The accent can be a colour of the user's choice, so the text on it is worked out from
        // the highlight instead of taken from a fixed token.
        palette.setColor(group, QPalette::HighlightedText,
            disabled ? Colors::textMuted.resolved() : Accent::fg(highlight));
        palette.setColor(group, QPalette::Link, Colors::accentText);
        palette.setColor(group, QPalette::LinkVisited, Colors::accentText);
    }
    return palette;
}

namespace Fonts {
QFont xs()
{
    return systemFont(9);
}
QFont sm()
{
    return systemFont(11);
}
QFont base()
{
    return systemFont(13);
}
QFont xl()
{
    return systemFont(19);
}
QFont xl2()
{
    return systemFont(22);
}
QFont xl4()
{
    return systemFont(32);
}
QFont mono()
{
    // Names its own family instead of going through systemFont; the style hint guides Qt to a
    // monospaced substitute if that family is not found.
    QFont font(QStringLiteral("JetBrains Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(11);
    return font;
}
} // namespace Fonts

namespace Headings {
QFont h3()
{
    return systemFont(19, QFont::DemiBold);
}
QFont h4()
{
    return systemFont(16, QFont::DemiBold);
}
} // namespace Headings

} // namespace Theme
