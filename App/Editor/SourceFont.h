#pragma once

#include <QFont>

// The editor's fonts: the script text, the ruler's numbers and the failure line's number. Each is
// made once, on first use, from the bundled JetBrains Mono; without it the system's fixed font
// stands in at the same size. Main thread only.
namespace SourceFont {

// 11 points, regular.
const QFont &regular();
// 9 points, regular: line numbers.
const QFont &gutter();
// 9 points, bold: the number of the line a build failed on.
const QFont &gutterMarked();
// Four spaces of the font: the editor's tab interval.
qreal tabWidth(const QFont &font);

} // namespace SourceFont
