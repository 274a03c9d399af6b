#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
struct Run;

// The square thumbnail of one kept build as the cards draw it: the picture (or a cube for a
// build without one) on the theme's background in a rounded frame, outlined for the selected and
// the hovered card, and the build's marks: pinned, coarse (a preview or a set from the script),
// the formats it was exported as and, on a stack's cover, the count of its builds.
namespace RunThumb {

// The marks a thumbnail shows.
struct Marks
{
    bool pinned = false;
    bool preview = false;
    bool imported = false;
    // RunThumb::formats of the build; empty without exports.
    QString formats;
    // The builds of the stack the thumbnail is the cover of, at its bottom-leading corner; 0 on
    // a build's own card.
    qsizetype count = 0;

    friend bool operator==(const Marks &, const Marks &) = default;
};

// The exported formats in upper case, each once, in the order first exported, joined by "·".
QString formats(const Run &run);
// What the thumbnail of the build shows; nothing at all without `badges`.
Marks marks(const Run &run, bool badges);

// Where the export mark of the marks' formats sits in the square: at its bottom-trailing corner,
// clear of the count beside it. Where the formats' names find no room, the mark is its arrow
// alone, whose help still names them; where the arrow finds none either (a stack's cover at the
// strip's smallest), there is no mark: empty.
QRectF exportMarkRect(const QRectF &square, const Marks &marks);
// Where the count of the marks sits in the square; empty without one.
QRectF countRect(const QRectF &square, const Marks &marks);
// The export mark's help text, "Exported as STL·3MF".
QString exportHelp(const QString &formats);

// Draws the thumbnail into the square. `image` none is a picture still being read (the frame
// stays empty); a null image is a build without a readable picture.
void paint(QPainter &painter, const QRectF &square, const std::optional<QImage> &image,
    const Marks &marks, bool selected, bool hover);

// The rounded frame's corner radius, shared by the drop ring and a stack's edge plates.
inline constexpr qreal corner = 8;

} // namespace RunThumb
