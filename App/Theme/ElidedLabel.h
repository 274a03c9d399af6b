#pragma once

#include "App/Theme/Theme.h"

#include <QWidget>

// One line of plain text cut in the middle (or where asked) to the width it is given, never
// read as markup. Its size hint is the whole text, so a layout gives it what it can.
class ElidedLabel : public QWidget
{
    Q_OBJECT

public:
    explicit ElidedLabel(Qt::TextElideMode mode = Qt::ElideMiddle, QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    // The text as drawn at the current width.
    QString shownText() const;
    void setColor(const QColor &color);
    // A theme colour, resolved each time the label paints so it follows the appearance; the
    // label keeps a reference to the token.
    void setColour(const Theme::Colour &colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Qt::TextElideMode m_mode;
    QColor m_color;
    const Theme::Colour *m_colour = nullptr;
};
