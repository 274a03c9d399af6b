#pragma once

#include "App/Theme/Theme.h"

#include <QLabel>

// A plain-text label drawn in a theme colour, read each time it paints, so it follows the
// appearance without being told.
class ThemedLabel : public QLabel
{
    Q_OBJECT

public:
    ThemedLabel(const Theme::Colour &colour, const QFont &font, QWidget *parent = nullptr);

    // The colour token; the label keeps a reference, so it must be one of Theme::Colors.
    void setColour(const Theme::Colour &colour);
    const Theme::Colour &colour() const { return *m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const Theme::Colour *m_colour;
};
