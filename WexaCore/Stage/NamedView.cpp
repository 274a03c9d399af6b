/*
 * Maps a view's name to a camera direction and an up vector, with Y upward in the scene.
 */
#include "WexaCore/Stage/NamedView.h"

NamedView NamedView::of(const QString &name)
{
    // Looking straight down, Y lies along the line of sight and cannot be up; −Z puts the front at
    // the picture's bottom.
    if (name == u"top")
        return {{0, 1, 0}, {0, 0, -1}};
    if (name == u"bottom")
        return {{0, -1, 0}, {0, 0, 1}};
    if (name == u"front")
        return {{0, 0, 1}, {0, 1, 0}};
    if (name == u"back")
        return {{0, 0, -1}, {0, 1, 0}};
    if (name == u"side" || name == u"right")
        return {{1, 0, 0}, {0, 1, 0}};
    if (name == u"left")
        return {{-1, 0, 0}, {0, 1, 0}};
    // (1.2, 1, 1.6) / √5: right, above and in front; of length 1 since 1.2² + 1² + 1.6² = 5.
    return {{0.5366563145999496, 0.447213595499958, 0.7155417527999327}, {0, 1, 0}};
}
