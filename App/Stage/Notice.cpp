/*
 * Paints a PillFace over the widget's whole area and takes its size from that face too. The look
 * is built by a static function, so it can be had without a Notice.
 */
#include "App/Stage/Notice.h"

#include "App/Theme/Theme.h"

#include <QPainter>

Notice::Notice(Level level, const QString &icon, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_level(level)
    , m_face(face(level, icon, text))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

PillFace Notice::face(Level level, const QString &icon, const QString &text)
{
    PillFace face;
    face.symbol = icon;
    face.text = text;
    face.font = Theme::Fonts::sm();
    // The level is captured by value, since the face keeps this function after the call returns.
    face.colours = [level] {
        using namespace Theme::Colors;
        if (level == Level::danger)
            return PillFace::Colours {dangerText, dangerSubtle, danger};
        return PillFace::Colours {warningText, warningSubtle, warning};
    };
    return face;
}

void Notice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_face.paint(painter, rect(), devicePixelRatioF());
}
