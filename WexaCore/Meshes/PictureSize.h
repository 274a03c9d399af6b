#pragma once

#include <QSize>

// The size a picture is decoded at for a language model.
namespace PictureSize {

// The size scaled to at most `longest` pixels on its longer side, keeping its proportions; a
// side never rounds down to nothing, so a picture one pixel thin stays one pixel thin.
QSize fitted(QSize size, int longest);

} // namespace PictureSize
