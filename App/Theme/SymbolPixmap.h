#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// A system symbol drawn in one colour, as the views tint their icons: the symbol's shape filled
// with the colour, white marks on a coloured icon left clear, at the device pixel ratio of the
// screen it is painted on.
namespace SymbolPixmap {

QPixmap tinted(const QString &symbol, int side, const QColor &colour, qreal devicePixelRatio);

} // namespace SymbolPixmap
