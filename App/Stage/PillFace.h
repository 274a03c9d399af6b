#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QRect;

// The face of the stage's pills and notices: a symbol and a text in a row 8 points apart, inset,
// on a rounded rectangle of radius 8 with a 1-point outline. Its colours are asked for each time
// it paints, so it follows the appearance and the accent.
struct PillFace
{
    struct Colours
    {
        QColor text;
        QColor fill;
        QColor outline;
    };

    QString symbol;
    QString text;
    QFont font;
    QMargins padding {8, 4, 8, 4};
    std::function<Colours()> colours;
    // A face of this size with the symbol alone, centred (a text-less button).
    std::optional<QSize> box;

    QSize sizeHint() const;
    void paint(QPainter &painter, const QRect &rect, qreal devicePixelRatio) const;
};
