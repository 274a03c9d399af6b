/*
 * The accessors keep their fonts in function-local statics, so references last until exit;
 * building one needs a running QGuiApplication.
 */
#include "App/Editor/SourceFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

namespace SourceFont {

namespace {

QFont make(qreal points, QFont::Weight weight)
{
    const QString family = QStringLiteral("JetBrains Mono");
    // QFont accepts an unknown family and silently substitutes another, perhaps proportional, so
    // the name is looked up first.
    QFont font = QFontDatabase::families().contains(family)
        ? QFont(family)
        : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

} // namespace

const QFont &regular()
{
    static const QFont font = make(11, QFont::Normal);
    return font;
}

const QFont &gutter()
{
    static const QFont font = make(9, QFont::Normal);
    return font;
}

const QFont &gutterMarked()
{
    static const QFont font = make(9, QFont::Bold);
    return font;
}

qreal tabWidth(const QFont &font)
{
    // Fractional metrics keep tabs aligned with spaces: an advance of 6.6 gives 26.4, not 28.
    return 4 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '));
}

} // namespace SourceFont
