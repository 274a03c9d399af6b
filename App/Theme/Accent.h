#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The accent setting's text form, #RRGGBB, and the readable text colour on a colour.
namespace Accent {

// "#C55100": the theme's accent, the default of the accent setting.
QString defaultHex();
// The sixteen accent swatches the settings offer, in their order, the default first.
const QStringList &presets();
// The #RRGGBB form of a colour (upper-case digits); the default for an invalid colour.
QString hex(const QColor &colour);
// The colour of six hexadecimal digits, with or without "#" and blanks around them; the
// theme's accent for anything else.
QColor color(const QString &text);
// Black on a light colour, white on a dark one (relative luminance above 0.6 is light).
QColor fg(const QColor &colour);

} // namespace Accent
